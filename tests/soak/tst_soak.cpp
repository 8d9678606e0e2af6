// Seeded random learner sessions on the real window set.
//
// Each sequence starts the program as main does, hands over from the splash
// window, and then performs random actions a learner can take: clicks on the
// controls, menu items, keys to the focused control, typed and pasted text,
// answers to the confirmation boxes, moving and activating windows, closing
// the help, about and results windows. After every step the window set must
// settle into one of its phases with the rules of that phase holding, the
// quiz counts must agree, and the step must have had the effect a learner
// would expect of it.
//
// A failure names the seed and the step; SOAK_SEED=<seed> replays that one
// sequence, SOAK_SEEDS and SOAK_STEPS change the number and length of the
// sequences.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <malloc.h>

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "engine/KanaCatalogue.h"
#include "engine/QuestionDraw.h"
#include "engine/QuizState.h"
#include "tests/support/Keyboard.h"
#include "tests/support/StartedProgram.h"
#include "tests/support/TestMain.h"
#include "ui/Startup.h"
#include "ui/common/HomePages.h"
#include "ui/common/MessageBox.h"
#include "ui/common/WindowLook.h"
#include "ui/windows/StartRule.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"
#include "ui/windows/Unit3.h"
#include "ui/windows/Unit5.h"
#include "ui/windows/Unit6.h"
#include "ui/windows/Unit7.h"

namespace {

// These texts are compared character by character with what MessageBox::RecordedTexts returns, so
// a change in wording, punctuation or capitals fails each step that expects the box.
const QString QuitQuestion = QStringLiteral("Do you really want to Quit?");
const QString MainMenuQuestion =
    QStringLiteral("Do you really want to quit to main menu? All Progress will be lost.");
// The two refusals plaqueClick accepts from the start rule. CheckSelections is tied to a custom
// count that cannot be read as a number, CantStart to the other refusals.
const QString CantStart = QStringLiteral("Can't Start. Please check your selections.");
const QString CheckSelections = QStringLiteral("Check your selections.");

// Indexed by the zero-based length button, so 0 gives 10 and 5 gives 99. Button 6, the custom
// count, has no entry here, and each lookup has to rule out both 6 and -1 (nothing selected)
// first.
constexpr std::array<double, 6> PresetLengths{10, 25, 50, 66, 77, 99};

// What the learner sees, worked out from which windows are visible. None is no real phase: it
// stands for a combination of windows that must not occur, and invariants reports it as a failure.
enum class Phase { Splash, Setup, Quiz, OverlayOnSetup, OverlayOnQuiz, Results, None };

// How many steps began in each phase over the whole run, to show in the log
// that the sequences reach every phase.
std::map<Phase, int>& visits()
{
    // The local static outlives every Session, so the counts of all seeds add up in one map until
    // cleanupTestCase prints them. A phase that was never reached has no entry at all.
    static std::map<Phase, int> s_visits;
    return s_visits;
}

QString phaseName(Phase phase)
{
    switch (phase) {
    case Phase::Splash: return QStringLiteral("Splash");
    case Phase::Setup: return QStringLiteral("Setup");
    case Phase::Quiz: return QStringLiteral("Quiz");
    case Phase::OverlayOnSetup: return QStringLiteral("Overlay on Setup");
    case Phase::OverlayOnQuiz: return QStringLiteral("Overlay on Quiz");
    case Phase::Results: return QStringLiteral("Results");
    case Phase::None: break;
    }
    return QStringLiteral("no phase");
}

// Rounds to a whole number, so 10 and 10.4 both read "10". That is fine for messages and
// fingerprints; the rules about counts compare the doubles themselves.
QString num(double value) { return QString::number(value, 'f', 0); }

QString pointText(QPoint p) { return QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y()); }

// Asks for the child's own hidden flag. isVisible would be false for every child of a window that
// is not on screen, and the pictures could then not be compared outside the quiz.
bool shown(const QWidget* child) { return !child->isHidden(); }

// Enabled as far as the control itself goes, whatever its window.
bool ownEnabled(const QWidget* control) { return control->isEnabledTo(control->window()); }

// What one step should lead to. Anything left unset means "as before".
struct Expectation {
    // Goes into the log of recent steps, so it should name the control and the text involved; it
    // plays no part in the checks.
    QString action;
    // The phases the step may end in. Left unset, the step must end in the phase it began in.
    std::optional<std::set<Phase>> phases;
    // Texts of the boxes the step must raise, in order and complete. The empty default is a rule
    // too: a box nobody expected fails the step.
    QStringList messages;
    // Demands equal fingerprints before and after the step. The focus is left out of that
    // comparison unless focusKept is set as well, because a harmless click may still move it.
    bool unchanged = false;
    bool focusKept = false; // with unchanged: the keyboard focus stays too
    int draws = 0;          // how many questions the step draws
    // Runs after the windows have settled and the general rules have passed, and returns an empty
    // string when satisfied. Values from before the step must be captured by copy, since state()
    // gives a reference to the live quiz.
    std::function<QString()> check;
};

// One sequence on one started program. Each action method picks something at random, records in an
// Expectation what should follow from the present state, and only then delivers the input under
// test. stepAndCheck lets the windows settle and compares. Reading the state after the input would
// make a check compare the result with itself.
class Session final {
public:
    Session(quint32 seed, int steps) : m_seed(seed), m_rng(seed), m_steps(steps) {}

    // Empty when the whole sequence held, otherwise the first broken rule.
    QString Run();

private:
    // ---- the program ----
    const StartedProgram& run() const { return *m_program; }
    TForm7* form7() { return m_program->Form7(); }
    TForm1* form1() { return m_program->Form1(); }
    TForm2* form2() { return m_program->Form2(); }
    TForm3* form3() { return m_program->Form3(); }
    TForm5* form5() { return m_program->Form5(); }
    TForm6* form6() { return m_program->Form6(); }
    sorami::QuizState& state() { return m_program->State(); }
    QList<QWidget*> windows() { return m_program->All(); }

    // 0..6, the seven length buttons.
    QRadioButton* radio(int i) { return run().LengthButton(i + 1); }
    QList<QCheckBox*> checkBoxes()
    {
        // setupAction picks a box by its place in this list and fingerprint writes them in this
        // order, so reordering changes which box a given seed clicks.
        return {run().HiraganaBox(), run().KatakanaBox(), run().HintBox(), run().MistakenFirstBox()};
    }
    QLineEdit* countBox() { return run().CountBox(); }
    QLineEdit* nameBox() { return run().NameBox(); }
    QLineEdit* answerBox() { return run().AnswerBox(); }
    QPushButton* checkButton() { return run().CheckButton(); }
    QPushButton* nextButton() { return run().NextButton(); }
    QList<QLabel*> resultLabels()
    {
        return {run().ResultName(), run().ResultCount(), run().ResultCorrect(), run().ResultWrong(),
                run().ResultPercent()};
    }

    // ---- randomness ----
    int pick(int n) { return static_cast<int>(m_rng.bounded(static_cast<quint32>(n))); }
    // pick(100) gives 0 to 99, so chance(40) holds for 0 to 39. Each call takes a number from the
    // generator even when the answer is no, so adding or removing a call changes everything a seed
    // does afterwards.
    bool chance(int percent) { return pick(100) < percent; }
    QString randomLetters(int count);

    // ---- input as the desktop delivers it ----
    void click(QWidget* control);
    void paste(QWidget* window, const QString& text);

    // ---- observation ----
    Phase observedPhase() const;
    QString visibleNames() const;
    QString fingerprint(bool withFocus = true, bool withPending = true);
    QString invariants();
    QString settle();

    // ---- actions ----
    Expectation splashAction();
    Expectation setupAction();
    Expectation quizAction();
    Expectation overlayAction(Phase phase);
    Expectation resultsAction();
    Expectation commonAction(Phase phase);
    Expectation keyAction(Phase phase);
    Expectation triggerMenu(QWidget* window, QAction* action, Phase phase);
    Expectation plaqueClick();
    Expectation expectJudgement(const QString& typed);
    Expectation expectNext();
    Expectation expectResultsClosed(const QString& action);
    // The last step of a sequence, when the phase has a way to end the program.
    QString endProgram(Phase phase);

    QString stepAndCheck(const std::function<Expectation()>& act);

    quint32 m_seed;
    // The single source of the learner's choices. The kana are drawn from a separate source that
    // Run seeds with the same number, so both replay together.
    QRandomGenerator m_rng;
    int m_steps;
    std::unique_ptr<StartedProgram> m_program;
    // The last twelve steps at most, oldest first, for the failure report.
    std::deque<QString> m_log;
    // The last six kana drawn at most. It is not cleared between quizzes, so the rule against
    // repeats also spans the end of one quiz and the start of the next.
    std::deque<int> m_draws;
    // Addresses handed to the opener that Run installs, in the order of the clicks. The link
    // checks compare its size before and after a click.
    QList<QUrl> m_opened;
    // Where the setup window stood when the present quiz was started. stepAndCheck records it on
    // the step from Setup to Quiz, and closing the results must bring the window back to this
    // point.
    QPoint m_setupAtStart;
    // The place where the help window was last seen, unset until it has been open once. Without a
    // value its first position is not judged.
    std::optional<QPoint> m_helpPlace;
    // The verdict that should be on screen. expectJudgement sets it before the answer is sent,
    // because invariants reads it while the windows are still settling.
    bool m_lastVerdictRight = false;
    // Set when the splash timer is fired, and never cleared: from then on a visible splash window
    // is an error.
    bool m_handedOver = false;
};

