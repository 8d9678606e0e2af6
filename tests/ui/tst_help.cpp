// The help window: its place, the lock it holds while shown, and the one click that closes it.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

#include "tests/support/StartedProgram.h"
#include "tests/support/TestMain.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"
#include "ui/windows/Unit3.h"

// Drives the help window through a freshly started program for each test row and checks its
// creation state, position, locking, closing and fit to the screen. Each test reaches the window
// through m_run, mostly by choosing the Help menu item and then waiting for the window to become
// active before reading positions or clicking. Closing hides the window and keeps the object, so
// later openings and checks use the same pointer. The fitting tests call FitChartWithin directly
// with a made-up room, except the last, which relies on the real screen.
class TestHelp final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowAtCreation();
    void firstShowingIsCentred();
    void locksWhileShown_data();
    void locksWhileShown();
    void closesOnlyByAClickOnTheChart_data();
    void closesOnlyByAClickOnTheChart();
    void shownAgainWhereLeft_data();
    void shownAgainWhereLeft();
    void quizGoesOnUnchanged();
    void chartShownWholeOnSmallScreens_data();
    void chartShownWholeOnSmallScreens();
    void chartFitsTheScreenItOpensOn();

private:
    void open(const QString& from);
    QLabel* chart();

    std::unique_ptr<StartedProgram> m_run;
};

void TestHelp::init()
{
    // Runs before each data row, so a moved window, a lock or a running quiz never carries over
    // from one row to the next.
    m_run = std::make_unique<StartedProgram>();
    QVERIFY(m_run->ReachSetup());
}

// Ends the program here, since the assignment in init() would otherwise build the new one while
// the old one still existed.
void TestHelp::cleanup() { m_run.reset(); }

// Any value other than "quiz" opens from the setup window. For "quiz" the caller starts a quiz
// first, and in both cases the caller waits for the window, as nothing here does.
void TestHelp::open(const QString& from)
{
    if (from == QLatin1String("quiz"))
        m_run->ChooseMenuItem(m_run->Form2(), QStringLiteral("Help..."));
    else
        m_run->ChooseMenuItem(m_run->Form1(), QStringLiteral("Help..."));
}

QLabel* TestHelp::chart() { return m_run->HelpChart(); }

void TestHelp::windowAtCreation()
{
    TForm3* form3 = m_run->Form3();
    QVERIFY(form3->isHidden());
    QVERIFY(form3->isEnabled());
    QCOMPARE(form3->windowTitle(), QStringLiteral(":::Sorami [Hiragana and Katakana]:::"));
    QCOMPARE(form3->size(), QSize(800, 596));
    QVERIFY(!(form3->windowFlags() & Qt::FramelessWindowHint));
    QVERIFY(!(form3->windowFlags() & Qt::WindowStaysOnTopHint));
    // Closing must leave the object alive: the other tests keep using their form3 pointer after
    // the window has closed.
    QVERIFY(!form3->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(chart()->geometry(), QRect(0, 0, 800, 596));
    // The chart may be decoded no sooner than the window is first shown.
    form3->show();
    // Shown directly and not through the menu, the chart keeps its full size even on a small
    // screen. QPixmap::size() counts device pixels, so this equality needs a device pixel ratio of
    // 1.
    QCOMPARE(chart()->pixmap().size(), QSize(800, 596));
}

void TestHelp::firstShowingIsCentred()
{
    TForm3* form3 = m_run->Form3();
    open(QStringLiteral("setup"));
    QVERIFY(QTest::qWaitForWindowActive(form3));
    const QRect screen = form3->screen()->geometry();
    const QRect desktop = form3->screen()->availableGeometry();
    const QSize outer = form3->frameGeometry().size();
    // Centred on the whole screen, but never left of or above the free area. With a screen 800
    // wide starting at 0 and a frame 810 wide, the centre gives (800 - 810) / 2 = -5, which is
    // raised to 0 if the free area starts there.
    const QPoint expected(std::max(screen.x() + (screen.width() - outer.width()) / 2, desktop.left()),
                          std::max(screen.y() + (screen.height() - outer.height()) / 2, desktop.top()));
    QCOMPARE(form3->pos(), expected);
}

void TestHelp::locksWhileShown_data()
{
    QTest::addColumn<QString>("from");
    QTest::newRow("opened from the setup window") << "setup";
    QTest::newRow("opened from the quiz window") << "quiz";
}

void TestHelp::locksWhileShown()
{
    QFETCH(QString, from);
    if (from == QLatin1String("quiz"))
        QVERIFY(m_run->StartNamedQuiz(QStringLiteral("Aiko"), 10));
    const QString phase = from == QLatin1String("quiz") ? QStringLiteral("Form2") : QStringLiteral("Form1");

    open(from);
    QVERIFY(QTest::qWaitForWindowActive(m_run->Form3()));
    // Both are locked, the hidden one too.
    QVERIFY(!m_run->Form1()->isEnabled());
    QVERIFY(!m_run->Form2()->isEnabled());
    // Opened from setup this reads "Form1 Form3": the window it was opened from stays visible,
    // though locked.
    QCOMPARE(m_run->VisibleWindows(), phase + QStringLiteral(" Form3"));

    // Closed through close() here, without a click, so the unlocking is tied to the closing
    // itself.
    QVERIFY(m_run->Form3()->close());
    QVERIFY(m_run->Form1()->isEnabled());
    QVERIFY(m_run->Form2()->isEnabled());
    QCOMPARE(m_run->VisibleWindows(), phase);
}

void TestHelp::closesOnlyByAClickOnTheChart_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("closes");

    QTest::newRow("left click on the title") << Qt::LeftButton << QPoint(400, 25) << true;
    QTest::newRow("left click on a cell") << Qt::LeftButton << QPoint(120, 300) << true;
    // The chart's last pixel, at whatever size the screen lets it have.
    QTest::newRow("left click in the bottom corner") << Qt::LeftButton << QPoint(-1, -1) << true;
    QTest::newRow("right click") << Qt::RightButton << QPoint(400, 300) << false;
}

