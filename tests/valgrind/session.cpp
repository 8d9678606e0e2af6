// A whole learner session, start to quit, through the program's own windows
// and controls: splash, setup, a full quiz, results, help, about, and File ->
// Quit answered Yes. Built like main(): the program is started, the
// application's event loop runs, and the quit must end that loop.
//
// Meant to run under a memory checker (valgrind memcheck, or an
// AddressSanitizer build), so every wait is generous: an instrumented run is
// many times slower than a plain one. Exit status 0 only when every step
// reached the state it expects and the event loop ended with status 0.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <string>

#include "engine/KanaCatalogue.h"
#include "engine/QuizState.h"
#include "tests/support/ProgramDriver.h"
#include "ui/Startup.h"
#include "ui/common/MessageBox.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"
#include "ui/windows/Unit3.h"
#include "ui/windows/Unit5.h"
#include "ui/windows/Unit6.h"
#include "ui/windows/Unit7.h"

namespace {

constexpr int WaitMs = 60000;
constexpr int QuizLength = 10; // "Easy [10]", the first length button
const QString PlayerName = QStringLiteral("Memcheck");

class Session final {
public:
    explicit Session(Program& program) : m_run(program) {}

    // Plays the session; true when every step held. The last step asks the
    // program to quit, which ends the application's event loop once this
    // returns.
    bool Run()
    {
        // No box may stop the session: every box is recorded instead of shown,
        // and the only one a good session meets is the question before quitting.
        MessageBox::Recording recording;
        return Splash() && Setup() && Quiz() && Results() && Help() && About() && Quit();
    }

private:
    sorami::QuizState& State() { return m_run.State(); }

    static bool Fail(const char* step, const char* what)
    {
        std::fprintf(stderr, "session: FAILED at %s: %s\n", step, what);
        return false;
    }
    static void Step(const char* step)
    {
        std::printf("session: %s\n", step);
        std::fflush(stdout);
    }

    // A left click in the middle, where a user would click.
    static void Click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }

    static bool Active(QWidget* window) { return QTest::qWaitForWindowActive(window, WaitMs); }
    static bool Hidden(QWidget* window)
    {
        return QTest::qWaitFor([window] { return window->isHidden(); }, WaitMs);
    }

    bool Splash()
    {
        Step("splash");
        if (!Active(m_run.Form7()))
            return Fail("splash", "the splash window did not become active");
        // The splash hands over by its own timer.
        if (!QTest::qWaitFor([this] { return m_run.Form7()->isHidden(); }, WaitMs))
            return Fail("splash", "the splash window did not hand over");
        if (!Active(m_run.Form1()))
            return Fail("splash", "the setup window did not become active after the splash");
        return true;
    }

    bool Setup()
    {
        Step("setup");
        TForm1* form1 = m_run.Form1();
        QLineEdit* name = m_run.NameBox();
        Click(name); // a click empties the name box
        QTest::keyClicks(name, PlayerName);
        if (name->text() != PlayerName)
            return Fail("setup", "the typed name is not in the name box");
        m_run.ChooseLength(1);
        m_run.TickScripts(true, false);
        if (!m_run.LengthButton(1)->isChecked() || !m_run.HiraganaBox()->isChecked())
            return Fail("setup", "the length or the script was not chosen");

        m_run.ClickStart();
        if (!Active(m_run.Form2()) || !form1->isHidden())
            return Fail("setup", "the quiz window did not take over from the setup window");
        return true;
    }

    bool Quiz()
    {
        Step("quiz");
        QLineEdit* answer = m_run.AnswerBox();
        QPushButton* check = m_run.CheckButton();
        QPushButton* next = m_run.NextButton();

        for (int question = 0; question < QuizLength; ++question) {
            const int index = State().CurrentIndex;
            if (index < sorami::HiraganaFirst || index > sorami::HiraganaLast)
                return Fail("quiz", "the question on screen is no hiragana");
            // Every third answer is wrong, so both verdicts are shown.
            const bool right = question % 3 != 2;
            const QString typed =
                right ? QString::fromStdString(sorami::AnswerText(index)).toLower() : QStringLiteral("qq");
            if (!answer->isEnabled())
                return Fail("quiz", "the answer box is not open for the next question");
            QTest::keyClicks(answer, typed);
            if (right)
                QTest::keyClick(answer, Qt::Key_Return);
            else
                Click(check);
            if (answer->isEnabled() || !next->isEnabled())
                return Fail("quiz", "the answer was not checked");
            Click(next);
        }
        if (!Active(m_run.Form6()))
            return Fail("quiz", "the results window did not come up after the last question");
        return true;
    }

