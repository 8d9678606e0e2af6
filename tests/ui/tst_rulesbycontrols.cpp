// The rules between the windows as a learner meets them: menus, clicks and keys on the
// running program, through each phase and round.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <memory>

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

// Counts the close requests that reach a window.
class CloseCounter final : public QObject {
public:
    // The window becomes the counter's parent, so a counter on the stack must go out of scope
    // before that window is destroyed; otherwise the parent would delete it too.
    explicit CloseCounter(QWidget* window) : QObject(window) { window->installEventFilter(this); }
    int Count() const { return m_count; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A request is counted whether the window later accepts or refuses it. The base class then
        // returns false, so the close still reaches the window and counting changes nothing.
        if (event->type() == QEvent::Close)
            ++m_count;
        return QObject::eventFilter(watched, event);
    }

private:
    int m_count = 0;
};

} // namespace

// Each test starts from the setup phase of its own StartedProgram and steers it through menus,
// clicks and closes. The checks keep returning to three things: which windows are visible, whether
// Form1 and Form2 are enabled, and which window is active.
class TestRulesByControls final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void overlayLocksBothWindows_data();
    void overlayLocksBothWindows();
    void onlyOneOverlayAtATime_data();
    void onlyOneOverlayAtATime();
    void keysTypedAheadOpenOneOverlay_data();
    void keysTypedAheadOpenOneOverlay();
    void resultsPhase();
    void overlaysNeverEndTheProgram_data();
    void overlaysNeverEndTheProgram();
    void comingBackToAnOverlayKeepsTheLock();
    void fullRoundAfterResults();

private:
    // Gives Form3 for "help" and Form5 for every other word, so a "results" row must be handled by
    // the test itself and not passed here.
    QWidget* overlay(const QString& which);
    void closeOverlay(const QString& which, const QString& how);

    // Replaced by init() and released by cleanup(), which Qt Test calls around each data row as
    // well as each test. Pointers taken from it must not be kept from one row to the next.
    std::unique_ptr<StartedProgram> m_run;
};

void TestRulesByControls::initTestCase()
{
    homepages::SetOpener([](const QUrl&) { return false; });
}

void TestRulesByControls::cleanupTestCase() { homepages::SetOpener({}); }

void TestRulesByControls::init()
{
    m_run = std::make_unique<StartedProgram>();
    // When this fails, Qt Test skips the test function for that row, so the tests can count on the
    // setup phase being reached.
    QVERIFY(m_run->ReachSetup());
}

void TestRulesByControls::cleanup() { m_run.reset(); }

QWidget* TestRulesByControls::overlay(const QString& which)
{
    // The two forms are different classes, so both arms are cast to QWidget to give the
    // conditional one type.
    return which == QLatin1String("help") ? static_cast<QWidget*>(m_run->Form3())
                                          : static_cast<QWidget*>(m_run->Form5());
}

void TestRulesByControls::closeOverlay(const QString& which, const QString& how)
{
    QWidget* window = overlay(which);
    if (how == QLatin1String("desktop")) {
        // Closing through the QWindow takes the route of a close coming from the desktop, not a
        // direct call on the widget. The handle is null until the native window exists, so the
        // overlay must have been shown first.
        window->windowHandle()->close();
    } else {
        // Its own control: the chart, or the close text of the about window.
        QWidget* control = which == QLatin1String("help") ? static_cast<QWidget*>(m_run->HelpChart())
                                                          : m_run->AboutCloseText();
        QTest::mouseClick(control, Qt::LeftButton);
    }
}