// A count of 0 gives an empty string and takes no number from the generator. The letters hold no
// digit and no space, and mix small and capital letters, so short results are sometimes an
// accepted answer.
QString Session::randomLetters(int count)
{
    static const QString letters = QStringLiteral("aeiouknstmhrywgzdbpjAEKSTU");
    QString text;
    for (int i = 0; i < count; ++i)
        text += letters.at(pick(static_cast<int>(letters.size())));
    return text;
}

void Session::click(QWidget* control) { ProgramDriver::ClickThroughWindow(control); }

// Works on whatever has the focus in the window, so the caller clicks the box first. Ctrl+A
// selects the old text so that the paste replaces it; without that the clip would be inserted into
// the old text, and the callers' checks, which expect the clip alone, would fail.
void Session::paste(QWidget* window, const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    keyboard::PressIn(window, Qt::Key_A, Qt::ControlModifier);
    keyboard::PressIn(window, Qt::Key_V, Qt::ControlModifier);
}

// Derives the phase from visibility alone, not from a remembered value, so a window that stays up
// or vanishes at the wrong time shows as None. Exactly one of the splash, setup, quiz and results
// windows must be visible, with at most one overlay.
Phase Session::observedPhase() const
{
    const auto v = [](const QWidget* w) { return w->isVisible(); };
    const StartedProgram& set = *m_program;
    const bool overlay3 = v(set.Form3()), overlay5 = v(set.Form5());
    if (overlay3 && overlay5)
        return Phase::None;
    const bool overlay = overlay3 || overlay5;
    // The bools add up as integers. Setup and quiz visible together give 2, nothing visible gives
    // 0, and both end as None.
    const int shownCount = v(set.Form7()) + v(set.Form1()) + v(set.Form2()) + v(set.Form6());
    if (shownCount != 1)
        return Phase::None;
    if (v(set.Form7()))
        return overlay ? Phase::None : Phase::Splash;
    if (v(set.Form1()))
        return overlay ? Phase::OverlayOnSetup : Phase::Setup;
    if (v(set.Form2()))
        return overlay ? Phase::OverlayOnQuiz : Phase::Quiz;
    // The count is 1 and the three other windows have been ruled out, so the results window is the
    // visible one. Like the splash window, it may not have an overlay on top.
    return overlay ? Phase::None : Phase::Results;
}

// Text for failure messages only: the visible windows, each marked when it is disabled, and the
// active one.
QString Session::visibleNames() const
{
    QStringList names;
    for (const QWidget* w : m_program->All()) {
        if (w->isVisible())
            names << w->objectName() + (w->isEnabled() ? QString() : QStringLiteral("(locked)"));
    }
    const QWidget* active = QApplication::activeWindow();
    return names.join(QLatin1Char(' ')) + QStringLiteral("; active ") +
           (active ? active->objectName() : QStringLiteral("none"));
}

// Puts everything a harmless step must leave alone into one string, so that two states can be
// compared at once and a difference can be read in the report. A new control or state field is not
// covered by the unchanged rule until it is added here.
QString Session::fingerprint(bool withFocus, bool withPending)
{
    QStringList parts;
    for (QWidget* w : windows())
        parts << QStringLiteral("%1 v%2 e%3 %4")
                     .arg(w->objectName())
                     .arg(w->isVisible())
                     .arg(w->isEnabled())
                     .arg(pointText(w->pos()));
    for (int i = 0; i < 7; ++i)
        parts << QStringLiteral("r%1").arg(radio(i)->isChecked());
    for (const QCheckBox* box : checkBoxes())
        parts << QStringLiteral("c%1").arg(box->isChecked());
    parts << countBox()->text() << QString::number(ownEnabled(countBox())) << nameBox()->text();
    // A refused start may replace the pending length, so plaqueClick leaves it out of the
    // fingerprint and judges it by its own rule.
    if (withPending)
        parts << num(form1()->PendingLength());
    parts << answerBox()->text() << QString::number(ownEnabled(answerBox()))
          << QString::number(ownEnabled(checkButton())) << QString::number(ownEnabled(nextButton()));
    for (const QLabel* label : {run().AnswerLabel(), run().ProgressLabel()})
        parts << label->text();
    for (const QLabel* picture :
         {run().CorrectVerdict(), run().MistakeVerdict(), run().HiraganaBadge(), run().KatakanaBadge()})
        parts << QString::number(shown(picture));
    for (const QLabel* label : resultLabels())
        parts << label->text();
    const sorami::QuizState& s = state();
    parts << num(s.AskedCount) << num(s.CorrectCount) << QString::number(s.WrongCount) << num(s.QuestionCount)
          << QString::number(s.CurrentIndex) << QString::fromStdString(s.PlayerName);
    for (int r : s.RecentIndices)
        parts << QString::number(r);
    // The mistake list enters as the number of slots in use, not as their contents.
    int mistakes = 0;
    for (const std::string& slot : s.MistakeList)
        mistakes += slot.empty() ? 0 : 1;
    parts << QStringLiteral("m%1").arg(mistakes);
    // Named by window and control, so focus that moves to another window counts as a change even
    // if the control names are alike.
    const QWidget* focus = QApplication::focusWidget();
    if (withFocus)
        parts << QStringLiteral("focus ") +
                     (focus ? focus->window()->objectName() + QLatin1Char('.') + focus->objectName()
                            : QStringLiteral("none"));
    return parts.join(QLatin1Char('|'));
}