void TestHelp::closesOnlyByAClickOnTheChart()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(QPoint, at);
    QFETCH(bool, closes);

    TForm3* form3 = m_run->Form3();
    // Becomes null if the click deletes the window, so the check after the click comes before
    // form3 is used again.
    QPointer<TForm3> alive(form3);
    open(QStringLiteral("setup"));
    QVERIFY(QTest::qWaitForWindowActive(form3));
    // (-1, -1) is only a marker, resolved after the window is up because the chart may have been
    // shrunk to the screen. At full size it becomes (799, 595).
    if (at == QPoint(-1, -1))
        at = QPoint(chart()->width() - 1, chart()->height() - 1);
    QTest::mouseClick(chart(), button, {}, at);
    QVERIFY(alive);
    // One flag serves all three checks: a click that closes also unlocks both windows, and one
    // that does not leaves both locked.
    QCOMPARE(form3->isHidden(), closes);
    QCOMPARE(m_run->Form1()->isEnabled(), closes);
    QCOMPARE(m_run->Form2()->isEnabled(), closes);
}

void TestHelp::shownAgainWhereLeft_data()
{
    QTest::addColumn<bool>("moveIt");
    QTest::addColumn<QString>("secondFrom");
    QTest::newRow("left in place, opened again from setup") << false << "setup";
    QTest::newRow("moved, opened again from setup") << true << "setup";
    QTest::newRow("moved, opened again from the quiz") << true << "quiz";
}

void TestHelp::shownAgainWhereLeft()
{
    QFETCH(bool, moveIt);
    QFETCH(QString, secondFrom);

    TForm3* form3 = m_run->Form3();
    open(QStringLiteral("setup"));
    QVERIFY(QTest::qWaitForWindowActive(form3));
    if (moveIt)
        form3->move(37, 41);
    // Read after the optional move, so both kinds of row compare with where the window really
    // stood when it was closed.
    const QPoint left = form3->pos();
    QTest::mouseClick(chart(), Qt::LeftButton);
    QVERIFY(form3->isHidden());

    if (secondFrom == QLatin1String("quiz")) {
        // Puts the setup window elsewhere, so that a help window placed anew from it would not
        // match the position noted above.
        m_run->Form1()->move(300, 200);
        QVERIFY(m_run->StartNamedQuiz(QStringLiteral("Aiko"), 10));
    }
    open(secondFrom);
    QVERIFY(QTest::qWaitForWindowActive(form3));
    QCOMPARE(form3->pos(), left);
}