void TestRulesByControls::overlayLocksBothWindows_data()
{
    QTest::addColumn<QString>("phase");
    // The name by which Control finds the action in the owner window, not the text in the menu.
    // Help goes by Hiraganahelp1 in the setup window and N1 in the quiz window; About1 serves
    // both.
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("which");
    // "desktop" closes through the window handle; any other word, here "own", clicks the overlay's
    // own control.
    QTest::addColumn<QString>("how");

    QTest::newRow("setup, Help..., chart") << "setup"
                                           << "Hiraganahelp1"
                                           << "help"
                                           << "own";
    QTest::newRow("setup, Help..., desktop close") << "setup"
                                                   << "Hiraganahelp1"
                                                   << "help"
                                                   << "desktop";
    QTest::newRow("setup, About..., close text") << "setup"
                                                 << "About1"
                                                 << "about"
                                                 << "own";
    QTest::newRow("setup, About..., desktop close") << "setup"
                                                    << "About1"
                                                    << "about"
                                                    << "desktop";
    QTest::newRow("quiz, Help..., chart") << "quiz"
                                          << "N1"
                                          << "help"
                                          << "own";
    QTest::newRow("quiz, Help..., desktop close") << "quiz"
                                                  << "N1"
                                                  << "help"
                                                  << "desktop";
    QTest::newRow("quiz, About..., close text") << "quiz"
                                                << "About1"
                                                << "about"
                                                << "own";
    QTest::newRow("quiz, About..., desktop close") << "quiz"
                                                   << "About1"
                                                   << "about"
                                                   << "desktop";
}

void TestRulesByControls::overlayLocksBothWindows()
{
    QFETCH(QString, phase);
    QFETCH(QString, item);
    QFETCH(QString, which);
    QFETCH(QString, how);

    // The owner is the window the overlay is opened from, and the one that must be left visible
    // and active when it closes.
    QMainWindow* owner = m_run->Form1();
    if (phase == QLatin1String("quiz")) {
        QVERIFY(m_run->StartNamedQuiz(QStringLiteral("Aiko"), 10));
        owner = m_run->Form2();
    }
    QWidget* window = overlay(which);
    Control<QAction>(owner, item)->trigger();
    QVERIFY(QTest::qWaitForWindowActive(window));

    // Names are joined by a space, so the quiz row with help expects "Form2 Form3": the owner
    // stays on view behind its overlay.
    QCOMPARE(m_run->VisibleWindows(), owner->objectName() + QLatin1Char(' ') + window->objectName());
    // Both forms are checked although only one is visible: the lock covers the hidden one too.
    QVERIFY(!m_run->Form1()->isEnabled());
    QVERIFY(!m_run->Form2()->isEnabled());
    QVERIFY(!owner->menuBar()->isEnabled());

    closeOverlay(which, how);
    // Nothing is waited for between the close and these checks, so hiding and unlocking must be
    // finished when the close returns. Only the activation of the owner, further down, may come
    // later.
    QVERIFY(window->isHidden());
    QCOMPARE(m_run->VisibleWindows(), owner->objectName());
    QVERIFY(m_run->Form1()->isEnabled());
    QVERIFY(m_run->Form2()->isEnabled());
    QVERIFY(owner->menuBar()->isEnabled());
    QVERIFY(QTest::qWaitForWindowActive(owner));
}

void TestRulesByControls::onlyOneOverlayAtATime_data()
{
    QTest::addColumn<QString>("which");
    QTest::newRow("help up") << "help";
    QTest::newRow("about up") << "about";
}

void TestRulesByControls::onlyOneOverlayAtATime()
{
    QFETCH(QString, which);

    if (which == QLatin1String("help"))
        m_run->ChooseMenuItem(m_run->Form1(), QStringLiteral("Help..."));
    else
        m_run->ChooseMenuItem(m_run->Form1(), QStringLiteral("About..."));
    QVERIFY(QTest::qWaitForWindowActive(overlay(which)));

    // The menus that would open the other overlay take no input now: a click
    // on the Help menu of the locked window opens nothing.
    QMenuBar* bar = m_run->Form1()->menuBar();
    QVERIFY(!bar->isEnabled());
    // Index 1 is the second title in the bar. value() gives null when the bar has fewer, which the
    // next check catches before the geometry is asked for.
    QAction* help = bar->actions().value(1);
    QVERIFY(help);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(help).center());
    // Two signs of an opened menu are ruled out: a title marked active in the bar, and a popup on
    // the screen.
    QVERIFY(!bar->activeAction());
    QVERIFY(!QApplication::activePopupWidget());
    QCOMPARE(m_run->VisibleWindows(), QStringLiteral("Form1 ") + overlay(which)->objectName());
}

