// The test driver itself: how it reports a control it cannot find or reach.
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include "tests/support/StartedProgram.h"
#include "tests/support/TestMain.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"

namespace {

// Set for the copy of this program that meets the missing controls.
constexpr char ChildVariable[] = "SORAMI_DRIVER_CHILD";

struct ChildRun {
    int exitCode = -1;
    QString output;
};

// This program run again with only `function`, in the part `part` of it.
ChildRun runChild(const QString& function, const QString& part)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(ChildVariable), part);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {function});
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit)
        return {};
    return {child.exitCode(), QString::fromLocal8Bit(child.readAll())};
}

} // namespace

// The driver's failure path: a control that is not there fails the test that
// asked for it, naming the control and its window.
class TestDriver final : public QObject {
    Q_OBJECT

private slots:
    void renamedControlFailsNamingIt();
    void unknownControlFailsNamingIt();
    void unknownMenuItemFailsNamingIt();
    void disabledMenuItemFailsNamingIt();
    void menuItemOfLockedWindowFailsNamingIt();
    void missingControl();
};

void TestDriver::renamedControlFailsNamingIt()
{
    const ChildRun run = runChild(QStringLiteral("missingControl"), QStringLiteral("renamed"));
    QVERIFY2(run.exitCode > 0, qPrintable(run.output));
    QVERIFY2(run.output.contains(QStringLiteral("FAIL!  : TestDriver::missingControl() window Form1 has no "
                                                "QLineEdit named \"Edit2\" (the name box)")),
             qPrintable(run.output));
    // The failure is reported at the line of the test that asked.
    QVERIFY2(run.output.contains(QStringLiteral("tst_driver.cpp(")), qPrintable(run.output));
    QVERIFY2(!run.output.contains(QStringLiteral("after the lookup")), qPrintable(run.output));
}

void TestDriver::unknownControlFailsNamingIt()
{
    const ChildRun run = runChild(QStringLiteral("missingControl"), QStringLiteral("unknown"));
    QVERIFY2(run.exitCode > 0, qPrintable(run.output));
    QVERIFY2(run.output.contains(QStringLiteral(
                 "FAIL!  : TestDriver::missingControl() window Form2 has no QLabel named \"Image9\"")),
             qPrintable(run.output));
    QVERIFY2(!run.output.contains(QStringLiteral("after the lookup")), qPrintable(run.output));
}

void TestDriver::unknownMenuItemFailsNamingIt()
{
    const ChildRun run = runChild(QStringLiteral("missingControl"), QStringLiteral("unknown item"));
    QVERIFY2(run.exitCode > 0, qPrintable(run.output));
    QVERIFY2(run.output.contains(QStringLiteral(
                 "FAIL!  : TestDriver::missingControl() window Form1 has no menu item \"Preferences...\"")),
             qPrintable(run.output));
    QVERIFY2(run.output.contains(QStringLiteral("tst_driver.cpp(")), qPrintable(run.output));
    QVERIFY2(!run.output.contains(QStringLiteral("after the lookup")), qPrintable(run.output));
}

void TestDriver::disabledMenuItemFailsNamingIt()
{
    const ChildRun run = runChild(QStringLiteral("missingControl"), QStringLiteral("disabled item"));
    QVERIFY2(run.exitCode > 0, qPrintable(run.output));
    QVERIFY2(run.output.contains(QStringLiteral(
                 "FAIL!  : TestDriver::missingControl() menu item \"About...\" of window Form2 is disabled")),
             qPrintable(run.output));
    // Nothing was triggered.
    QVERIFY2(!run.output.contains(QStringLiteral("about window up")), qPrintable(run.output));
    QVERIFY2(!run.output.contains(QStringLiteral("after the lookup")), qPrintable(run.output));
}

void TestDriver::menuItemOfLockedWindowFailsNamingIt()
{
    const ChildRun run = runChild(QStringLiteral("missingControl"), QStringLiteral("locked window"));
    QVERIFY2(run.exitCode > 0, qPrintable(run.output));
    QVERIFY2(
        run.output.contains(QStringLiteral("FAIL!  : TestDriver::missingControl() menu item \"Help...\" of "
                                           "window Form1 cannot be reached: the window is locked")),
        qPrintable(run.output));
    // The item before it, picked while the window took input, did its part.
    QVERIFY2(run.output.contains(QStringLiteral("about window up")), qPrintable(run.output));
    QVERIFY2(!run.output.contains(QStringLiteral("after the lookup")), qPrintable(run.output));
}

// Run only by the tests above, in a program of its own.
void TestDriver::missingControl()
{
    const QString part = qEnvironmentVariable(ChildVariable);
    if (part.isEmpty())
        QSKIP("run by the tests of the failure path");
    StartedProgram run;
    if (part == QLatin1String("renamed")) {
        // A control renamed in the window, as by an edit that forgot the tests.
        run.NameBox()->setObjectName(QStringLiteral("NameBox"));
        run.NameBox()->setText(QStringLiteral("x"));
    } else if (part == QLatin1String("unknown item")) {
        run.ChooseMenuItem(run.Form1(), QStringLiteral("Preferences..."));
    } else if (part == QLatin1String("disabled item")) {
        run.AboutItem(run.Form2())->setEnabled(false);
        QWidget* about = run.Window(QStringLiteral("Form5"));
        try {
            run.ChooseMenuItem(run.Form2(), QStringLiteral("About..."));
        } catch (const MissingControl&) {
            QCoreApplication::processEvents();
            if (about->isVisible())
                qInfo("about window up");
            throw;
        }
    } else if (part == QLatin1String("locked window")) {
        QVERIFY(run.ReachSetup());
        run.ChooseMenuItem(run.Form1(), QStringLiteral("About1"));
        if (QTest::qWaitForWindowActive(run.Window(QStringLiteral("Form5"))))
            qInfo("about window up");
        run.ChooseMenuItem(run.Form1(), QStringLiteral("Help..."));
    } else {
        Control<QLabel>(run.Form2(), QStringLiteral("Image9"))->clear();
    }
    qInfo("after the lookup");
}

SORAMI_TEST_MAIN(TestDriver)
#include "tst_driver.moc"