// The rules that hold whenever the program is idle, whatever led there.
QString Session::invariants()
{
    // The phase is settled first because the rules below are chosen by it. The first broken rule
    // ends the check, and its text becomes the failure report.
    const Phase phase = observedPhase();
    if (phase == Phase::None)
        return QStringLiteral("the visible windows fit no phase: ") + visibleNames();

    // Activation arrives as a window event after the step, so this rule may fail for a moment.
    // settle asks again until it holds or the time is up.
    QWidget* active = QApplication::activeWindow();
    if (!active || !active->isVisible())
        return QStringLiteral("the active window is not a visible window of the program: ") + visibleNames();

    // The setup and quiz windows are locked and released as a pair: both disabled under an overlay
    // or the results, both enabled otherwise. Comparing isEnabled() with locked for equality
    // therefore finds the wrong state in either direction.
    const bool locked =
        phase == Phase::OverlayOnSetup || phase == Phase::OverlayOnQuiz || phase == Phase::Results;
    if (form1()->isEnabled() == locked || form2()->isEnabled() == locked)
        return QStringLiteral("in phase %1 the setup and quiz windows must be %2: ")
                   .arg(phaseName(phase), locked ? QStringLiteral("locked") : QStringLiteral("enabled")) +
               visibleNames();
    if (m_handedOver && form7()->isVisible())
        return QStringLiteral("the splash window came back");
    if (!form7()->isEnabled())
        return QStringLiteral("the splash window is disabled");
    if (phase == Phase::Results && !form6()->isEnabled())
        return QStringLiteral("the results window is up but disabled");

    // Counts.
    const sorami::QuizState& s = state();
    // An overlay only covers the quiz, so the rules for the quiz window go on holding beneath the
    // help and about windows.
    const bool quizRunning = phase == Phase::Quiz || phase == Phase::OverlayOnQuiz;
    // For example 3 right and 1 wrong must go with 4 asked. The sum is tested only during a quiz,
    // because on the results window AskedCount is already back at 0 while the two counts still
    // stand.
    if (s.CorrectCount + s.WrongCount != s.AskedCount && quizRunning)
        return QStringLiteral("CorrectCount %1 + WrongCount %2 != AskedCount %3")
            .arg(num(s.CorrectCount))
            .arg(s.WrongCount)
            .arg(num(s.AskedCount));
    if (quizRunning && !(s.AskedCount <= s.QuestionCount && s.QuestionCount >= 1))
        return QStringLiteral("AskedCount %1 beyond QuestionCount %2")
            .arg(num(s.AskedCount), num(s.QuestionCount));
    if (!quizRunning && s.AskedCount != 0)
        return QStringLiteral("AskedCount is %1 outside a quiz").arg(num(s.AskedCount));
    // AskedCount is 0 by now, so the counts are held against the length of the quiz: 8 right and 2
    // wrong fit a quiz of 10.
    if (phase == Phase::Results && s.CorrectCount + s.WrongCount != s.QuestionCount)
        return QStringLiteral("results of %1 + %2 answers for %3 questions")
            .arg(num(s.CorrectCount))
            .arg(s.WrongCount)
            .arg(num(s.QuestionCount));

    // The quiz window: either a question or a verdict is up.
    if (quizRunning) {
        // The three controls switch together. Answer box and Check enabled with Next disabled is a
        // question, the exact reverse is a verdict, and any mixture fails just below.
        const bool question =
            ownEnabled(answerBox()) && ownEnabled(checkButton()) && !ownEnabled(nextButton());
        const bool verdict =
            !ownEnabled(answerBox()) && !ownEnabled(checkButton()) && ownEnabled(nextButton());
        if (!question && !verdict)
            return QStringLiteral("the quiz window shows neither a question nor a verdict");
        const bool right = shown(run().CorrectVerdict()), wrong = shown(run().MistakeVerdict());
        const QString progress = QString::fromStdString(s.ProgressText());
        if (question) {
            if (right || wrong || !run().AnswerLabel()->text().isEmpty())
                return QStringLiteral("a question is up with a verdict still shown");
            // The first question shows no progress, as nothing has been answered yet. Later
            // questions keep showing the progress text that came with the last answer.
            const QString expected = s.AskedCount == 0 ? QString() : progress;
            if (run().ProgressLabel()->text() != expected)
                return QStringLiteral("progress reads '%1' during a question, expected '%2'")
                    .arg(run().ProgressLabel()->text(), expected);
        } else {
            // right == wrong catches both pictures shown and neither shown. The second half
            // catches a single picture that contradicts the judgement expected by expectJudgement.
            if (right == wrong || right != m_lastVerdictRight)
                return QStringLiteral("the verdict pictures do not show the verdict");
            if (s.AskedCount < 1)
                return QStringLiteral("a verdict is up before any answer");
            if (run().ProgressLabel()->text() != progress)
                return QStringLiteral("progress reads '%1' after an answer, expected '%2'")
                    .arg(run().ProgressLabel()->text(), progress);
            if (run().AnswerLabel()->text() != QString::fromStdString(sorami::AnswerText(s.CurrentIndex)))
                return QStringLiteral("the answer label reads '%1' for kana %2")
                    .arg(run().AnswerLabel()->text())
                    .arg(s.CurrentIndex);
        }
        // The two scripts share one row of indices with the katakana first, which is why the valid
        // range runs from KatakanaFirst to HiraganaLast and why one comparison with KatakanaLast
        // is enough to tell the scripts apart.
        if (s.CurrentIndex < sorami::KatakanaFirst || s.CurrentIndex > sorami::HiraganaLast)
            return QStringLiteral("no kana on screen during a quiz");
        if (run().KanaPicture()->pixmap().isNull())
            return QStringLiteral("the quiz window shows no kana picture");
        const bool h = shown(run().HiraganaBadge()), k = shown(run().KatakanaBadge());
        const bool katakana = s.CurrentIndex <= sorami::KatakanaLast;
        // With hints on, h == k means both badges or none, and k != katakana means the badge of
        // the other script. With hints off, either badge is wrong. A katakana with hints on thus
        // needs h false and k true.
        if (s.HintEnabled ? (h == k || k != katakana) : (h || k))
            return QStringLiteral("wrong hint badge for kana %1 (hints %2, H %3, K %4)")
                .arg(s.CurrentIndex)
                .arg(s.HintEnabled)
                .arg(h)
                .arg(k);
        if (answerBox()->text().size() > 4)
            return QStringLiteral("the answer box holds more than four characters");
        // The keyboard focus of the quiz window, while it is the window in use.
        if (active == form2() && form2()->isEnabled()) {
            // Tested only while the quiz window is active and enabled, since otherwise the focus
            // belongs to another window. During a question the learner may have moved from the
            // answer box to Check; during a verdict only Next may hold the focus.
            const QWidget* focus = QApplication::focusWidget();
            const bool fine =
                question ? (focus == answerBox() || focus == checkButton()) : focus == nextButton();
            if (!fine)
                return QStringLiteral("the focus is on %1 while a %2 is up")
                    .arg(focus ? focus->objectName() : QStringLiteral("nothing"),
                         question ? QStringLiteral("question") : QStringLiteral("verdict"));
        }
    }

    // The setup window's choices.
    if (phase == Phase::Setup || phase == Phase::OverlayOnSetup) {
        // Stays -1 when no length button is selected. The rules below must cope with that, and the
        // messages add 1 to name the buttons from 1 to 7, with 0 for none.
        int selected = -1;
        for (int i = 0; i < 7; ++i) {
            if (radio(i)->isChecked())
                selected = i;
        }
        // The box is usable exactly while the seventh button is selected, so with no selection it
        // must be disabled as well.
        if (ownEnabled(countBox()) != (selected == 6))
            return QStringLiteral("the custom count box is %1 with length button %2 selected")
                .arg(ownEnabled(countBox()) ? QStringLiteral("enabled") : QStringLiteral("disabled"))
                .arg(selected + 1);
        // Only a preset fixes the pending length. With the custom button it depends on what has
        // been typed and whether a start was tried, so it is not judged here. The range test also
        // keeps -1 and 6 away from the table.
        if (selected >= 0 && selected < 6 &&
            form1()->PendingLength() != PresetLengths[static_cast<std::size_t>(selected)])
            return QStringLiteral("the pending length is %1 with preset %2 selected")
                .arg(num(form1()->PendingLength()))
                .arg(selected + 1);
        if (countBox()->text().size() > 3 || nameBox()->text().size() > 14)
            return QStringLiteral("an edit box holds more than its maximum");
    }

    // The results window shows the figures of the quiz just ended.
    if (phase == Phase::Results) {
        // The expected texts come from the quiz state itself, so this rule compares what the
        // labels show with the figures of the engine.
        const sorami::QuizResult r = s.ResultFigures();
        QStringList shownFigures;
        for (const QLabel* label : resultLabels())
            shownFigures << label->text();
        // A name too wide for its panel is shortened on screen and read whole by a screen
        // reader; it never runs past the panel's edge at x = 223.
        const QLabel* name = resultLabels().front();
        // QRect::right() is the last column inside the rectangle, so 222 is the furthest the label
        // may reach.
        if (name->geometry().right() >= 223)
            return QStringLiteral("the name '%1' runs past its panel").arg(name->text());
        // Both signs are needed to call a name shortened: a learner may have an ellipsis in a name
        // that fits. The visible part without the ellipsis must be the beginning of the accessible
        // name, as "Saku" is of "Sakura".
        if (name->text().endsWith(QChar(0x2026)) && !name->accessibleName().isEmpty()) {
            if (!name->accessibleName().startsWith(name->text().chopped(1)))
                return QStringLiteral("the name shows '%1' for '%2'")
                    .arg(name->text(), name->accessibleName());
            // The whole name takes the place of the shortened one, so one comparison of the lists
            // covers all five labels.
            shownFigures.front() = name->accessibleName();
        }
        const QStringList expected{QString::fromStdString(r.PlayerName),
                                   QString::fromStdString(r.QuestionCountText),
                                   QString::fromStdString(r.CorrectText), QString::fromStdString(r.WrongText),
                                   QString::fromStdString(r.PercentText)};
        if (shownFigures != expected)
            return QStringLiteral("the results read '%1', expected '%2'")
                .arg(shownFigures.join(QLatin1Char(',')), expected.join(QLatin1Char(',')));
        if (active == form6() && QApplication::focusWidget() != run().ResultsClose())
            return QStringLiteral("the results window is active without the focus on Close");
    }
    return {};
}

// Lets pending window events (activation above all) arrive until the rules
// hold, or reports the rule still broken after a generous wait.
QString Session::settle()
{
    // Events are processed at least once before the rules are asked, so a step never passes on the
    // state from before its events. A step that is in order returns as soon as the rules hold; a
    // broken rule costs the full two seconds.
    QString problem;
    QElapsedTimer waited;
    waited.start();
    for (int round = 0;; ++round) {
        QCoreApplication::processEvents();
        // processEvents called in a loop like this, with no event loop running, does not carry out
        // deleteLater, so the deferred deletions are sent explicitly. Otherwise deleted objects
        // would pile up over the sequence.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        problem = invariants();
        if (problem.isEmpty() || waited.elapsed() > 2000)
            return problem;
        // The first three rounds run without a pause, which is enough for events already queued.
        // From the fourth on, a short sleep gives the window system time to answer.
        if (round >= 3)
            QTest::qSleep(2);
    }
}

// Must be called when the answer is already in the box but before Enter or Check is delivered,
// since it takes the counts and the kana from the live state.
Expectation Session::expectJudgement(const QString& typed)
{
    Expectation e;
    // Sending an empty box is no answer: nothing is counted and the question stays up.
    if (typed.isEmpty()) {
        e.unchanged = true;
        return e;
    }
    const sorami::QuizState& s = state();
    const double asked = s.AskedCount, correct = s.CorrectCount;
    const int wrong = s.WrongCount, index = s.CurrentIndex;
    // The text is judged here by the engine's own rule for the kana on screen, and the program
    // must come to the same verdict.
    const bool right = sorami::IsAcceptedAnswer(index, typed.toStdString());
    m_lastVerdictRight = right;
    e.phases = std::set<Phase>{Phase::Quiz};
    // With 4 asked, 3 correct and 1 wrong, a right answer must lead to 5, 4 and 1, and a wrong one
    // to 5, 3 and 2. The answer must also remain readable in the box, which is disabled while the
    // verdict is up.
    e.check = [this, asked, correct, wrong, right, typed] {
        const sorami::QuizState& t = state();
        if (t.AskedCount != asked + 1 || t.CorrectCount != correct + (right ? 1 : 0) ||
            t.WrongCount != wrong + (right ? 0 : 1))
            return QStringLiteral("'%1' was not counted as one %2 answer")
                .arg(typed, right ? "right" : "wrong");
        if (ownEnabled(answerBox()) || answerBox()->text() != typed)
            return QStringLiteral("the judged answer did not stay in the disabled answer box");
        return QString();
    };
    return e;
}

// What Next must lead to, read from the state before it is pressed. One draw is expected in both
// cases: leaving the last verdict for the results also moves the history of recent kana on by one.
Expectation Session::expectNext()
{
    Expectation e;
    e.draws = 1;
    const sorami::QuizState& s = state();
    // With a quiz of 10, the tenth answer has already raised AskedCount to 10 while its verdict is
    // shown, so equality means that the results come next.
    if (s.AskedCount == s.QuestionCount) {
        e.phases = std::set<Phase>{Phase::Results};
        const double correct = s.CorrectCount;
        const int wrong = s.WrongCount;
        e.check = [this, correct, wrong] {
            if (state().CorrectCount != correct || state().WrongCount != wrong)
                return QStringLiteral("the results lost the counts of the quiz");
            // The results window must open where the quiz window stood, even if the learner has
            // dragged that one away from its first place.
            if (form6()->pos() != form2()->pos())
                return QStringLiteral("results at %1, the quiz window stood at %2")
                    .arg(pointText(form6()->pos()), pointText(form2()->pos()));
            return QString();
        };
    } else {
        e.phases = std::set<Phase>{Phase::Quiz};
        e.check = [this] {
            if (!answerBox()->text().isEmpty())
                return QStringLiteral("the answer box is not empty for the next question");
            // Focus is judged only if the quiz window is the active one; while another window is
            // active it has no focus to show.
            if (QApplication::activeWindow() == form2() && QApplication::focusWidget() != answerBox())
                return QStringLiteral("the next question came up without the focus in the answer box");
            return QString();
        };
    }
    return e;
}

