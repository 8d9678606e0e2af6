// What a screen reader finds in the windows: every control named, clickable
// pictures and links announced as what they do, and the kana picture silent.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLineEdit>
#include <QTest>
#include <QUrl>

#include "engine/QuizState.h"
#include "tests/support/StartedProgram.h"
#include "tests/support/TestMain.h"
#include "ui/common/HomePages.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"
#include "ui/windows/Unit3.h"
#include "ui/windows/Unit5.h"
#include "ui/windows/Unit6.h"
#include "ui/windows/Unit7.h"

namespace {

// Controls are examined through Qt's accessibility interfaces, the way assistive technology
// reaches them, not through the widgets' own calls. One table-driven test compares names and
// roles; the others start a quiz or press a control through its action interface and look at what
// the program then did. Each test run builds its own StartedProgram, and the interfaces it queries
// belong to that program's widgets.
QAccessibleInterface* accessible(QWidget* control) { return QAccessible::queryAccessibleInterface(control); }

// A control without actions returns a null action interface, which counts here as not pressable.
bool canPress(QAccessibleInterface* iface)
{
    auto* actions = iface->actionInterface();
    return actions && actions->actionNames().contains(QAccessibleActionInterface::pressAction());
}

} // namespace

class TestAccessibility final : public QObject {
    Q_OBJECT

private slots:
    void controlsAreNamed_data();
    void controlsAreNamed();
    void kanaPictureGivesNothingAway();
    void startPlaqueCanBePressedOnlyWhenTheWindowTakesInput();
    void linksOpenTheirPagesWhenPressed();
};

void TestAccessibility::controlsAreNamed_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");

    // The role column is declared as int, and QTest insists that streamed values match the column
    // type, hence these int constants and the casts in the rows below.
    const int Button = QAccessible::Button;
    const int Link = QAccessible::Link;
    const int Edit = QAccessible::EditableText;
    // Accessible roles are never negative, so -1 can mark rows whose role is left unchecked.
    const int Any = -1;
    // The first value is an index into the windows array of controlsAreNamed, so only 1, 2, 3, 5,
    // 6 and 7 lead to a window.
    QTest::newRow("splash link") << 7 << "Label2"
                                 << "Tarvinel homepage" << Link;
    QTest::newRow("start plaque") << 1 << "Image2"
                                  << "Start" << Button;
    QTest::newRow("custom count") << 1 << "Edit1"
                                  << "Custom number of questions" << Edit;
    QTest::newRow("name box") << 1 << "Edit2"
                              << "Name" << Edit;
    QTest::newRow("easy") << 1 << "RadioButton1"
                          << "Easy [10]" << int(QAccessible::RadioButton);
    QTest::newRow("hiragana") << 1 << "CheckBox3"
                              << "Hiragana" << int(QAccessible::CheckBox);
    QTest::newRow("answer box") << 2 << "Edit1"
                                << "Answer" << Edit;
    QTest::newRow("check") << 2 << "Button1"
                           << "Check" << Button;
    QTest::newRow("next") << 2 << "Button2"
                          << "Next" << Button;
    QTest::newRow("correct") << 2 << "Image3"
                             << "Correct" << Any;
    QTest::newRow("mistake") << 2 << "Image4"
                             << "Mistake" << Any;
    QTest::newRow("hint H") << 2 << "Image5"
                            << "Hint: hiragana" << Any;
    QTest::newRow("hint K") << 2 << "Image6"
                            << "Hint: katakana" << Any;
    QTest::newRow("chart") << 3 << "Image1"
                           << "Chart of rōmaji, hiragana and katakana" << Button;
    QTest::newRow("about picture") << 5 << "Image1"
                                   << "Tarvinel" << Button;
    QTest::newRow("program link") << 5 << "Label5"
                                  << "Sorami homepage" << Link;
    QTest::newRow("maker link") << 5 << "Label6"
                                << "Tarvinel homepage" << Link;
    QTest::newRow("click to close") << 5 << "Label4"
                                    << "Close" << Button;
    QTest::newRow("results close") << 6 << "Button1"
                                   << "Close" << Button;
}