void TestHelp::quizGoesOnUnchanged()
{
    QVERIFY(m_run->StartNamedQuiz(QStringLiteral("Aiko"), 10));
    auto* answer = m_run->AnswerBox();
    answer->setText(QStringLiteral("ka"));

    m_run->ChooseMenuItem(m_run->Form2(), QStringLiteral("Help..."));
    QVERIFY(QTest::qWaitForWindowActive(m_run->Form3()));
    QTest::mouseClick(chart(), Qt::LeftButton);
    // The focus widget belongs to the active window, so the quiz window must be active again
    // before the focus is compared.
    QVERIFY(QTest::qWaitForWindowActive(m_run->Form2()));
    QVERIFY(m_run->Form2()->isEnabled());
    QCOMPARE(answer->text(), QStringLiteral("ka"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(answer));
}

void TestHelp::chartShownWholeOnSmallScreens_data()
{
    QTest::addColumn<QSize>("room");
    QTest::addColumn<QSize>("shown");

    // Room to spare never enlarges the chart beyond 800 x 596.
    QTest::newRow("room to spare") << QSize(1280, 980) << QSize(800, 596);
    QTest::newRow("exactly its size") << QSize(800, 596) << QSize(800, 596);
    // The tighter side decides and the other is rounded down: 458 / 596 is less than 638 / 800,
    // and 800 * 458 / 596 = 614.77 gives 614.
    QTest::newRow("640 x 480 less a title bar") << QSize(638, 458) << QSize(614, 458);
    QTest::newRow("1600 x 1000 at scale 2") << QSize(798, 478) << QSize(641, 478);
    // Here the width decides: 596 * 700 / 800 = 521.5 gives 521.
    QTest::newRow("too narrow only") << QSize(700, 900) << QSize(700, 521);
    // A default QSize is invalid (-1 x -1) and must count as no limit, not as no room.
    QTest::newRow("no screen known") << QSize() << QSize(800, 596);
}

void TestHelp::chartShownWholeOnSmallScreens()
{
    QFETCH(QSize, room);
    QFETCH(QSize, shown);
    TForm3* form3 = m_run->Form3();
    // Fitted before its first showing, as the window is when it is opened: the chart, which
    // may be decoded only once the window is shown, then comes in the size fitted to.
    form3->FitChartWithin(room);
    QCOMPARE(form3->size(), shown);
    QCOMPARE(chart()->geometry(), QRect(QPoint(0, 0), shown));
    form3->show();
    QCOMPARE(form3->size(), shown);
    // The whole chart, not a part of it: the picture is the box's size.
    QCOMPARE(chart()->pixmap().deviceIndependentSize().toSize(), shown);
    // A larger screen later gets the chart at its own size again.
    form3->FitChartWithin(QSize(1920, 1080));
    // The second fitting has to start from the chart's own size; working from the shrunken one
    // would lose size or sharpness.
    QCOMPARE(form3->size(), QSize(800, 596));
    QCOMPARE(chart()->pixmap().deviceIndependentSize().toSize(), QSize(800, 596));
}

void TestHelp::chartFitsTheScreenItOpensOn()
{
    // The offscreen test screen is 800 x 600: with its frame the chart does not fit, and is
    // shown whole and smaller, inside the screen.
    TForm3* form3 = m_run->Form3();
    open(QStringLiteral("setup"));
    QVERIFY(QTest::qWaitForWindowActive(form3));
    const QRect free = form3->screen()->availableGeometry();
    const QRect outer = form3->frameGeometry();
    QVERIFY2(free.contains(outer), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                  .arg(outer.x())
                                                  .arg(outer.y())
                                                  .arg(outer.width())
                                                  .arg(outer.height())));
    QCOMPARE(chart()->size(), form3->size());
    const double aspect = 800.0 / 596.0;
    // Whole-pixel rounding shifts the ratio slightly, so it is not compared exactly: 614 / 458 is
    // 1.3406 against 1.3423, well within 0.01.
    QVERIFY(std::abs(form3->width() / double(form3->height()) - aspect) < 0.01);
}

SORAMI_TEST_MAIN(TestHelp)
#include "tst_help.moc"
