// The setup window's start rule, without the window.
#pragma once

#include <QString>

#include <optional>

#include "engine/QuizState.h"

// Whether a click on the setup window's start plaque starts a quiz, and with what.
namespace startrule {

// The length buttons as the rule tells them apart: the presets differ only in the length
// they leave pending, which the rule takes as it is.
inline constexpr int NoLength = 0;
inline constexpr int CustomLength = 7;

// What the setup window holds at the click.
struct Choices {
    // NoLength when no length button is selected, 1..6 a preset, CustomLength the custom count.
    int LengthButton = NoLength;
    // The length the last length button entered left: a preset's own length, 0 after Custom.
    double PendingLength = 0;
    // The custom count box's text, read only with Custom selected. Typing keeps it to digits,
    // but a paste puts in anything of up to three characters.
    QString CustomCount;
    bool Hiragana = false;
    bool Katakana = false;
    bool Hint = false;
    bool MistakenFirst = false;
    QString Name;
};

// What the click does: either starts a quiz or shows one information box.
struct Outcome {
    // The quiz to start; none when the start is refused.
    std::optional<sorami::QuizSettings> Quiz;
    // The text of the box shown instead of starting; empty when a quiz starts.
    QString Refusal;
    // The length the window has pending afterwards. A custom count that reads as a whole number
    // replaces it before anything else is looked at, so it stays replaced when the start is
    // refused for another reason.
    double PendingLength = 0;
};

Outcome Decide(const Choices& choices);

} // namespace startrule
