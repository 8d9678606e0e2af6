// Every window mapped where it stays, and brought back inside a screen that shrinks, on a window
// system of the test's own that frames windows as each kind of window manager does.
#include <QRect>
#include <QScreen>
#include <QTest>

#include <functional>
#include <memory>

#include "tests/support/FakeWindowSystem.h"
#include "tests/support/StartedProgram.h"
#include "tests/support/TestMain.h"
#include "ui/desktop/Placement.h"
#include "ui/desktop/WindowSystem.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"
#include "ui/windows/Unit3.h"
#include "ui/windows/Unit5.h"
#include "ui/windows/Unit6.h"

namespace {

using Framing = FakeWindowSystem::Framing;

// A frame as thick as a real window manager's: a title bar and thin borders.
const QMargins Frame(1, 20, 1, 1);
// Another window manager's, told only when asked: unlike any frame an earlier case has seen, so
// only the frame told can place the first framed window.
const QMargins ToldFrame(2, 30, 2, 2);

QMargins frameFor(Framing framing) { return framing == Framing::ToldWhenAsked ? ToldFrame : Frame; }

// The outer rectangle of a window, frame included, as the learner sees it.
QRect outerOf(const QWidget* window)
{
    return QRect(placement::OuterTopLeft(window), window->size().grownBy(placement::FrameOf(window)));
}

// What the learner does to reach a window, and the window reached.
struct Step {
    const char* name;
    std::function<QWidget*(StartedProgram&)> reach;
};

QWidget* openAbout(StartedProgram& run, QWidget* from)
{
    ProgramDriver::ChooseMenuItem(from, QStringLiteral("About..."));
    return run.Form5();
}

QWidget* openHelp(StartedProgram& run, QWidget* from)
{
    ProgramDriver::ChooseMenuItem(from, QStringLiteral("Help..."));
    return run.Form3();
}

const std::vector<Step>& steps()
{
    static const std::vector<Step> table = {
        {"setup, first showing", [](StartedProgram& run) -> QWidget* { return run.Form1(); }},
        {"quiz at START",
         [](StartedProgram& run) -> QWidget* {
             return run.StartNamedQuiz(QStringLiteral("Aiko"), 2) ? run.Form2() : nullptr;
         }},
        {"results",
         [](StartedProgram& run) -> QWidget* {
             return run.StartNamedQuiz(QStringLiteral("Aiko"), 1) && run.FinishQuiz(1, 0) ? run.Form6()
                                                                                          : nullptr;
         }},
        {"help over setup", [](StartedProgram& run) { return openHelp(run, run.Form1()); }},
        {"about over setup", [](StartedProgram& run) { return openAbout(run, run.Form1()); }},
        {"about over quiz",
         [](StartedProgram& run) -> QWidget* {
             return run.StartNamedQuiz(QStringLiteral("Aiko"), 2) ? openAbout(run, run.Form2()) : nullptr;
         }},
    };
    return table;
}

} // namespace

class TestInPlace final : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void mappedWhereItStays_data();
    void mappedWhereItStays();
    void keptInsideAShrinkingScreen_data();
    void keptInsideAShrinkingScreen();
    void sharedPlaceKeptOnAShrunkScreen();
    void placeTakenAsItStandsOnceLetGo();

private:
    void Start(Framing framing);

    std::unique_ptr<StartedProgram> m_run;
    FakeWindowSystem* m_windows = nullptr;
};

void TestInPlace::Start(Framing framing)
{
    auto windows = std::make_unique<FakeWindowSystem>(frameFor(framing), framing);
    m_windows = windows.get();
    desktop::Use(std::move(windows));
    m_run = std::make_unique<StartedProgram>();
    // What the program does once its event loop runs is done long before the splash's five seconds
    // are up, which the test cuts short.
    QCoreApplication::processEvents();
    QVERIFY(m_run->ReachSetup());
}

void TestInPlace::cleanup()
{
    m_run.reset();
    m_windows = nullptr;
    desktop::ChooseAgain();
}

void TestInPlace::mappedWhereItStays_data()
{
    QTest::addColumn<int>("framing");
    QTest::addColumn<int>("step");
    for (int i = 0; i < int(steps().size()); ++i) {
        QTest::addRow("frame told before the map: %s", steps()[i].name) << int(Framing::ToldBeforeMap) << i;
        QTest::addRow("frame told when asked: %s", steps()[i].name) << int(Framing::ToldWhenAsked) << i;
        QTest::addRow("no window manager: %s", steps()[i].name) << int(Framing::Never) << i;
        // Where the frame comes only after the map, the first framed window shown has no frame to go by;
        // every window after it has.
        if (i > 0)
            QTest::addRow("frame after the map: %s", steps()[i].name) << int(Framing::AfterMap) << i;
    }
}

