/*
 * Starts the real program inside a test and drives it as a learner would, with mouse clicks and
 * the splash timer's handler. Constructing StartedProgram starts recording message boxes, starts
 * the program and waits for its windows; destruction undoes this in reverse. The steps build on
 * each other: ReachSetup has to succeed before StartQuiz can click anything in the setup window.
 * EndsTheProgram stands apart and turns the exit code of an event loop into a yes or no.
 */
#include "tst_startup_support.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "MessageBox.h"
#include "QuizState.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit5.h"
#include "Unit6.h"
#include "Unit7.h"

namespace {

// The window tests run without a display unless the run names a platform.
// Set before main creates the application object.
const bool s_platformChosen = [] {
    // A platform named by the run wins; the default only fills the gap.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}();

} // namespace

StartedProgram::StartedProgram()
{
    // Recording comes first, so that a message box raised during start-up is caught too.
    MessageBox::startRecording();
    m_program.Start(*qApp);
    // The windows after the splash window are built once it is on screen.
    if (!QTest::qWaitFor([this] { return m_program.Started(); }, 5000))
        qFatal("the program did not build its windows");
}

StartedProgram::~StartedProgram()
{
    // The program finishes while recording is still on, so a box raised on the way out is not
    // shown.
    m_program.Finish();
    MessageBox::stopRecording();
}

TForm1* StartedProgram::Form1() const { return const_cast<Program&>(m_program).Windows().Form1; }
TForm2* StartedProgram::Form2() const { return const_cast<Program&>(m_program).Windows().Form2; }
TForm3* StartedProgram::Form3() const { return const_cast<Program&>(m_program).Windows().Form3; }
TForm5* StartedProgram::Form5() const { return const_cast<Program&>(m_program).Windows().Form5; }
TForm6* StartedProgram::Form6() const { return const_cast<Program&>(m_program).Windows().Form6; }
TForm7* StartedProgram::Form7() const { return const_cast<Program&>(m_program).Windows().Form7; }

QWidget* StartedProgram::Window(const QString& name) const
{
    for (QWidget* window :
         std::initializer_list<QWidget*>{Form1(), Form2(), Form3(), Form5(), Form6(), Form7()}) {
        if (window->objectName() == name)
            return window;
    }
    return nullptr;
}

bool StartedProgram::ReachSetup()
{
    if (!QTest::qWaitForWindowActive(Form7()))
        return false;
    // Calls the timer's handler directly, which spares the test the splash window's waiting time.
    Form7()->Timer1Timer();
    return QTest::qWaitForWindowActive(Form1());
}

void StartedProgram::ChooseLength(int button)
{
    auto* radio =
        Control<QRadioButton>(Form1(), QStringLiteral("RadioButton%1").arg(button).toLatin1().constData());
    // Clicks 6 pixels from the left at half height, where the button's indicator is, since the
    // widget may be wider than its text.
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
}

void StartedProgram::TickScripts(bool hiragana, bool katakana)
{
    auto* box3 = Control<QCheckBox>(Form1(), "CheckBox3");
    auto* box4 = Control<QCheckBox>(Form1(), "CheckBox4");
    // A click toggles, so a box is clicked only when it differs from the wish.
    if (box3->isChecked() != hiragana)
        QTest::mouseClick(box3, Qt::LeftButton, {}, QPoint(6, box3->height() / 2));
    if (box4->isChecked() != katakana)
        QTest::mouseClick(box4, Qt::LeftButton, {}, QPoint(6, box4->height() / 2));
}

void StartedProgram::ClickStart()
{
    QTest::mouseClick(Control<QWidget>(Form1(), "Image2"), Qt::LeftButton, {}, QPoint(20, 60));
}

bool StartedProgram::StartQuiz(int button, const QString& customCount)
{
    TickScripts(true, false);
    ChooseLength(button);
    // Only button 7, Custom, reads the count; for 1 to 6 customCount is ignored.
    if (button == 7)
        Control<QLineEdit>(Form1(), "Edit1")->setText(customCount);
    ClickStart();
    // A refused start leaves the quiz window hidden, and the visibility test then returns false
    // without waiting for activation.
    return Form2()->isVisible() && QTest::qWaitForWindowActive(Form2());
}

bool EndsTheProgram(const std::function<void()>& action)
{
    constexpr int notEnded = 42;
    // If the action asks for an end, exec() returns that code. Otherwise the hops exit with 42,
    // which reads as not ended, so the program itself must not use 42.
    QTimer::singleShot(0, qApp, [action] {
        action();
        // Anything the action posted is handled before these two hops end the
        // loop on their own.
        QTimer::singleShot(0, qApp,
                           [] { QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(notEnded); }); });
    });
    return QApplication::exec() != notEnded;
}

int PointSize(const QWidget* widget) { return widget->font().pointSize(); }

QString VerdanaFamily()
{
    return QFontDatabase::families().contains(QStringLiteral("Verdana"), Qt::CaseInsensitive)
               ? QStringLiteral("Verdana")
               : QStringLiteral("DejaVu Sans");
}