void TestRulesByControls::keysTypedAheadOpenOneOverlay_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("Help..., then About...") << "Hiraganahelp1"
                                            << "About1";
    QTest::newRow("About..., then Help...") << "About1"
                                            << "Hiraganahelp1";
}

void TestRulesByControls::keysTypedAheadOpenOneOverlay()
{
    // Menu keys typed as one burst: the second item is chosen before the window manager has
    // activated the overlay the first one opened.
    QFETCH(QString, first);
    QFETCH(QString, second);
    Control<QAction>(m_run->Form1(), first)->trigger();
    // Checked straight after trigger(), with no wait for activation: the lock must come with the
    // opening itself, or the second item could slip in between.
    QVERIFY(!m_run->Form1()->isEnabled());
    QVERIFY(!m_run->Form2()->isEnabled());
    // Disabling a window does not by itself disable its actions, so the locked window alone would
    // not stop this trigger.
    Control<QAction>(m_run->Form1(), second)->trigger();
    const QString opened =
        first == QLatin1String("About1") ? QStringLiteral("Form5") : QStringLiteral("Form3");
    // With About1 first this expects "Form1 Form5". The same comparison follows the activation, in
    // case the second overlay turns up late.
    QCOMPARE(m_run->VisibleWindows(), QStringLiteral("Form1 ") + opened);
    QVERIFY(
        QTest::qWaitForWindowActive(first == QLatin1String("About1") ? overlay("about") : overlay("help")));
    QCOMPARE(m_run->VisibleWindows(), QStringLiteral("Form1 ") + opened);
}

void TestRulesByControls::resultsPhase()
{
    QVERIFY(m_run->StartNamedQuiz(QStringLiteral("Aiko"), 10));
    // Eight right and two wrong make up the ten questions asked for; the two numbers match the
    // quiz length in each test here.
    QVERIFY(m_run->FinishQuiz(8, 2));

    QCOMPARE(m_run->VisibleWindows(), QStringLiteral("Form6"));
    QVERIFY(!m_run->Form1()->isEnabled());
    QVERIFY(!m_run->Form2()->isEnabled());
    // The lock stops at Form1 and Form2. The results window must take input to be closed, and the
    // two overlays stay enabled though hidden.
    QVERIFY(m_run->Form6()->isEnabled());
    QVERIFY(m_run->Form3()->isEnabled());
    QVERIFY(m_run->Form5()->isEnabled());
    QCOMPARE(QApplication::activeWindow(), static_cast<QWidget*>(m_run->Form6()));
}

void TestRulesByControls::overlaysNeverEndTheProgram_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("how");
    QTest::newRow("help, chart") << "help"
                                 << "own";
    QTest::newRow("help, desktop close") << "help"
                                         << "desktop";
    QTest::newRow("about, close text") << "about"
                                       << "own";
    QTest::newRow("about, desktop close") << "about"
                                          << "desktop";
    QTest::newRow("results, Close") << "results"
                                    << "own";
    QTest::newRow("results, desktop close") << "results"
                                            << "desktop";
}