// Shared by the button, the window's close and the keys on Close, so that every way out of the
// results is held to the same outcome.
Expectation Session::expectResultsClosed(const QString& action)
{
    Expectation e;
    e.action = action;
    e.phases = std::set<Phase>{Phase::Setup};
    // The setup window returns to where the quiz was started from, not to where the quiz or
    // results window was moved. Leaving through Main Menu follows the opposite rule, in
    // triggerMenu.
    e.check = [this] {
        if (form1()->pos() != m_setupAtStart)
            return QStringLiteral("the setup window came back at %1, not where the quiz began %2")
                .arg(pointText(form1()->pos()), pointText(m_setupAtStart));
        return QString();
    };
    return e;
}

// The answer to a confirmation is laid down before the action is triggered, because the box is
// answered during trigger(). An answer set afterwards would come too late. The callers pass only
// Setup or Quiz as the phase.
Expectation Session::triggerMenu(QWidget* window, QAction* action, Phase phase)
{
    Expectation e;
    e.action = QStringLiteral("menu %1.%2").arg(window->objectName(), action->objectName());
    if (action == run().QuitItem(window)) {
        // Yes ends the program and is kept for the end of a sequence.
        MessageBox::SetNextAnswer(false);
        // Quit is answered No here, so the question must appear and everything, the focus
        // included, must stay as it was.
        e.messages = QStringList{QuitQuestion};
        e.unchanged = true;
        e.focusKept = true;
    } else if (window == form2() && action == run().MainMenuItem()) {
        const bool yes = chance(50);
        MessageBox::SetNextAnswer(yes);
        e.action += yes ? QStringLiteral(" (Yes)") : QStringLiteral(" (No)");
        e.messages = QStringList{MainMenuQuestion};
        if (!yes) {
            e.unchanged = true;
            e.focusKept = true;
        } else {
            // After Yes the setup window takes the place of the quiz window and the counts are
            // cleared. The position is copied now, because the check runs when the quiz window has
            // already gone.
            e.phases = std::set<Phase>{Phase::Setup};
            const QPoint quizAt = form2()->pos();
            e.check = [this, quizAt] {
                if (form1()->pos() != quizAt)
                    return QStringLiteral(
                               "after Main Menu the setup window is at %1, the quiz window was at %2")
                        .arg(pointText(form1()->pos()), pointText(quizAt));
                if (state().CorrectCount != 0 || state().WrongCount != 0)
                    return QStringLiteral("the abandoned quiz kept its counts");
                return QString();
            };
        }
    } else if (action == run().AboutItem(window)) {
        e.phases = std::set<Phase>{phase == Phase::Setup ? Phase::OverlayOnSetup : Phase::OverlayOnQuiz};
        e.check = [this, window] {
            // The about window opens 150 to the right of its opener and 80 below it: an opener at
            // (100,50) puts it at (250,130).
            const QPoint expected = window->pos() + QPoint(150, 80);
            if (form5()->pos() != expected || !form5()->isVisible())
                return QStringLiteral("about window at %1, expected %2")
                    .arg(pointText(form5()->pos()), pointText(expected));
            return QString();
        };
    } else { // Help...
        e.phases = std::set<Phase>{phase == Phase::Setup ? Phase::OverlayOnSetup : Phase::OverlayOnQuiz};
        // A copy from before the step, so the check compares with the place where the help window
        // was left and not with its new one. Before the first opening there is no value and any
        // position passes.
        const std::optional<QPoint> before = m_helpPlace;
        e.check = [this, before] {
            if (!form3()->isVisible())
                return QStringLiteral("the help window did not open");
            if (before && form3()->pos() != *before)
                return QStringLiteral("the help window opened at %1, it was left at %2")
                    .arg(pointText(form3()->pos()), pointText(*before));
            return QString();
        };
    }
    // Triggered last, when the answer to the box and the expectation are in place.
    action->trigger();
    return e;
}

// Collects the choices from the visible controls, asks startrule::Decide for the outcome and
// expects the window to act on it. A second set of rules, written from what the learner sees, is
// applied to that outcome as well, so an odd decision by the rule is not simply taken over.
Expectation Session::plaqueClick()
{
    Expectation e;
    e.action = QStringLiteral("click the start plaque");
    int selected = -1;
    for (int i = 0; i < 7; ++i) {
        if (radio(i)->isChecked())
            selected = i;
    }
    startrule::Choices choices;
    // The rule counts the length buttons from 1, so the zero-based index is raised by one and 0
    // stands for no selection.
    choices.LengthButton = selected + 1;
    choices.PendingLength = form1()->PendingLength();
    choices.CustomCount = countBox()->text();
    choices.Hiragana = run().HiraganaBox()->isChecked();
    choices.Katakana = run().KatakanaBox()->isChecked();
    choices.Hint = run().HintBox()->isChecked();
    choices.MistakenFirst = run().MistakenFirstBox()->isChecked();
    choices.Name = nameBox()->text();
    // The rule's cases are tst_startrule's. Here the window must do what the rule says, and the
    // outcome must make sense to the learner whatever the rule says.
    const startrule::Outcome outcome = startrule::Decide(choices);

    const QString custom = choices.CustomCount;
    // Only the ten ASCII digits are collected. "007" gives digits equal to the text and the number
    // 7; "1x" gives "1", which differs from the text, so it does not count as only digits.
    QString digits;
    for (const QChar c : custom) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    }
    const bool onlyDigits = !custom.isEmpty() && digits == custom;
    const bool script = choices.Hiragana || choices.Katakana;

    if (!outcome.Quiz) {
        e.messages = QStringList{outcome.Refusal};
        e.phases = std::set<Phase>{Phase::Setup};
        // What a learner can choose by clicking and typing alone always starts.
        const bool typedChoices = script && ((selected >= 0 && selected < 6) ||
                                             (selected == 6 && onlyDigits && digits.toInt() >= 1));
        const double pendingBefore = choices.PendingLength;
        // The focus is left out because the click may move it, and the pending length because the
        // rule may replace it. The check below deals with the pending length on its own.
        const QString before = fingerprint(false, false);
        e.check = [this, outcome, typedChoices, selected, custom, onlyDigits, pendingBefore, before] {
            // Asked first, since it is the promise to the learner: a script with a preset, or with
            // a custom count of digits worth at least 1, must never be refused.
            if (typedChoices)
                return QStringLiteral("chosen by clicking and typing, yet refused with '%1'")
                    .arg(outcome.Refusal);
            const bool notANumber = outcome.Refusal == CheckSelections;
            if (outcome.Refusal != CantStart && !notANumber)
                return QStringLiteral("the start was refused with '%1'").arg(outcome.Refusal);
            // CheckSelections belongs only to a custom count that is not made of digits alone.
            // With a preset, or with digits in the box, that refusal is wrong.
            if (notANumber && (selected != 6 || onlyDigits))
                return QStringLiteral("'%1' with length button %2 taken for no number")
                    .arg(custom)
                    .arg(selected + 1);
            // A refused start changes nothing but the pending length, which only a custom count
            // read as a number replaces.
            const double pending = form1()->PendingLength();
            if (pending != outcome.PendingLength)
                return QStringLiteral("the pending length is %1, the rule left %2")
                    .arg(num(pending), num(outcome.PendingLength));
            // A preset, an empty custom box and a text that is no number must all leave the
            // pending length alone.
            if (pending != pendingBefore && (selected != 6 || custom.isEmpty() || notANumber))
                return QStringLiteral("the refused start changed the pending length from %1 to %2")
                    .arg(num(pendingBefore), num(pending));
            if (const QString after = fingerprint(false, false); after != before)
                return QStringLiteral("the refused start changed something:\n  before %1\n  after  %2")
                    .arg(before, after);
            return QString();
        };
    } else {
        e.phases = std::set<Phase>{Phase::Quiz};
        // The first question is drawn as part of the start.
        e.draws = 1;
        const double count = outcome.Quiz->QuestionCount;
        const QPoint setupAt = form1()->pos();
        e.check = [this, count, choices, selected, script, digits, setupAt] {
            const sorami::QuizState& s = state();
            if (s.QuestionCount != count || form1()->PendingLength() != count)
                return QStringLiteral("the quiz began with %1 questions, %2 pending; the rule gave %3")
                    .arg(num(s.QuestionCount), num(form1()->PendingLength()), num(count));
            // A quiz starts only with a length and a script chosen, for the number of questions
            // the learner sees chosen, with the options and the name in the boxes.
            if (selected < 0 || !script)
                return QStringLiteral("a quiz started with length button %1 and no script").arg(selected + 1);
            // The upper end follows from the count box, which holds three characters at most.
            if (!(count >= 1 && count <= 999))
                return QStringLiteral("a quiz of %1 questions").arg(num(count));
            // A preset must give its own length; a custom text counts by its value, so "007" must
            // start 7 questions. The test for selected < 0 further up has to come first, or -1
            // would be used as an index into the presets.
            if (selected < 6 ? count != PresetLengths[static_cast<std::size_t>(selected)]
                             : count != digits.toInt())
                return QStringLiteral("length button %1 with '%2' started %3 questions")
                    .arg(selected + 1)
                    .arg(choices.CustomCount, num(count));
            // "3" stands for both scripts, "1" for hiragana alone and "2" for katakana alone. No
            // box ticked would also end at "2", but the script test above has returned by then.
            const std::string ticked = choices.Hiragana && choices.Katakana ? "3"
                                       : choices.Hiragana                   ? "1"
                                                                            : "2";
            if (s.ScriptChoice != ticked || s.HintEnabled != choices.Hint ||
                s.MistakenFirst != choices.MistakenFirst || s.PlayerName != choices.Name.toStdString())
                return QStringLiteral("the quiz did not get the scripts, options and name chosen");
            if (s.CorrectCount != 0 || s.WrongCount != 0 || s.AskedCount != 0)
                return QStringLiteral("the new quiz did not start at zero");
            if (form2()->pos() != setupAt)
                return QStringLiteral("the quiz window is at %1, the setup window stood at %2")
                    .arg(pointText(form2()->pos()), pointText(setupAt));
            if (!run().ProgressLabel()->text().isEmpty())
                return QStringLiteral("the first question shows a progress");
            return QString();
        };
    }
    click(run().StartPlaque());
    return e;
}

