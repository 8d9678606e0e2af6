// Whole quizzes played through the engine alone, the way the quiz window drives
// it: draw, judge the typed text, record the verdict, read the progress, and at
// the end the results. The learner is simulated; an independent model of the
// mistake list and of the history checks every step.

#include "engine/KanaCatalogue.h"
#include "engine/QuestionDraw.h"
#include "engine/QuizState.h"

#include <QByteArray>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>

using namespace sorami;

namespace {

// Rounds are played in order on one state, so what a round leaves behind reaches the next. The
// length is both the question count and the total shown in the progress text.
struct Round {
    const char* Player;
    int Length;
    int AbandonAfter; // answers before "Main Menu"; 0 plays to the end
};

// Same player twice, then a player whose name differs only in case, then back.
constexpr Round Rounds[] = {
    {"Aki", 10, 0}, {"Aki", 25, 0}, {"Aki", 50, 12}, {"aki", 7, 0},
    {"Aki", 66, 0}, {"Aki", 1, 0},  {"", 99, 0},     {"", 10, 0},
};

// What the simulated learner types for a kana on its nth question: mostly the
// answer in either case, but some kana are always got wrong in a believable way.
std::string Typed(int index, int question)
{
    // The shift from 'A' to 'a' below is right only for capital letters, so it relies on the
    // answer text holding nothing else: "KA" becomes "ka".
    const std::string upper = AnswerText(index);
    std::string lower = upper;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return static_cast<char>(c - 'A' + 'a'); });
    // The question number takes part in the choice, so a kana missed once can be answered rightly
    // later. Index 10 is missed on questions 4 (14 % 7 = 0) and 5 (1), and right on question 6
    // (2).
    switch ((index + question) % 7) {
    case 0: return " " + lower;                                                             // stray space
    // A one-letter answer has no mixed-case form, so it is doubled instead: "A" becomes "AA".
    // Typed once, it would simply be the right answer.
    case 1: return upper.size() > 1 ? upper.substr(0, 1) + lower.substr(1) : upper + upper; // "Ka"
    case 2:
    case 4: return lower;
    default: return upper;
    }
}

// Restates which kinds in Typed are wrong, without asking the engine. Change the two together, and
// pass both the same question number.
bool IntendedRight(int index, int question)
{
    const int kind = (index + question) % 7;
    return kind != 0 && kind != 1;
}

// Whole texts are compared, so index 1 does not match a slot holding "12". A kana missed twice
// counts twice.
int Slots(const QuizState& state, int index)
{
    const std::string text = std::to_string(index);
    return static_cast<int>(std::count(state.MistakeList.begin(), state.MistakeList.end(), text));
}

int FilledSlots(const QuizState& state)
{
    return static_cast<int>(std::count_if(state.MistakeList.begin(), state.MistakeList.end(),
                                          [](const std::string& s) { return !s.empty(); }));
}

// The kana the list must offer next, read straight off the slots.
std::optional<int> ExpectedMistake(const QuizState& state)
{
    // The threshold counts filled slots, not positions, so gaps left by removed kana do not help
    // to reach it.
    if (FilledSlots(state) < RecentCount)
        return std::nullopt;
    for (const std::string& slot : state.MistakeList) {
        if (slot.empty())
            continue;
        // An empty slot must be skipped before this, since std::stoi throws on an empty string.
        const int index = std::stoi(slot);
        if (std::find(state.RecentIndices.begin(), state.RecentIndices.end(), index) ==
            state.RecentIndices.end())
            return index;
    }
    // The list is long enough but holds only recently asked kana, so the draw has to fall back on
    // the script's range.
    return std::nullopt;
}

} // namespace

// Each of the twelve rows, three scripts times two flags, plays all the rounds on a state of its
// own.
class TestQuizPlay final : public QObject {
    Q_OBJECT

private slots:
    void playThrough_data();
    void playThrough();
};

void TestQuizPlay::playThrough_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<bool>("mistakenFirst");
    QTest::addColumn<bool>("hint");

    for (const char* script : {"1", "2", "3"}) {
        QTest::addRow("script %s", script) << QByteArray(script) << false << false;
        QTest::addRow("script %s, hint", script) << QByteArray(script) << false << true;
        QTest::addRow("script %s, mistaken first", script) << QByteArray(script) << true << false;
        QTest::addRow("script %s, mistaken first, hint", script) << QByteArray(script) << true << true;
    }
}