void TestInPlace::mappedWhereItStays()
{
    QFETCH(int, framing);
    QFETCH(int, step);
    Start(Framing(framing));
    QWidget* window = steps()[step].reach(*m_run);
    QVERIFY(window);
    QTRY_VERIFY(m_windows->Mapped(window));
    if (Framing(framing) != Framing::Never)
        QTRY_COMPARE(placement::FrameOf(window), window->windowFlags() & Qt::FramelessWindowHint
                                                     ? QMargins()
                                                     : frameFor(Framing(framing)));
    // Every event the framing brings has been handled: the window has not moved since it was mapped.
    QCoreApplication::processEvents();
    QCOMPARE(m_windows->MovesSinceMapped(window), 0);
}

void TestInPlace::keptInsideAShrinkingScreen_data()
{
    QTest::addColumn<int>("framing");
    QTest::addColumn<int>("step");
    for (int i = 0; i < int(steps().size()); ++i) {
        QTest::addRow("framed: %s", steps()[i].name) << int(Framing::ToldBeforeMap) << i;
        QTest::addRow("no window manager: %s", steps()[i].name) << int(Framing::Never) << i;
    }
}

void TestInPlace::keptInsideAShrinkingScreen()
{
    QFETCH(int, framing);
    QFETCH(int, step);
    Start(Framing(framing));
    QWidget* window = steps()[step].reach(*m_run);
    QVERIFY(window);
    QTRY_VERIFY(m_windows->Mapped(window));
    // The screen shrinks to its top-left 800 x 600, which every window fits: each window shown comes back
    // whole inside it.
    const QRect free(0, 0, 800, 600);
    QVERIFY2(!free.contains(outerOf(m_run->Form1())), "the setup window stood inside already");
    m_windows->ShrinkScreens(free);
    for (QWidget* shown : m_run->All()) {
        if (shown->isVisible())
            QVERIFY2(free.contains(outerOf(shown)), qPrintable(QStringLiteral("%1 at %2,%3 %4x%5")
                                                                   .arg(shown->objectName())
                                                                   .arg(outerOf(shown).x())
                                                                   .arg(outerOf(shown).y())
                                                                   .arg(outerOf(shown).width())
                                                                   .arg(outerOf(shown).height())));
    }
}

void TestInPlace::sharedPlaceKeptOnAShrunkScreen()
{
    // The about window opened over the quiz window brought inside a smaller screen stands beside it as near
    // as fits, inside the screen too.
    Start(Framing::ToldBeforeMap);
    QVERIFY(m_run->StartNamedQuiz(QStringLiteral("Aiko"), 2));
    m_windows->ShrinkScreens(QRect(0, 0, 800, 600));
    QVERIFY(QRect(0, 0, 800, 600).contains(outerOf(m_run->Form2())));
    QWidget* about = openAbout(*m_run, m_run->Form2());
    QVERIFY(QRect(0, 0, 800, 600).contains(outerOf(about)));
    ProgramDriver::ClickControl(about, QStringLiteral("Image1"));
    QTRY_VERIFY(!about->isVisible());
}

void TestInPlace::placeTakenAsItStandsOnceLetGo()
{
    // The window manager dies while the program still holds the quiz window's place for its frame to
    // come, and the question is answered before the program hears of the death: the results window
    // comes out where the quiz window stands now, out of its frame, not where its frame was to stand.
    Start(Framing::Late);
    m_windows->Frame(m_run->Form1());
    QTRY_COMPARE(placement::FrameOf(m_run->Form1()), Frame);
    QVERIFY(m_run->StartNamedQuiz(QStringLiteral("Aiko"), 1));
    QTRY_VERIFY(m_windows->Mapped(m_run->Form2()));
    const QPoint quizInside = m_run->Form2()->geometry().topLeft();
    m_windows->LetGoOfAll();
    QVERIFY(m_run->FinishQuiz(1, 0));
    QCOMPARE(outerOf(m_run->Form2()).topLeft(), quizInside);
    QCOMPARE(m_run->Form6()->geometry().topLeft(), quizInside);
}

SORAMI_TEST_MAIN(TestInPlace)
#include "tst_inplace.moc"