// Of ten rolls, four hand over to the setup window, three click something on the splash window and
// three press a key, so a sequence may linger here for several steps.
Expectation Session::splashAction()
{
    Expectation e;
    const int roll = pick(10);
    if (roll < 4) {
        // Set before the timer is fired, so that the rule about the splash window already applies
        // while this step settles.
        m_handedOver = true;
        e.action = QStringLiteral("splash timer fires");
        e.phases = std::set<Phase>{Phase::Setup};
        run().SplashTimeout();
        return e;
    }
    if (roll < 7) {
        QLabel* const targets[] = {run().SplashPicture(), run().SplashCredit(), run().SplashLink()};
        QLabel* target = targets[pick(3)];
        e.action = QStringLiteral("click splash %1").arg(target->objectName());
        e.unchanged = true;
        // The number of addresses opened so far. A click on the link must add exactly one, and a
        // click on the picture or the credit none.
        const qsizetype opened = m_opened.size();
        const bool link = target == run().SplashLink();
        e.check = [this, opened, link] {
            const qsizetype expected = opened + (link ? 1 : 0);
            if (m_opened.size() != expected)
                return QStringLiteral("%1 home pages opened, expected %2").arg(m_opened.size()).arg(expected);
            if (link && m_opened.last() != QUrl(homepages::MakerAddress + QLatin1Char('/')))
                return QStringLiteral("the splash link opened %1").arg(m_opened.last().toString());
            return QString();
        };
        click(target);
        return e;
    }
    return keyAction(Phase::Splash);
}

// The rolls give 14 in 100 to the length buttons, 16 to the check boxes, 6 to the name, 12 to
// typing a count, 6 to pasting one, 20 to the start plaque and 8 to the menu; the rest are common
// actions. The thresholds must rise from branch to branch.
Expectation Session::setupAction()
{
    const int roll = pick(100);
    Expectation e;
    if (roll < 14) {
        // The custom button is favoured: 40 in 100 directly plus a seventh of the other 60 make
        // about 49 in 100.
        const int i = chance(40) ? 6 : pick(7);
        e.action = QStringLiteral("click length button %1").arg(i + 1);
        e.phases = std::set<Phase>{Phase::Setup};
        // Only a button the focus moves to runs its handler.
        const bool entered = QApplication::focusWidget() != radio(i);
        e.check = [this, i, entered] {
            if (!radio(i)->isChecked())
                return QStringLiteral("the clicked length button is not selected");
            // Entering the custom button clears the pending length. Clicking it again while it
            // already has the focus does not run the handler, so whatever was pending may then
            // remain.
            if (i == 6 && entered && form1()->PendingLength() != 0)
                return QStringLiteral("Custom left a pending length of %1")
                    .arg(num(form1()->PendingLength()));
            return QString();
        };
        click(radio(i));
        return e;
    }
    if (roll < 30) {
        // The script boxes are ticked more often than cleared, so quizzes start.
        QCheckBox* box = checkBoxes().at(pick(4));
        // A ticked box is left alone half of the time and a key is pressed instead. This applies
        // to the hint and mistaken-first boxes too.
        if (box->isChecked() && chance(50))
            return keyAction(Phase::Setup);
        const bool wasTicked = box->isChecked();
        e.action = QStringLiteral("click %1").arg(box->objectName());
        e.phases = std::set<Phase>{Phase::Setup};
        e.check = [box, wasTicked] {
            return box->isChecked() == wasTicked ? QStringLiteral("the check box did not toggle") : QString();
        };
        click(box);
        return e;
    }
    if (roll < 36) {
        // One time in five nothing is typed; otherwise up to 17 letters, which is more than the 14
        // the box takes.
        const QString typed = chance(20) ? QString() : randomLetters(pick(18));
        e.action = QStringLiteral("click the name box and type '%1'").arg(typed);
        e.phases = std::set<Phase>{Phase::Setup};
        // No Ctrl+A is sent, so the check relies on the click alone to make way for the new text:
        // old text must be gone, and with nothing typed the box must end up empty.
        e.check = [this, typed] {
            return nameBox()->text() != typed.left(14)
                       ? QStringLiteral("the name box holds '%1'").arg(nameBox()->text())
                       : QString();
        };
        click(nameBox());
        keyboard::TypeIn(form1(), typed);
        return e;
    }
    if (roll < 48) {
        // The count box is enabled only with the custom button, so that is selected first. The
        // windows are not settled or checked between this click and the typing.
        if (!radio(6)->isChecked())
            click(radio(6));
        QString typed;
        // One to four characters, one more than fits. Four in five are digits, and half of those
        // are 1 to 3, which keeps many of the counts low enough for a quiz to reach its results.
        const int length = 1 + pick(4);
        for (int i = 0; i < length; ++i)
            typed += chance(80)
                         ? QChar(QLatin1Char(static_cast<char>('0' + (chance(50) ? 1 + pick(3) : pick(10)))))
                         : QChar(QLatin1Char("ax -+."[pick(6)]));
        const QString before = countBox()->text();
        QString digits;
        for (const QChar c : typed) {
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                digits += c;
        }
        // The box ignores typed characters that are no digits and keeps three: "1x23" gives "123"
        // and "1234" also gives "123". When no digit is typed, nothing replaces the selected old
        // text, so it stays.
        const QString expected = digits.isEmpty() ? before : digits.left(3);
        e.action = QStringLiteral("type '%1' into the custom count box").arg(typed);
        e.phases = std::set<Phase>{Phase::Setup};
        e.check = [this, expected] {
            return countBox()->text() != expected
                       ? QStringLiteral("the custom count box holds '%1', expected '%2'")
                             .arg(countBox()->text(), expected)
                       : QString();
        };
        click(countBox());
        // Selects the old count so that the first digit typed replaces it.
        keyboard::PressIn(form1(), Qt::Key_A, Qt::ControlModifier);
        keyboard::TypeIn(form1(), typed);
        return e;
    }
    if (roll < 54) {
        if (!radio(6)->isChecked())
            click(radio(6));
        // Pasting, unlike typing, lets letters, signs and blanks into the count box. These clips
        // are how plaqueClick gets to see texts that are not numbers.
        static const QStringList clips{QStringLiteral("2"),   QStringLiteral("3"),     QStringLiteral("12"),
                                       QStringLiteral("007"), QStringLiteral("0"),     QStringLiteral("abc"),
                                       QStringLiteral("1x"),  QStringLiteral("-3"),    QStringLiteral(" 4"),
                                       QStringLiteral("+2"),  QStringLiteral("99999"), QStringLiteral("ka"),
                                       QStringLiteral("."),   QStringLiteral("1.5")};
        const QString clip = clips.at(pick(static_cast<int>(clips.size())));
        e.action = QStringLiteral("paste '%1' into the custom count box").arg(clip);
        e.phases = std::set<Phase>{Phase::Setup};
        // Only the length is limited: "99999" must become "999", while " 4" and "1.5" stay as they
        // are.
        e.check = [this, clip] {
            return countBox()->text() != clip.left(3)
                       ? QStringLiteral("the custom count box holds '%1' after pasting '%2'")
                             .arg(countBox()->text(), clip)
                       : QString();
        };
        click(countBox());
        paste(form1(), clip);
        return e;
    }
    if (roll < 74)
        return plaqueClick();
    if (roll < 82) {
        QAction* const items[] = {run().QuitItem(form1()), run().AboutItem(form1()), run().HelpItem(form1())};
        return triggerMenu(form1(), items[pick(3)], Phase::Setup);
    }
    return commonAction(Phase::Setup);
}

