// The driver the tests reach the program's windows and controls through.
#pragma once

// The controls the driver hands out, complete for its users.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <source_location>
#include <stdexcept>

class Program;
class TForm1;
class TForm2;
class TForm3;
class TForm5;
class TForm6;
class TForm7;
class WindowProtocol;

namespace sorami {
struct QuizState;
}

// Thrown when a window lacks a control the caller asked for; what() names the
// control and the window. Inside a Qt Test function the failure has already
// been recorded against that function when this is thrown.
class MissingControl final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace testsupport {

using Where = std::source_location;

// The one way a control the caller asked for is reported missing or out of
// the learner's reach: a failure of the running Qt Test function (when there
// is one), at the caller's line, then MissingControl.
[[noreturn]] void Fail(const QString& message, const Where& at);
[[noreturn]] void FailMissing(const QWidget* window, const char* type, const QString& name, const char* role,
                              const Where& at);

template <typename T> T* Find(const QWidget* window, const QString& name, const char* role, const Where& at)
{
    T* found = window->findChild<T*>(name);
    if (found == nullptr)
        FailMissing(window, T::staticMetaObject.className(), name, role, at);
    return found;
}

} // namespace testsupport

// A control of a window by its object name, for tables of controls; fails as
// FailMissing does when there is none (or none of type T).
template <typename T>
T* Control(const QWidget* window, const QString& name, testsupport::Where at = testsupport::Where::current())
{
    return testsupport::Find<T>(window, name, nullptr, at);
}

// The running program as the tests, the soak, the whole-session program and
// the benchmark drive it: its windows, their controls by the part they play,
// and the learner's usual steps. The object names behind the accessors are
// written once, in ProgramDriver.cpp; tests that check the names themselves
// keep them as expected values.
class ProgramDriver {
public:
    using Where = testsupport::Where;

    explicit ProgramDriver(Program& program) : m_program(&program) {}

    sorami::QuizState& State() const;
    WindowProtocol& Protocol() const;
    TForm7* Form7() const;
    TForm1* Form1() const;
    TForm2* Form2() const;
    TForm3* Form3() const;
    TForm5* Form5() const;
    TForm6* Form6() const;
    // The six windows in the order they are created, as widgets.
    QList<QWidget*> All() const;
    // A window by its object name, "Form1" to "Form7"; null for any other name.
    QWidget* Window(const QString& name) const;
    // The windows that are visible now, by object name, in creation order.
    QString VisibleWindows() const;

    // ---- splash ----
    QLabel* SplashPicture(Where at = Where::current()) const;
    QLabel* SplashCredit(Where at = Where::current()) const;
    QLabel* SplashLink(Where at = Where::current()) const;
    QTimer* SplashTimer(Where at = Where::current()) const;
    QTimer* HandOverFallback(Where at = Where::current()) const;

    // ---- setup ----
    QLabel* SetupBackground(Where at = Where::current()) const;
    QLabel* StartPlaque(Where at = Where::current()) const;
    QLineEdit* NameBox(Where at = Where::current()) const;
    QLineEdit* CountBox(Where at = Where::current()) const;
    // 1..6 the preset lengths, 7 Custom.
    QRadioButton* LengthButton(int button, Where at = Where::current()) const;
    QCheckBox* HiraganaBox(Where at = Where::current()) const;
    QCheckBox* KatakanaBox(Where at = Where::current()) const;
    QCheckBox* HintBox(Where at = Where::current()) const;
    QCheckBox* MistakenFirstBox(Where at = Where::current()) const;

    // ---- quiz ----
    QLabel* KanaPicture(Where at = Where::current()) const;
    QLabel* QuizBackground(Where at = Where::current()) const;
    QLabel* CorrectVerdict(Where at = Where::current()) const;
    QLabel* MistakeVerdict(Where at = Where::current()) const;
    QLabel* HiraganaBadge(Where at = Where::current()) const;
    QLabel* KatakanaBadge(Where at = Where::current()) const;
    QLabel* AnswerLabel(Where at = Where::current()) const;
    QLabel* ProgressLabel(Where at = Where::current()) const;
    QLineEdit* AnswerBox(Where at = Where::current()) const;
    QPushButton* CheckButton(Where at = Where::current()) const;
    QPushButton* NextButton(Where at = Where::current()) const;

