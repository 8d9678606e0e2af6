// A window locked behind the help window keeps its pictures as they are.
#include <QAction>
#include <QImage>
#include <QLabel>
#include <QTest>

#include "tests/support/StartedProgram.h"
#include "tests/support/TestMain.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"
#include "ui/windows/Unit3.h"

namespace {

// Both shots are turned into the same opaque format, because two QImages of different formats
// compare unequal even where their pixels match.
QImage shot(QWidget* widget) { return widget->grab().toImage().convertToFormat(QImage::Format_RGB32); }

void openHelp(const ProgramDriver& program, QWidget* from) { program.HelpItem(from)->trigger(); }

} // namespace

class TestLockedLook final : public QObject {
    Q_OBJECT

private slots:
    void picturesKeepTheirColoursWhileLocked_data();
    void picturesKeepTheirColoursWhileLocked();
};

void TestLockedLook::picturesKeepTheirColoursWhileLocked_data()
{
    QTest::addColumn<bool>("inQuiz");
    QTest::addColumn<QString>("picture");
    // The same object name means different pictures in the two windows: Image2 is the plaque in
    // the setup window and the background in the quiz window, so inQuiz must pick the window
    // first.
    QTest::newRow("setup background") << false << "Image1";
    QTest::newRow("start plaque") << false << "Image2";
    QTest::newRow("quiz background") << true << "Image2";
    QTest::newRow("kana") << true << "Image1";
}

void TestLockedLook::picturesKeepTheirColoursWhileLocked()
{
    QFETCH(bool, inQuiz);
    QFETCH(QString, picture);

    StartedProgram program;
    QVERIFY(program.ReachSetup());
    if (inQuiz)
        QVERIFY(program.StartQuiz(1));
    // The two forms are different classes, so one branch is cast to QWidget to give the
    // conditional a common type.
    QWidget* window = inQuiz ? static_cast<QWidget*>(program.Form2()) : program.Form1();
    auto* box = Control<QLabel>(window, picture);
    const QImage before = shot(box);

    openHelp(program, window);
    QVERIFY(QTest::qWaitForWindowActive(program.Form3()));
    // Without this the comparison below would prove nothing: a window still enabled would look the
    // same anyway.
    QVERIFY(!window->isEnabled());
    QCOMPARE(shot(box), before);
}

SORAMI_TEST_MAIN(TestLockedLook)
#include "tst_lockedlook.moc"