// Takes the same steps whether a question or a verdict is up, and lets the state decide what each
// must lead to. Typing and pasting are possible only during a question.
Expectation Session::quizAction()
{
    const int roll = pick(100);
    Expectation e;
    const bool question = ownEnabled(answerBox());
    // While a verdict is up these rolls fall through to the buttons below, which then get 55 rolls
    // in 100 instead of 20, and the quiz moves on.
    if (roll < 35 && question) {
        // Type an answer and send it with Enter or Check.
        const int index = state().CurrentIndex;
        QString typed;
        // Two in five answers are the label text as written, one in five is the same in small
        // letters, one in five is random and one in five is a blank or an x. Both verdicts
        // therefore come up often.
        switch (pick(5)) {
        case 0:
        case 1: typed = QString::fromStdString(sorami::AnswerText(index)); break;
        case 2: typed = QString::fromStdString(sorami::AnswerText(index)).toLower(); break;
        // Zero to five letters: five are more than the box holds, and none leaves the old text in
        // place.
        case 3: typed = randomLetters(pick(6)); break;
        default: typed = chance(50) ? QStringLiteral(" ") : QStringLiteral("x"); break;
        }
        click(answerBox());
        keyboard::PressIn(form2(), Qt::Key_A, Qt::ControlModifier);
        keyboard::TypeIn(form2(), typed);
        // Read back because the box may hold something else than was typed: it cuts after four
        // characters, and typing nothing leaves the earlier text. The verdict must be about what
        // is in the box.
        const QString inBox = answerBox()->text();
        const bool viaEnter = chance(60);
        e = expectJudgement(inBox);
        // Set after the call above, which returns a new Expectation with an empty action.
        e.action =
            QStringLiteral("answer '%1' (box '%2') with %3").arg(typed, inBox, viaEnter ? "Enter" : "Check");
        if (viaEnter)
            keyboard::PressIn(form2(), Qt::Key_Return);
        else
            click(checkButton());
        return e;
    }
    if (roll < 55) {
        // NEXT, or Check, clicked whatever their state: a disabled button does nothing.
        QPushButton* button = chance(75) ? nextButton() : checkButton();
        const bool enabled = ownEnabled(button);
        // A disabled button must change nothing. An enabled Check with an empty box ends at the
        // same expectation by way of expectJudgement.
        if (!enabled)
            e.unchanged = true;
        else if (button == nextButton())
            e = expectNext();
        else
            e = expectJudgement(answerBox()->text());
        e.action = QStringLiteral("click %1").arg(button->objectName());
        click(button);
        return e;
    }
    if (roll < 60 && question) {
        static const QStringList clips{QStringLiteral("ka"),    QStringLiteral("SHI"), QStringLiteral("tsu "),
                                       QStringLiteral("12345"), QStringLiteral(" "),   QStringLiteral("n")};
        const QString clip = clips.at(pick(static_cast<int>(clips.size())));
        e.action = QStringLiteral("paste '%1' into the answer box").arg(clip);
        e.phases = std::set<Phase>{Phase::Quiz};
        // The box takes the first four characters and keeps blanks: "tsu " stays whole and "12345"
        // becomes "1234".
        e.check = [this, clip] {
            return answerBox()->text() != clip.left(4)
                       ? QStringLiteral("the answer box holds '%1' after pasting '%2'")
                             .arg(answerBox()->text(), clip)
                       : QString();
        };
        click(answerBox());
        paste(form2(), clip);
        return e;
    }
    if (roll < 64) {
        QWidget* const targets[] = {run().KanaPicture(),   run().QuizBackground(), run().AnswerLabel(),
                                    run().ProgressLabel(), run().CorrectVerdict(), run().MistakeVerdict(),
                                    run().HiraganaBadge(), run().KatakanaBadge()};
        QWidget* target = targets[pick(8)];
        // A verdict picture or badge that is hidden at the moment cannot be clicked, so the click
        // goes to the background instead.
        if (!shown(target))
            target = run().QuizBackground();
        e.action = QStringLiteral("click quiz %1").arg(target->objectName());
        e.unchanged = true;
        click(target);
        return e;
    }
    if (roll < 74) {
        QAction* const items[] = {run().MainMenuItem(), run().QuitItem(form2()), run().AboutItem(form2()),
                                  run().HelpItem(form2())};
        return triggerMenu(form2(), items[pick(4)], Phase::Quiz);
    }
    return commonAction(Phase::Quiz);
}

// Four kinds of step: closing the overlay through its window, clicking something on it, trying to
// use the locked window beneath, and the common actions.
Expectation Session::overlayAction(Phase phase)
{
    const Phase beneath = phase == Phase::OverlayOnSetup ? Phase::Setup : Phase::Quiz;
    // In an overlay phase exactly one of the two is visible, so if it is not the help window it is
    // the about window.
    QWidget* overlay = form3()->isVisible() ? static_cast<QWidget*>(form3()) : static_cast<QWidget*>(form5());
    QWidget* locked =
        beneath == Phase::Setup ? static_cast<QWidget*>(form1()) : static_cast<QWidget*>(form2());
    const int roll = pick(100);
    Expectation e;
    if (roll < 25) {
        e.action = QStringLiteral("close %1").arg(overlay->objectName());
        e.phases = std::set<Phase>{beneath};
        overlay->close();
        return e;
    }
    if (roll < 55) {
        // The help window offers one target, its chart; for the about window the choice is made
        // anew among its seven labels.
        QLabel* target = run().HelpChart();
        if (overlay == form5()) {
            QLabel* const targets[] = {run().AboutPicture(),        run().AboutTopLine(),
                                       run().AboutProgramCaption(), run().AboutMakerCaption(),
                                       run().AboutCloseText(),      run().AboutProgramLink(),
                                       run().AboutMakerLink()};
            target = targets[pick(7)];
        }
        // A click on the chart, the about picture or the close text puts the overlay away. The two
        // links open an address and leave it up, and the remaining labels do nothing.
        const bool closes =
            target == run().HelpChart() || target == run().AboutPicture() || target == run().AboutCloseText();
        const bool link = target == run().AboutProgramLink() || target == run().AboutMakerLink();
        e.action = QStringLiteral("click %1.%2").arg(overlay->objectName(), target->objectName());
        if (closes) {
            e.phases = std::set<Phase>{beneath};
        } else {
            e.unchanged = true;
            const qsizetype opened = m_opened.size();
            // Also built when the target is no link; the check looks at it only when link is true.
            const QUrl expected(
                (target == run().AboutProgramLink() ? homepages::ProgramAddress : homepages::MakerAddress) +
                QLatin1Char('/'));
            e.check = [this, opened, link, expected] {
                if (m_opened.size() != opened + (link ? 1 : 0))
                    return QStringLiteral("a click opened %1 home pages").arg(m_opened.size() - opened);
                if (link && m_opened.last() != expected)
                    return QStringLiteral("the link opened %1").arg(m_opened.last().toString());
                return QString();
            };
        }
        click(target);
        return e;
    }
    if (roll < 75) {
        // The locked window beneath takes no clicks and no keys.
        QList<QWidget*> controls;
        // Takes only visible children with a name, as the log has to name the target, and leaves
        // out ClientArea.
        for (QWidget* w : locked->findChildren<QWidget*>()) {
            if (w->isVisible() && !w->objectName().isEmpty() &&
                w->objectName() != QLatin1String("ClientArea"))
                controls << w;
        }
        // Input to the locked window must not even move the focus away from the overlay, hence the
        // strict form of the rule.
        e.unchanged = true;
        e.focusKept = true;
        if (chance(30)) {
            e.action = QStringLiteral("press Enter on the locked %1").arg(locked->objectName());
            keyboard::PressIn(locked, chance(50) ? Qt::Key_Return : Qt::Key_Space);
            return e;
        }
        QWidget* target = controls.at(pick(static_cast<int>(controls.size())));
        e.action = QStringLiteral("click the locked %1.%2").arg(locked->objectName(), target->objectName());
        // An overlay left where less than a quarter of it, across or down, is on the screen (the
        // about window beside an opener at the screen's edge) comes whole onto the screen at the
        // learner's click; nothing else changes.
        QWidget* up = form5()->isVisible() ? static_cast<QWidget*>(form5()) : static_cast<QWidget*>(form3());
        const QRect outer = up->frameGeometry();
        const QRect seen = up->screen()->availableGeometry() & outer;
        // Multiplying by four avoids rounding. Of an overlay 400 wide, 90 visible give 360, which
        // is too little and brings it back; 100 visible give 400, which is enough to leave it
        // where it is.
        if (up->isVisible() && (seen.width() * 4 < outer.width() || seen.height() * 4 < outer.height())) {
            // The overlay moves, so the fingerprints must differ and the rule is replaced by the
            // check below. The phase is still held, as phases stays unset.
            e.unchanged = false;
            e.check = [up] {
                return up->screen()->availableGeometry().contains(up->frameGeometry())
                           ? QString()
                           : QStringLiteral("the %1 out of reach stayed at %2")
                                 .arg(up->objectName(), pointText(up->pos()));
            };
        }
        click(target);
        return e;
    }
    return commonAction(phase);
}

// A button click and a window close must have the same outcome, so both take their expectation
// from expectResultsClosed. Fifty-five rolls in a hundred are common actions, so the window is
// often dragged or typed to before it closes.
Expectation Session::resultsAction()
{
    const int roll = pick(100);
    if (roll < 20) {
        Expectation e = expectResultsClosed(QStringLiteral("click Close on the results"));
        click(run().ResultsClose());
        return e;
    }
    if (roll < 35) {
        Expectation e = expectResultsClosed(QStringLiteral("close the results window"));
        form6()->close();
        return e;
    }
    if (roll < 45) {
        Expectation e;
        e.action = QStringLiteral("click the results picture");
        e.unchanged = true;
        click(chance(50) ? run().ResultsBackground() : run().ResultPercent());
        return e;
    }
    return commonAction(Phase::Results);
}

