#include "tst_protocol_harness.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QStringList>
#include <QTest>

#include <array>

#include "QuizState.h"
#include "Startup.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit5.h"
#include "Unit6.h"
#include "Unit7.h"

namespace {

// The windows are tested without a display of their own: on the offscreen
// platform unless the run names another. Set before main creates the
// application object.
const bool s_platformChosen = [] {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}();

} // namespace

ProgramRun::ProgramRun() : m_program(std::make_unique<Program>())
{
    m_program->Start(*static_cast<QApplication*>(QCoreApplication::instance()));
}

ProgramRun::~ProgramRun()
{
    m_program->Finish();
}

bool ProgramRun::ReachSetup()
{
    if (!QTest::qWaitForWindowActive(Form7()))
        return false;
    Form7()->Timer1Timer();
    return QTest::qWaitForWindowActive(Form1());
}

bool ProgramRun::StartQuiz(const QString& name, int length)
{
    TForm1* form1 = Form1();
    constexpr std::array<int, 6> presets{10, 25, 50, 66, 77, 99};
    int button = 7;
    for (std::size_t i = 0; i < presets.size(); ++i) {
        if (presets[i] == length)
            button = static_cast<int>(i) + 1;
    }
    auto* radio = form1->findChild<QRadioButton*>(QStringLiteral("RadioButton%1").arg(button));
    auto* hiragana = form1->findChild<QCheckBox*>(QStringLiteral("CheckBox3"));
    auto* nameBox = form1->findChild<QLineEdit*>(QStringLiteral("Edit2"));
    auto* customBox = form1->findChild<QLineEdit*>(QStringLiteral("Edit1"));
    if (!radio || !hiragana || !nameBox || !customBox)
        return false;
    // A length button is chosen by giving it the focus, as a click or Tab does.
    radio->setFocus(Qt::MouseFocusReason);
    radio->setChecked(true);
    switch (button) {
    case 1: form1->RadioButton1Enter(); break;
    case 2: form1->RadioButton2Enter(); break;
    case 3: form1->RadioButton3Enter(); break;
    case 4: form1->RadioButton4Enter(); break;
    case 5: form1->RadioButton5Enter(); break;
    case 6: form1->RadioButton6Enter(); break;
    default:
        form1->RadioButton7Enter();
        customBox->setText(QString::number(length));
        break;
    }
    hiragana->setChecked(true);
    nameBox->setText(name);
    form1->Image2Click();
    return QTest::qWaitForWindowActive(Form2()) && Form1()->isHidden();
}

bool ProgramRun::FinishQuiz(int correct, int wrong)
{
    sorami::QuizState& state = State();
    for (int i = 0; i < correct; ++i)
        state.RecordCorrect();
    for (int i = 0; i < wrong; ++i)
        state.RecordMistake();
    if (!state.IsFinished())
        return false;
    Form2()->Button2Click();
    return QTest::qWaitForWindowActive(Form6());
}

sorami::QuizState& ProgramRun::State() { return m_program->State(); }
WindowSet& ProgramRun::Windows() { return m_program->Windows(); }
TForm1* ProgramRun::Form1() { return Windows().Form1; }
TForm2* ProgramRun::Form2() { return Windows().Form2; }
TForm3* ProgramRun::Form3() { return Windows().Form3; }
TForm5* ProgramRun::Form5() { return Windows().Form5; }
TForm6* ProgramRun::Form6() { return Windows().Form6; }
TForm7* ProgramRun::Form7() { return Windows().Form7; }

QList<QWidget*> ProgramRun::All()
{
    return {Form7(), Form1(), Form2(), Form3(), Form5(), Form6()};
}

QString ProgramRun::VisibleWindows()
{
    QStringList names;
    for (QWidget* window : All()) {
        if (window->isVisible())
            names << window->objectName();
    }
    return names.join(QLatin1Char(' '));
}