void TestRulesByControls::overlaysNeverEndTheProgram()
{
    QFETCH(QString, which);
    QFETCH(QString, how);

    // Watches Form7 from before the quiz starts to the end of the test, so a close request sent to
    // it on the way is counted even if the program keeps running.
    CloseCounter mainWindowCloses(m_run->Form7());

    QVERIFY(m_run->StartNamedQuiz(QStringLiteral("Aiko"), 10));
    // The close runs inside the event loop, so a quit it asks for, at once or
    // posted for later, ends that loop and is seen.
    if (which == QLatin1String("results")) {
        QVERIFY(m_run->FinishQuiz(10, 0));
        QVERIFY(!EndsTheProgram([&] {
            if (how == QLatin1String("desktop"))
                m_run->Form6()->windowHandle()->close();
            else
                QTest::mouseClick(m_run->ResultsClose(), Qt::LeftButton);
        }));
        // Closing the results leads back to the setup window, while an overlay closed in the other
        // branch leads back to the quiz it was opened from.
        QCOMPARE(m_run->VisibleWindows(), QStringLiteral("Form1"));
    } else {
        if (which == QLatin1String("help"))
            m_run->ChooseMenuItem(m_run->Form2(), QStringLiteral("Help..."));
        else
            m_run->ChooseMenuItem(m_run->Form2(), QStringLiteral("About..."));
        QVERIFY(QTest::qWaitForWindowActive(overlay(which)));
        QVERIFY(!EndsTheProgram([&] { closeOverlay(which, how); }));
        QCOMPARE(m_run->VisibleWindows(), QStringLiteral("Form2"));
    }
    QCOMPARE(mainWindowCloses.Count(), 0);
    // The results window is the only one visible in its phase, so with Qt's own rule switched on,
    // closing it could end the program.
    QVERIFY(!QApplication::quitOnLastWindowClosed());
}

void TestRulesByControls::comingBackToAnOverlayKeepsTheLock()
{
    m_run->ChooseMenuItem(m_run->Form1(), QStringLiteral("Help..."));
    QVERIFY(QTest::qWaitForWindowActive(m_run->Form3()));

    // Another program takes the focus, then the learner comes back.
    QWidget other;
    other.setWindowTitle(QStringLiteral("another program"));
    other.resize(100, 100);
    other.show();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(!m_run->Form1()->isEnabled());
    QVERIFY(!m_run->Form2()->isEnabled());
    other.hide();
    m_run->Form3()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_run->Form3()));
    // Form3 has now been activated twice, and the lock must hold through both the loss and the
    // return.
    QVERIFY(!m_run->Form1()->isEnabled());
    QVERIFY(!m_run->Form2()->isEnabled());

    QTest::mouseClick(m_run->HelpChart(), Qt::LeftButton);
    // One close must undo the lock however often the overlay was activated; a lock counted up at
    // each activation would still hold here.
    QVERIFY(m_run->Form1()->isEnabled());
    QVERIFY(m_run->Form2()->isEnabled());
}

void TestRulesByControls::fullRoundAfterResults()
{
    // After the results the setup window is fully usable: a second quiz and
    // both overlays from it work, and the results of the second quiz show.
    QVERIFY(m_run->StartNamedQuiz(QStringLiteral("Aiko"), 10));
    QVERIFY(m_run->FinishQuiz(3, 7));
    m_run->Form6()->close();
    // The setup window must be active before its menu is used, and the activation can arrive after
    // close() has returned.
    QVERIFY(QTest::qWaitForWindowActive(m_run->Form1()));

    m_run->ChooseMenuItem(m_run->Form1(), QStringLiteral("About..."));
    QVERIFY(QTest::qWaitForWindowActive(m_run->Form5()));
    QVERIFY(!m_run->Form1()->isEnabled());
    m_run->Form5()->windowHandle()->close();
    QVERIFY(m_run->Form1()->isEnabled());
    QVERIFY(QTest::qWaitForWindowActive(m_run->Form1()));

    QVERIFY(m_run->StartNamedQuiz(QStringLiteral("Aiko"), 25));
    // By now Form2 has been locked by the first results and again by the about window; a lock left
    // over from either would make the second quiz unplayable.
    QVERIFY(m_run->Form2()->isEnabled());
    QVERIFY(m_run->FinishQuiz(25, 0));
    QCOMPARE(m_run->VisibleWindows(), QStringLiteral("Form6"));
}

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// here, after the definition.
SORAMI_TEST_MAIN(TestRulesByControls)
#include "tst_rulesbycontrols.moc"