// Sends one key to the active window, where the desktop would send it, and works out from the
// focus what the key must do. A key with no special meaning may move the focus or a selection, but
// must not change the phase or draw a kana.
Expectation Session::keyAction(Phase phase)
{
    QWidget* window = QApplication::activeWindow();
    Expectation e;
    if (!window) {
        e.action = QStringLiteral("no active window to type to");
        e.unchanged = true;
        return e;
    }
    static const std::array<Qt::Key, 9> specials{Qt::Key_Return,    Qt::Key_Tab,   Qt::Key_Space,
                                                 Qt::Key_Escape,    Qt::Key_Up,    Qt::Key_Down,
                                                 Qt::Key_Backspace, Qt::Key_Enter, Qt::Key_Backtab};
    const bool printable = chance(40);
    // Drawn even when a printable key is used instead, so both kinds of key take this number from
    // the generator.
    Qt::Key k = specials[static_cast<std::size_t>(pick(static_cast<int>(specials.size())))];
    char letter = 0;
    if (printable) {
        static const char keys[] = "akns0123456789xZ";
        // sizeof counts the closing zero of the string, so one is taken off to keep it from being
        // picked.
        letter = keys[pick(static_cast<int>(sizeof keys) - 1)];
    }
    const QWidget* focus = QApplication::focusWidget();
    // The keys that press a focused button. In the answer box Space is ordinary text, which is why
    // only the narrower enter below sends an answer from there.
    const bool presses = !printable && (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space);
    e.action = QStringLiteral("key %1 to %2.%3")
                   .arg(printable ? QString(QLatin1Char(letter)) : QKeySequence(k).toString(),
                        window->objectName(), focus ? focus->objectName() : QStringLiteral("-"));

    e.phases = std::set<Phase>{phase};
    if (phase == Phase::Quiz && window == form2() && form2()->isEnabled()) {
        const bool enter = !printable && (k == Qt::Key_Return || k == Qt::Key_Enter);
        if ((focus == answerBox() && enter) || (focus == checkButton() && presses)) {
            // The call that follows replaces the whole Expectation, so the text for the log is
            // kept aside and put back.
            const QString action = e.action;
            e = expectJudgement(answerBox()->text());
            e.action = action;
        } else if (focus == nextButton() && presses) {
            const QString action = e.action;
            e = expectNext();
            e.action = action;
        }
    } else if (phase == Phase::Results && window == form6() && presses && focus == run().ResultsClose()) {
        const QString action = e.action;
        e = expectResultsClosed(action);
    } else if (phase == Phase::Setup && focus == countBox() && printable &&
               !(letter >= '0' && letter <= '9')) {
        // The custom count box must ignore a typed letter. A digit may change it and gets only the
        // general check below.
        const QString before = countBox()->text();
        e.check = [this, before] {
            return countBox()->text() != before
                       ? QStringLiteral("a letter was typed into the custom count box")
                       : QString();
        };
    }
    // Reached by keys that have been given no check of their own. The number of answers and the
    // history of kana are copied before the key is sent.
    if (!e.check && !e.unchanged) {
        // Whatever the key did, it answered nothing and drew nothing.
        const double asked = state().AskedCount;
        const auto recent = state().RecentIndices;
        if (!e.phases || *e.phases == std::set<Phase>{phase})
            e.check = [this, asked, recent] {
                return state().AskedCount != asked || state().RecentIndices != recent
                           ? QStringLiteral("a key changed the quiz")
                           : QString();
            };
    }
    if (printable)
        keyboard::TypeIn(window, QString(QLatin1Char(letter)));
    else
        keyboard::PressIn(window, k);
    return e;
}

// What a learner can do in any phase: 60 rolls in 100 press a key, 20 bring a window to the front
// and 20 drag one.
Expectation Session::commonAction(Phase phase)
{
    const int roll = pick(100);
    if (roll < 60)
        return keyAction(phase);
    Expectation e;
    e.phases = std::set<Phase>{phase};
    QList<QWidget*> visible;
    for (QWidget* w : windows()) {
        if (w->isVisible())
            visible << w;
    }
    if (roll < 80) {
        // The learner brings another of the program's windows to the front;
        // a disabled window cannot be activated.
        QList<QWidget*> candidates;
        for (QWidget* w : visible) {
            if (w->isEnabled())
                candidates << w;
        }
        QWidget* target = candidates.at(pick(static_cast<int>(candidates.size())));
        e.action = QStringLiteral("activate %1").arg(target->objectName());
        const double asked = state().AskedCount;
        e.check = [this, asked] {
            return state().AskedCount != asked ? QStringLiteral("activating a window changed the quiz")
                                               : QString();
        };
        // Takes effect only when the window system answers, which settle waits for.
        target->activateWindow();
        return e;
    }
    // The learner drags a framed window somewhere else.
    QList<QWidget*> framed;
    // The splash and about windows have no frame to drag. When only the splash window is up
    // nothing is left to move, and a key is pressed instead.
    for (QWidget* w : visible) {
        if (w != form7() && w != form5())
            framed << w;
    }
    if (framed.isEmpty())
        return keyAction(phase);
    QWidget* target = framed.at(pick(static_cast<int>(framed.size())));
    // Across 0 to 699 and down 0 to 499. The places reached here are what the later position rules
    // are tried with, such as the results opening where the quiz window stood.
    const QPoint to(pick(700), pick(500));
    e.action = QStringLiteral("move %1 to %2").arg(target->objectName(), pointText(to));
    e.check = [target, to] {
        return target->pos() != to ? QStringLiteral("the window is at %1").arg(pointText(target->pos()))
                                   : QString();
    };
    target->move(to);
    return e;
}

// Carries out one step and judges it. The state is recorded first, then the action runs, the
// windows settle and the general rules are tested, and last come the phase, the boxes, the
// fingerprint, the draws and the action's own check. The first failure is returned.
QString Session::stepAndCheck(const std::function<Expectation()>& act)
{
    const Phase before = observedPhase();
    // Which of the two is needed is known only from the Expectation, which act returns when the
    // input has already been delivered, so both are taken beforehand.
    const QString printBefore = fingerprint(true);
    const QString printBeforeNoFocus = fingerprint(false);
    const auto recentBefore = state().RecentIndices;
    const QPoint setupBefore = form1()->pos();
    // Without this, boxes from an earlier step would be counted as raised by this one.
    MessageBox::ClearRecorded();

    const Expectation e = act();
    // Logged before anything is judged, so the step that fails is the last line of the report.
    m_log.push_back(QStringLiteral("[%1] %2").arg(phaseName(before), e.action));
    if (m_log.size() > 12)
        m_log.pop_front();

    if (const QString problem = settle(); !problem.isEmpty())
        return problem;

    const Phase after = observedPhase();
    // The place from before the step is used, since the setup window is hidden once the quiz is
    // up. It stays valid until the next quiz is started.
    if (before == Phase::Setup && after == Phase::Quiz)
        m_setupAtStart = setupBefore;
    const std::set<Phase> allowed = e.phases.value_or(std::set<Phase>{before});
    if (!allowed.count(after))
        return QStringLiteral("ended in phase %1 (%2)").arg(phaseName(after), visibleNames());

    const QStringList said = MessageBox::RecordedTexts();
    if (said.contains(QStringLiteral("Strange error occured.")))
        return QStringLiteral("the quiz window reported a failure");
    // A list holding just "*" accepts any boxes; every other list must match exactly.
    if (!(e.messages == QStringList{QStringLiteral("*")}) && said != e.messages)
        return QStringLiteral("boxes asked: [%1], expected [%2]")
            .arg(said.join(QStringLiteral(" / ")), e.messages.join(QStringLiteral(" / ")));
    if (e.unchanged) {
        // Taken with the same choice about the focus as the one it is compared with, otherwise the
        // two strings could never be equal.
        const QString printAfter = fingerprint(e.focusKept);
        const QString& printThen = e.focusKept ? printBefore : printBeforeNoFocus;
        if (printAfter != printThen)
            return QStringLiteral("the step changed something:\n  before %1\n  after  %2")
                .arg(printThen, printAfter);
    }

    // Draws: a draw shifts the history by one; six consecutive draws differ.
    const auto recent = state().RecentIndices;
    int draws = 0;
    if (recent != recentBefore) {
        // The newest kana enters in front and the rest move back by one: 5, 9, 2 becomes 7, 5, 9
        // when 7 is drawn. Two draws in one step would break this pattern.
        for (std::size_t i = 1; i < recent.size(); ++i) {
            if (recent[i] != recentBefore[i - 1])
                return QStringLiteral("the history of recent kana changed by more than one draw");
        }
        draws = 1;
        const int kana = recent[0];
        if (state().CurrentIndex != kana)
            return QStringLiteral("CurrentIndex %1 is not the kana just drawn %2")
                .arg(state().CurrentIndex)
                .arg(kana);
        const std::string& script = state().ScriptChoice;
        // "1" allows the hiragana, "2" the katakana and any other choice both. With mistaken kana
        // first the range is not enforced below, as a kana may then come from outside the chosen
        // script.
        const bool inRange = script == "1"   ? kana >= sorami::HiraganaFirst && kana <= sorami::HiraganaLast
                             : script == "2" ? kana >= sorami::KatakanaFirst && kana <= sorami::KatakanaLast
                                             : kana >= sorami::KatakanaFirst && kana <= sorami::HiraganaLast;
        if (!inRange && !state().MistakenFirst)
            return QStringLiteral("kana %1 drawn for script choice %2")
                .arg(kana)
                .arg(QString::fromStdString(script));
        m_draws.push_back(kana);
        if (m_draws.size() > 6)
            m_draws.pop_front();
        // A set drops duplicates, so a smaller size means that a kana came back. Drawing 4, 8, 15,
        // 4 leaves three distinct values out of four.
        const std::set<int> distinct(m_draws.begin(), m_draws.end());
        if (distinct.size() != m_draws.size()) {
            QStringList last;
            for (int d : m_draws)
                last << QString::number(d);
            return QStringLiteral("a kana came back within six draws: %1").arg(last.join(QLatin1Char(' ')));
        }
    }
    // The default of 0 makes an unexpected draw an error. A negative number would switch the
    // comparison off.
    if (e.draws >= 0 && draws != e.draws)
        return QStringLiteral("%1 questions drawn, expected %2").arg(draws).arg(e.draws);

    if (e.check) {
        if (const QString problem = e.check(); !problem.isEmpty())
            return problem;
    }
    // Done after every step that passed with the help window up, so a place it has been dragged to
    // counts as well.
    if (form3()->isVisible())
        m_helpPlace = form3()->pos();
    return {};
}