    // ---- help and about ----
    QLabel* HelpChart(Where at = Where::current()) const;
    QLabel* AboutPicture(Where at = Where::current()) const;
    QLabel* AboutTopLine(Where at = Where::current()) const;
    QLabel* AboutProgramCaption(Where at = Where::current()) const;
    QLabel* AboutMakerCaption(Where at = Where::current()) const;
    QLabel* AboutCloseText(Where at = Where::current()) const;
    QLabel* AboutProgramLink(Where at = Where::current()) const;
    QLabel* AboutMakerLink(Where at = Where::current()) const;

    // ---- results ----
    QLabel* ResultsBackground(Where at = Where::current()) const;
    QLabel* ResultName(Where at = Where::current()) const;
    QLabel* ResultCount(Where at = Where::current()) const;
    QLabel* ResultCorrect(Where at = Where::current()) const;
    QLabel* ResultWrong(Where at = Where::current()) const;
    QLabel* ResultPercent(Where at = Where::current()) const;
    QPushButton* ResultsClose(Where at = Where::current()) const;

    // ---- menu items: File -> Quit and Help -> About... of the setup and the
    // quiz window, Help -> Help... of either, the quiz window's Main Menu ----
    QAction* QuitItem(const QWidget* window, Where at = Where::current()) const;
    QAction* AboutItem(const QWidget* window, Where at = Where::current()) const;
    QAction* HelpItem(const QWidget* window, Where at = Where::current()) const;
    QAction* MainMenuItem(Where at = Where::current()) const;

    // ---- the learner's hands ----
    // Picks an item of `window`'s menu bar, found by its text ("About...") or
    // its object name ("About1"): the item's action is triggered. Fails naming
    // the item when the menu bar has none, or when the learner could not pick
    // it: the item or a menu above it disabled or hidden, or the window locked.
    static void ChooseMenuItem(QWidget* window, const QString& item, Where at = Where::current());
    // A left click with real mouse events in the middle of the control of
    // `window` named `name`; fails naming it when the window has none.
    static void ClickControl(QWidget* window, const QString& name, Where at = Where::current());
    // A click on the quiz window's NEXT button.
    void ClickNext(Where at = Where::current()) const;
    // The splash timer runs out, without the five seconds' wait: its timeout
    // arrives as the timer itself sends it.
    void SplashTimeout(Where at = Where::current()) const;
    // Types the answer to the kana on screen, or a wrong one, into the answer
    // box and presses Enter there.
    void AnswerByKeys(bool right, Where at = Where::current()) const;

    // ---- the learner's steps ----
    // The splash window becomes active and hands over: the setup window is up
    // and active, the splash gone.
    bool ReachSetup();
    // Help... ("help") or About... ("about") chosen from the menu of the setup
    // ("setup") or the quiz ("quiz") window; the help or about window once it
    // is active, null where it never becomes active.
    QWidget* OpenOverlay(const QString& which, const QString& from) const;
    // Chooses a length (1..7, 7 is Custom) and the scripts by mouse, as the
    // learner does, then clicks the start plaque.
    void ChooseLength(int button);
    void TickScripts(bool hiragana, bool katakana);
    // Clicks a check box's indicator until it shows `on`.
    void Tick(QCheckBox* box, bool on);
    void ClickStart();
    // A preset or custom quiz of hiragana: the quiz window is up and active.
    bool StartQuiz(int button, const QString& customCount = QString());
    // A quiz of `length` questions for `name`, started from the setup window:
    // one of the preset lengths, or any other as a custom length. The setup
    // window has handed over.
    bool StartNamedQuiz(const QString& name, int length);
    // The learner's answers are counted, the last one typed into the answer
    // box (unless a verdict is up already), and a click on NEXT after it opens
    // the results window.
    bool FinishQuiz(int correct, int wrong);
    // A click in the middle of `control` delivered to its window, as a desktop
    // delivers it: the window comes to the front first (a disabled one cannot),
    // and the click lands on whatever is at that point of the window.
    static void ClickThroughWindow(QWidget* control);

private:
    Program* m_program;
};