void TestAccessibility::controlsAreNamed()
{
    QFETCH(int, form);
    QFETCH(QString, objectName);
    QFETCH(QString, name);
    QFETCH(int, role);

    StartedProgram program;
    // Indexed by form number; slots 0 and 4 stay null to keep the numbers aligned, so 7 picks
    // Form7().
    QWidget* windows[8] = {nullptr, program.Form1(), program.Form2(), program.Form3(),
                           nullptr, program.Form5(), program.Form6(), program.Form7()};
    QAccessibleInterface* iface = accessible(Control<QWidget>(windows[form], objectName));
    QVERIFY(iface);
    QCOMPARE(iface->text(QAccessible::Name), name);
    if (role >= 0)
        QCOMPARE(int(iface->role()), role);
    // Links and buttons made from pictures or labels must offer the press action. Image2 with the
    // Button role is checked here, while Button1 is left out because its object name starts with
    // "Button".
    if (role == QAccessible::Link || (role == QAccessible::Button && !objectName.startsWith("Button")))
        QVERIFY2(canPress(iface), "a clickable picture or link offers the press action");
}

void TestAccessibility::kanaPictureGivesNothingAway()
{
    StartedProgram program;
    QVERIFY(program.ReachSetup());
    QVERIFY(program.StartQuiz(1));
    const int index = program.State().CurrentIndex;
    // A current question must be set first, or the picture's silence would prove nothing about a
    // running quiz.
    QVERIFY(index >= 1 && index <= 142);

    QAccessibleInterface* iface = accessible(program.KanaPicture());
    QVERIFY(iface);
    // Whatever it would say could only be the answer or a hint to it.
    for (const auto kind :
         {QAccessible::Name, QAccessible::Description, QAccessible::Help, QAccessible::Value}) {
        const QString text = iface->text(kind);
        QVERIFY2(text.isEmpty(), qPrintable(QStringLiteral("kana picture says \"%1\"").arg(text)));
    }
}

void TestAccessibility::startPlaqueCanBePressedOnlyWhenTheWindowTakesInput()
{
    StartedProgram program;
    QVERIFY(program.ReachSetup());
    // The choices are made before the window is locked, so the lock is all that differs between
    // the two presses below.
    program.TickScripts(true, false);
    program.ChooseLength(1);

    // Locked by the help window: pressing does nothing.
    program.Form1()->setEnabled(false);
    QAccessibleInterface* plaque = accessible(program.StartPlaque());
    // The press action stays on offer while the window is locked; what must change is its effect.
    QVERIFY(plaque && canPress(plaque));
    plaque->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(!program.Form2()->isVisible());
    // A hidden quiz window is not enough: the count still at zero shows that the press did not set
    // up a quiz behind it.
    QCOMPARE(program.State().QuestionCount, 0.0);

    program.Form1()->setEnabled(true);
    // The same press now works, which shows that the lock stopped the first one. Length choice 1
    // gives 10 questions.
    plaque->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(program.Form2()->isVisible());
    QCOMPARE(program.State().QuestionCount, 10.0);
}

void TestAccessibility::linksOpenTheirPagesWhenPressed()
{
    StartedProgram program;
    QList<QUrl> opened;
    homepages::SetOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    const auto press = [](QWidget* control) {
        accessible(control)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    };
    press(program.SplashLink());
    press(program.AboutProgramLink());
    press(program.AboutMakerLink());
    // The opener holds a reference to the local list, so it must be replaced before this function
    // returns. It is done ahead of the comparison because a failing QCOMPARE returns at once and
    // would skip it.
    homepages::SetOpener({});

    // List equality covers order and count, so a link that opened its page twice fails too. The
    // splash and maker links share one page, which is why it appears twice.
    QCOMPARE(opened, (QList<QUrl>{QUrl("https://tarvinel.example/"), QUrl("https://sorami.example/"),
                                  QUrl("https://tarvinel.example/")}));
}

SORAMI_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