    bool Results()
    {
        Step("results");
        TForm6* form6 = m_run.Form6();
        const int wrong = QuizLength / 3;
        const struct {
            QLabel* label;
            QString text;
        } figures[] = {
            {m_run.ResultName(), PlayerName},
            {m_run.ResultCount(), QString::number(QuizLength)},
            {m_run.ResultCorrect(), QString::number(QuizLength - wrong)},
            {m_run.ResultWrong(), QString::number(wrong)},
            {m_run.ResultPercent(), QStringLiteral("70%")},
        };
        for (const auto& figure : figures) {
            if (figure.label->text() != figure.text)
                return Fail("results", "a figure of the results window is wrong");
        }
        Click(m_run.ResultsClose());
        if (!Hidden(form6) || !Active(m_run.Form1()))
            return Fail("results", "closing the results did not lead back to the setup window");
        return true;
    }

    // Opens an overlay window through a Help menu item of the setup window
    // and closes it again by clicking its picture.
    bool Overlay(const char* step, QAction* item, QWidget* overlay, QWidget* picture)
    {
        Step(step);
        TForm1* form1 = m_run.Form1();
        item->trigger();
        if (!Active(overlay))
            return Fail(step, "the window did not come up active");
        if (!QTest::qWaitFor([form1] { return !form1->isEnabled(); }, WaitMs))
            return Fail(step, "the setup window is not locked while the window is up");
        Click(picture);
        if (!Hidden(overlay) || !form1->isEnabled() || !Active(form1))
            return Fail(step, "closing the window did not give the setup window back");
        return true;
    }

    bool Help() { return Overlay("help", m_run.HelpItem(m_run.Form1()), m_run.Form3(), m_run.HelpChart()); }
    bool About()
    {
        return Overlay("about", m_run.AboutItem(m_run.Form1()), m_run.Form5(), m_run.AboutPicture());
    }

    bool Quit()
    {
        Step("quit");
        QAction* quit = m_run.QuitItem(m_run.Form1());
        if (!MessageBox::RecordedTexts().isEmpty())
            return Fail("quit", "a message box came up during the session");
        MessageBox::SetNextAnswer(true);
        quit->trigger();
        if (MessageBox::RecordedTexts() != QStringList{QStringLiteral("Do you really want to Quit?")})
            return Fail("quit", "the program did not ask before quitting");
        return true;
    }

    ProgramDriver m_run;
};

} // namespace

int main(int argc, char* argv[])
{
    // No display of its own unless the run names one.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    Program program;
    QApplication app(argc, argv);
    bool played = false;
    // The session begins once every window has been built, from the event loop proper.
    program.Start(app, [&] {
        QTimer::singleShot(0, &app, [&] {
            try {
                played = Session(program).Run();
            } catch (const MissingControl& missing) {
                std::fprintf(stderr, "session: FAILED: %s\n", missing.what());
            }
            if (!played) {
                QCoreApplication::exit(1);
                return;
            }
            // The quit has been asked for; the loop must end of itself. Should it
            // not, the session fails rather than hangs.
            QTimer::singleShot(WaitMs, &app, [] { QCoreApplication::exit(2); });
        });
    });
    const int code = QApplication::exec();
    program.Finish();

    if (played && code == 0) {
        std::printf("session: ended through File -> Quit\n");
        return 0;
    }
    if (played)
        std::fprintf(stderr,
                     "session: FAILED: the program did not end after File -> Quit was answered Yes\n");
    return 1;
}
