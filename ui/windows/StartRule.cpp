// The setup window's start rule, without the window.
#include "ui/windows/StartRule.h"

#include <string>

namespace startrule {

namespace {

// A whole number as QString reads one: blanks around it and a sign are taken, anything else
// (letters, a decimal point, a number past the range of int) makes it none.
std::optional<int> wholeNumber(const QString& text)
{
    bool converted = false;
    const int n = text.toInt(&converted, 10);
    if (!converted)
        return std::nullopt;
    return n;
}

} // namespace

Outcome Decide(const Choices& choices)
{
    Outcome outcome;
    outcome.PendingLength = choices.PendingLength;

    const bool custom = choices.LengthButton == CustomLength;
    if (custom && !choices.CustomCount.isEmpty()) {
        const std::optional<int> n = wholeNumber(choices.CustomCount);
        if (!n) {
            // A count that is no number at all, which only a paste leaves, gets a box of its
            // own, whatever else is chosen; nothing else is looked at.
            outcome.Refusal = QStringLiteral("Check your selections.");
            return outcome;
        }
        outcome.PendingLength = *n;
    }

    const bool lengthChosen = choices.LengthButton != NoLength && !(custom && choices.CustomCount.isEmpty());
    const bool scriptChosen = choices.Hiragana || choices.Katakana;
    if (!lengthChosen || !scriptChosen || !(outcome.PendingLength > 0)) {
        outcome.Refusal = QStringLiteral("Can't Start. Please check your selections.");
        return outcome;
    }

    sorami::QuizSettings settings;
    const char script = choices.Hiragana && choices.Katakana ? '3' : choices.Hiragana ? '1' : '2';
    // Built from the character: GCC 12 warns falsely (-Wrestrict) on assigning a literal chosen this way.
    settings.ScriptChoice = std::string(1, script);
    settings.QuestionCount = outcome.PendingLength;
    settings.HintEnabled = choices.Hint;
    settings.MistakenFirst = choices.MistakenFirst;
    settings.PlayerName = choices.Name.toStdString();
    outcome.Quiz = settings;
    return outcome;
}

} // namespace startrule
