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

#include "KanaCatalogue.h"
#include "MessageBox.h"
#include "QuizState.h"
#include "Startup.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit5.h"
#include "Unit6.h"
#include "Unit7.h"

namespace {

constexpr int WaitMs = 60000;
constexpr int QuizLength = 10; // "Easy [10]", the first length button
const QString PlayerName = QStringLiteral("Memcheck");

class Session final {
public:
    explicit Session(Program& program) : m_program(program) {}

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
    WindowSet& Windows() { return m_program.Windows(); }
    sorami::QuizState& State() { return m_program.State(); }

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

    template <typename T> static T* Child(QWidget* window, const char* name)
    {
        return window->findChild<T*>(QString::fromLatin1(name));
    }

    // A left click where a user would click: the middle, or for a check or
    // radio button its indicator.
    static void Click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }
    static void ClickIndicator(QWidget* widget)
    {
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(6, widget->height() / 2));
    }

    static bool Active(QWidget* window) { return QTest::qWaitForWindowActive(window, WaitMs); }
    static bool Hidden(QWidget* window)
    {
        return QTest::qWaitFor([window] { return window->isHidden(); }, WaitMs);
    }

    bool Splash()
    {
        Step("splash");
        if (!Active(Windows().Form7))
            return Fail("splash", "the splash window did not become active");
        // The splash hands over by its own timer.
        if (!QTest::qWaitFor([this] { return Windows().Form7->isHidden(); }, WaitMs))
            return Fail("splash", "the splash window did not hand over");
        if (!Active(Windows().Form1))
            return Fail("splash", "the setup window did not become active after the splash");
        return true;
    }

    bool Setup()
    {
        Step("setup");
        TForm1* form1 = Windows().Form1;
        auto* name = Child<QLineEdit>(form1, "Edit2");
        auto* easy = Child<QRadioButton>(form1, "RadioButton1");
        auto* hiragana = Child<QCheckBox>(form1, "CheckBox3");
        auto* start = Child<QLabel>(form1, "Image2");
        if (!name || !easy || !hiragana || !start)
            return Fail("setup", "a control of the setup window is missing");

        Click(name); // a click empties the name box
        QTest::keyClicks(name, PlayerName);
        if (name->text() != PlayerName)
            return Fail("setup", "the typed name is not in the name box");
        ClickIndicator(easy);
        ClickIndicator(hiragana);
        if (!easy->isChecked() || !hiragana->isChecked())
            return Fail("setup", "the length or the script was not chosen");

        Click(start);
        if (!Active(Windows().Form2) || !form1->isHidden())
            return Fail("setup", "the quiz window did not take over from the setup window");
        return true;
    }

    bool Quiz()
    {
        Step("quiz");
        TForm2* form2 = Windows().Form2;
        auto* answer = Child<QLineEdit>(form2, "Edit1");
        auto* check = Child<QPushButton>(form2, "Button1");
        auto* next = Child<QPushButton>(form2, "Button2");
        if (!answer || !check || !next)
            return Fail("quiz", "a control of the quiz window is missing");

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
        if (!Active(Windows().Form6))
            return Fail("quiz", "the results window did not come up after the last question");
        return true;
    }

    bool Results()
    {
        Step("results");
        TForm6* form6 = Windows().Form6;
        const int wrong = QuizLength / 3;
        const struct {
            const char* label;
            QString text;
        } figures[] = {
            {"Label1", PlayerName},
            {"Label2", QString::number(QuizLength)},
            {"Label3", QString::number(QuizLength - wrong)},
            {"Label4", QString::number(wrong)},
            {"Label5", QStringLiteral("70%")},
        };
        for (const auto& figure : figures) {
            auto* label = Child<QLabel>(form6, figure.label);
            if (!label || label->text() != figure.text)
                return Fail("results", "a figure of the results window is wrong");
        }
        auto* close = Child<QPushButton>(form6, "Button1");
        if (!close)
            return Fail("results", "the close button is missing");
        Click(close);
        if (!Hidden(form6) || !Active(Windows().Form1))
            return Fail("results", "closing the results did not lead back to the setup window");
        return true;
    }

    // Opens an overlay window through a Help menu item of the setup window
    // and closes it again by clicking its picture.
    bool Overlay(const char* step, const char* item, QWidget* overlay)
    {
        Step(step);
        TForm1* form1 = Windows().Form1;
        auto* action = form1->findChild<QAction*>(QString::fromLatin1(item));
        if (!action)
            return Fail(step, "the menu item is missing");
        action->trigger();
        if (!Active(overlay))
            return Fail(step, "the window did not come up active");
        if (!QTest::qWaitFor([form1] { return !form1->isEnabled(); }, WaitMs))
            return Fail(step, "the setup window is not locked while the window is up");
        auto* picture = Child<QLabel>(overlay, "Image1");
        if (!picture)
            return Fail(step, "the window's picture is missing");
        Click(picture);
        if (!Hidden(overlay) || !form1->isEnabled() || !Active(form1))
            return Fail(step, "closing the window did not give the setup window back");
        return true;
    }

    bool Help() { return Overlay("help", "Hiraganahelp1", Windows().Form3); }
    bool About() { return Overlay("about", "About1", Windows().Form5); }

    bool Quit()
    {
        Step("quit");
        auto* quit = Windows().Form1->findChild<QAction*>(QStringLiteral("Quit1"));
        if (!quit)
            return Fail("quit", "File -> Quit is missing");
        if (!MessageBox::recordedTexts().isEmpty())
            return Fail("quit", "a message box came up during the session");
        MessageBox::setNextAnswer(true);
        quit->trigger();
        if (MessageBox::recordedTexts() != QStringList{QStringLiteral("Do you really want to Quit?")})
            return Fail("quit", "the program did not ask before quitting");
        return true;
    }

    Program& m_program;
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
            played = Session(program).Run();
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