void TestQuizPlay::playThrough()
{
    QFETCH(QByteArray, script);
    QFETCH(bool, mistakenFirst);
    QFETCH(bool, hint);

    // Katakana are numbered before hiragana, so script "3" runs from the first katakana to the
    // last hiragana in one unbroken range.
    const int lo = script == "1" ? HiraganaFirst : KatakanaFirst;
    const int hi = script == "2" ? KatakanaLast : HiraganaLast;

    // The state and the draw outlive the rounds, as do the model, the last six kana and the
    // question number. Creating them anew per round would hide errors in what is carried over.
    auto state = std::make_unique<QuizState>();
    QuestionDraw draw(*state);
    std::map<int, int> model; // kana -> slots it should occupy
    std::deque<int> lastSix;
    std::string lastPlayer;
    int question = 0;
    int askedFromList = 0;

    for (const Round& round : Rounds) {
        QuizSettings settings;
        settings.ScriptChoice = script.toStdString();
        settings.QuestionCount = round.Length;
        settings.HintEnabled = hint;
        settings.MistakenFirst = mistakenFirst;
        settings.PlayerName = round.Player;
        state->BeginQuiz(settings);
        if (round.Player != lastPlayer)
            model.clear();
        lastPlayer = round.Player;
        // BeginQuiz does not clear this count. It is zero here because the previous round finished
        // with EndQuiz or ResetQuiz.
        QCOMPARE(state->AskedCount, 0.0);

        int right = 0;
        int wrong = 0;
        while (true) {
            // The forecast and the copy of the history must be taken before the draw, which
            // changes the history both depend on.
            const std::optional<int> fromList =
                mistakenFirst ? ExpectedMistake(*state) : std::optional<int>{};
            const auto recentBefore = state->RecentIndices;

            const Question q = draw.DrawQuestion();
            ++question;

            // Where the kana comes from.
            if (fromList) {
                QCOMPARE(q.Index, *fromList);
                ++askedFromList;
            } else {
                QVERIFY2(q.Index >= lo && q.Index <= hi, qPrintable(QString::number(q.Index)));
                QVERIFY(std::find(recentBefore.begin(), recentBefore.end(), q.Index) == recentBefore.end());
            }
            QCOMPARE(state->CurrentIndex, q.Index);
            QCOMPARE(state->RecentIndices[0], q.Index);
            // The new kana enters at the front and the oldest drops out: {3, 4, 5, 6, 7} becomes
            // {9, 3, 4, 5, 6} after drawing 9.
            QVERIFY(
                std::equal(recentBefore.begin(), recentBefore.end() - 1, state->RecentIndices.begin() + 1));
            QCOMPARE(q.PictureName, PictureName(q.Index));
            const HintBadge badge = !hint                     ? HintBadge::None
                                    : q.Index <= KatakanaLast ? HintBadge::Katakana
                                                              : HintBadge::Hiragana;
            QCOMPARE(q.Badge, badge);

            // Checks the history from outside: any six draws in a row must differ, even across the
            // border between two quizzes.
            lastSix.push_back(q.Index);
            if (lastSix.size() > 6)
                lastSix.pop_front();
            for (std::size_t i = 0; i < lastSix.size(); ++i)
                QCOMPARE(std::count(lastSix.begin(), lastSix.end(), lastSix[i]), std::ptrdiff_t{1});

            // The quiz window asks the draw first and the finish afterwards.
            if (state->AskedCount == round.Length)
                break;
            // Without the test for 0, a round meant to run to its end would stop at its first
            // question. Stopping after 12 answers still takes 13 draws, the last left unanswered.
            if (round.AbandonAfter != 0 && state->AskedCount == round.AbandonAfter)
                break;

            const std::string typed = Typed(q.Index, question);
            const bool accepted = IsAcceptedAnswer(q.Index, typed);
            QCOMPARE(accepted, IntendedRight(q.Index, question));
            if (accepted) {
                state->RecordCorrect();
                ++right;
                // A right answer to a kana not on the list changes nothing. The lookup still adds
                // it to the model with 0, so the loop below also checks that it occupies no slot.
                if (mistakenFirst && model[q.Index] > 0)
                    --model[q.Index];
            } else {
                state->RecordMistake();
                ++wrong;
                if (mistakenFirst)
                    ++model[q.Index];
            }
            QCOMPARE(QByteArray::fromStdString(state->ProgressText()),
                     QByteArray::number(right + wrong) + "/" + QByteArray::number(round.Length));
            QCOMPARE(state->IsFinished(), right + wrong == round.Length);

            for (const auto& [index, count] : model)
                QCOMPARE(Slots(*state, index), count);
        }

        if (round.AbandonAfter != 0) {
            state->ResetQuiz();
            QCOMPARE(state->CorrectCount, 0.0);
            QCOMPARE(state->WrongCount, 0);
            QCOMPARE(state->AskedCount, 0.0);
            continue;
        }

        // This must come before EndQuiz, which zeroes the asked count and with it the finished
        // state. The right and wrong counts survive for the results.
        QVERIFY(state->IsFinished());
        state->EndQuiz();
        const QuizResult result = state->ResultFigures();
        QCOMPARE(QByteArray::fromStdString(result.PlayerName), QByteArray(round.Player));
        QCOMPARE(QByteArray::fromStdString(result.QuestionCountText), QByteArray::number(round.Length));
        QCOMPARE(QByteArray::fromStdString(result.CorrectText), QByteArray::number(right));
        QCOMPARE(QByteArray::fromStdString(result.WrongText), QByteArray::number(wrong));
        const int percent = static_cast<int>(std::nearbyint(100.0 * right / round.Length));
        QCOMPARE(QByteArray::fromStdString(result.PercentText), QByteArray::number(percent) + "%");

        // The loop above checks only kana the model knows. Comparing the totals also catches a
        // slot filled with any other kana.
        int modelled = 0;
        for (const auto& [index, count] : model)
            modelled += count;
        QCOMPARE(FilledSlots(*state), modelled);
        if (!mistakenFirst)
            QCOMPARE(FilledSlots(*state), 0);
    }
    // The learner's slips must have fed the list enough to bring kana back.
    QCOMPARE(askedFromList > 0, mistakenFirst);
}

QTEST_APPLESS_MAIN(TestQuizPlay)
#include "tst_QuizPlay.moc"