// Runs the real event loop and expects it to end by itself with exit code 0. The program is over
// after a success, so Run takes no further step.
QString Session::endProgram(Phase phase)
{
    // Only these phases show a window whose closing ends the program; in the others there is
    // nothing to test.
    if (phase != Phase::Splash && phase != Phase::Setup && phase != Phase::Quiz)
        return {};
    QWidget* closing = phase == Phase::Splash  ? static_cast<QWidget*>(form7())
                       : phase == Phase::Setup ? static_cast<QWidget*>(form1())
                                               : static_cast<QWidget*>(form2());
    QAction* quit = nullptr;
    // Stays null on the splash window, which is only ever closed through its frame here.
    if (phase != Phase::Splash && chance(50))
        quit = run().QuitItem(closing);
    const QString what = quit ? QStringLiteral("File, Quit answered Yes on %1").arg(closing->objectName())
                              : QStringLiteral("close %1 through its frame").arg(closing->objectName());
    m_log.push_back(QStringLiteral("[%1] %2").arg(phaseName(phase), what));
    MessageBox::ClearRecorded();

    // The program ends when its event loop returns; give it a bounded time.
    QTimer guard;
    // If the program does not end within three seconds, exit code 99 gets the loop to return, and
    // the test fails instead of hanging.
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(3000);
    // Queued so that it runs once exec has started. Closing the window before that would ask the
    // loop to quit when there is none yet, and the request would be lost.
    QTimer::singleShot(0, form7(), [quit, closing] {
        if (quit) {
            MessageBox::SetNextAnswer(true);
            quit->trigger();
        } else {
            closing->close();
        }
    });
    const int code = QCoreApplication::exec();
    guard.stop();
    if (code != 0)
        return QStringLiteral("%1 did not end the program (exit code %2)").arg(what).arg(code);
    // Quit from the menu asks exactly once; closing through the frame must end the program without
    // asking.
    const QStringList expected = quit ? QStringList{QuitQuestion} : QStringList{};
    if (MessageBox::RecordedTexts() != expected)
        return QStringLiteral("%1 asked [%2]")
            .arg(what, MessageBox::RecordedTexts().join(QStringLiteral(" / ")));
    return {};
}

// Starts the program, repeats steps until one fails, the program is ended or the number of steps
// is reached, and then takes the program down again. The phase is observed anew before each step,
// so no action relies on what the last one was meant to do.
QString Session::Run()
{
    // The kana come from the same seed as the learner's actions: a seed replays the whole run.
    m_program = std::make_unique<StartedProgram>(std::make_unique<sorami::SeededRandomSource>(m_seed));
    // Catches the home pages instead of opening a browser, and reports success to the program. The
    // function holds this Session's pointer, so it is taken out again below before the Session can
    // go away.
    homepages::SetOpener([this](const QUrl& url) {
        m_opened << url;
        return true;
    });

    QString problem;
    if (!QTest::qWaitForWindowActive(form7()))
        problem = QStringLiteral("the splash window never became active");
    int step = 0;
    for (; problem.isEmpty() && step < m_steps; ++step) {
        const Phase phase = observedPhase();
        ++visits()[phase];
        // Now and then the learner ends the program; the sequence ends with it.
        if ((step == m_steps - 1 && chance(60)) || chance(1)) {
            // In an overlay or on the results there is no way to end the program, so the sequence
            // goes on with an ordinary step.
            if (phase == Phase::Splash || phase == Phase::Setup || phase == Phase::Quiz) {
                problem = endProgram(phase);
                break;
            }
        }
        problem = stepAndCheck([this, phase]() -> Expectation {
            switch (phase) {
            case Phase::Splash: return splashAction();
            case Phase::Setup: return setupAction();
            case Phase::Quiz: return quizAction();
            case Phase::OverlayOnSetup:
            case Phase::OverlayOnQuiz: return overlayAction(phase);
            case Phase::Results: return resultsAction();
            // Leads to a step that does nothing; settle then reports the windows that fit no
            // phase.
            case Phase::None: break;
            }
            Expectation none;
            none.action = QStringLiteral("nothing");
            return none;
        });
    }
    homepages::SetOpener({});
    if (!problem.isEmpty()) {
        QStringList lines;
        lines << QStringLiteral("step %1: %2").arg(step + 1).arg(problem) << QStringLiteral("last steps:");
        for (const QString& line : m_log)
            lines << QStringLiteral("  ") + line;
        problem = lines.join(QLatin1Char('\n'));
    }
    // Destroyed here so that the next seed starts with a program of its own.
    m_program.reset();
    return problem;
}

// Bytes the heap has handed out and not been given back, over every arena.
double heapInUse()
{
    // uordblks covers blocks in use inside the arenas, and hblkhd the large blocks mapped on their
    // own, which the first figure leaves out. The call belongs to glibc.
    const struct mallinfo2 heap = mallinfo2();
    return static_cast<double>(heap.uordblks + heap.hblkhd);
}

// An unset variable, a text that is no number, zero and negative values all give the fallback, so
// the callers always get at least 1 when their fallback is positive.
int envNumber(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

} // namespace

// Runs one Session per data row and, apart from that, measures what repeated confirmation boxes
// leave on the heap. The rows share nothing but the tally of phases.
class SoakWindows final : public QObject {
    Q_OBJECT

private slots:
    void soak_data();
    void soak();
    void confirmationsLeaveNothingBehind();
    void cleanupTestCase();
};

void SoakWindows::soak_data()
{
    QTest::addColumn<quint32>("seed");
    bool replay = false;
    // replay is true only if the variable holds an integer. Zero counts as a seed here, unlike in
    // envNumber, and then this single row replaces the whole list.
    const int one = qEnvironmentVariableIntValue("SOAK_SEED", &replay);
    if (replay) {
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(one))) << static_cast<quint32>(one);
        return;
    }
    const int seeds = envNumber("SOAK_SEEDS", 80);
    for (int seed = 1; seed <= seeds; ++seed)
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << static_cast<quint32>(seed);
}

void SoakWindows::soak()
{
    QFETCH(quint32, seed);
    // The number of steps matters for a replay: one that fails at step 120 is not reached with
    // SOAK_STEPS=100, and the last step has its own chance of ending the program.
    Session session(seed, envNumber("SOAK_STEPS", 150));
    const QString problem = session.Run();
    if (!problem.isEmpty())
        QFAIL(qPrintable(QStringLiteral("seed %1 (replay with SOAK_SEED=%1)\n%2").arg(seed).arg(problem)));
}

// A learner may ask to quit and answer No for as long as the program runs: each box is drawn
// afresh, and what Qt keeps of one (its pictures in the pixmap cache) must serve the next.
void SoakWindows::confirmationsLeaveNothingBehind()
{
    // The program's look, as the start-up sets it: the style and the application palette
    // under which every widget has a palette of its own.
    look::InstallProgramStyle();
    look::UseLightPalette();
    QWidget owner;
    owner.resize(400, 300);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));

    // Builds, shows, paints and answers one box, and destroys it on return through the unique_ptr.
    // True means the box was exposed, went away on No and did not count as a Yes.
    const auto answerNo = [&owner] {
        const std::unique_ptr<QMessageBox> box = MessageBox::BuildConfirmation(&owner, QuitQuestion);
        box->show();
        if (!QTest::qWaitForWindowExposed(box.get()))
            return false;
        // Paints at once instead of waiting for a paint event, so each box really uses the font
        // and pictures whose memory is being measured.
        box->repaint();
        box->button(QMessageBox::No)->click();
        return box->isHidden() && !MessageBox::AnsweredYes(*box);
    };
    // The first boxes fill what every box shares (fonts, the style's first pictures).
    for (int box = 0; box < 20; ++box)
        QVERIFY(answerNo());
    const int boxes = envNumber("SOAK_BOXES", 500);
    // Measured after the first twenty boxes, so what is allocated once and then kept does not
    // count against the boxes that follow.
    const double before = heapInUse();
    for (int box = 0; box < boxes; ++box)
        QVERIFY(answerNo());
    const double added = heapInUse() - before;
    qInfo("%d quit confirmations answered No added %.1f kB to the heap (%.2f kB a box)", boxes, added / 1024,
          added / 1024 / boxes);
    // The limit grows with the number of boxes: one mebibyte for 500, about 2 kB each, and half of
    // that for 250. The product is worked out in double from the left, so a small number of boxes
    // is not rounded down to zero.
    QVERIFY2(added < 1024.0 * 1024.0 * boxes / 500, qPrintable(QStringLiteral("%1 kB").arg(added / 1024)));
}

// Runs after the last test function, when every seed has added its steps. A phase missing from the
// line was never the start of a step.
void SoakWindows::cleanupTestCase()
{
    QStringList tally;
    for (const auto& [phase, count] : visits())
        tally << QStringLiteral("%1: %2").arg(phaseName(phase)).arg(count);
    qInfo("steps begun per phase: %s", qPrintable(tally.join(QStringLiteral(", "))));
}

SORAMI_TEST_MAIN(SoakWindows)

#include "tst_soak.moc"
