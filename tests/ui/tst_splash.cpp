// The splash window: its look, the five-second hand-over and the maker's link.
#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <memory>

#include "tests/support/StartedProgram.h"
#include "tests/support/TestMain.h"
#include "ui/common/HomePages.h"
#include "ui/common/MessageBox.h"
#include "ui/desktop/WindowSystem.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit7.h"
#include "ui/windows/WindowProtocol.h"

class TestSplash final : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void labels_data();
    void labels();
    void picture();
    void timerArmedOnlyByActivation();
    void handsOverWhenNeverActivated();
    void activationStopsTheFallback();
    void laterActivationDoesNotRestartTimer();
    void handOver();
    void splashStaysWhereTheSetupWindowIsNeverShown();
    void timerFiresIntoHandOver();
    void linkOpensMakerPage();
    void pictureAndCreditDoNothing_data();
    void pictureAndCreditDoNothing();
};

void TestSplash::cleanup()
{
    homepages::SetOpener({});
    desktop::Use(nullptr);
}

void TestSplash::labels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("underlined");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<Qt::CursorShape>("cursor");

    QTest::newRow("credit") << "Label1"
                            << "Developed by Tarvinel" << QPoint(32, 104) << 14 << true << false
                            << QColor(0xDD, 0x6F, 0x00) << Qt::ArrowCursor;
    QTest::newRow("link") << "Label2"
                          << "https://tarvinel.example" << QPoint(72, 136) << 12 << false << true
                          << QColor(0xFF, 0x80, 0x00) << Qt::PointingHandCursor;
}

void TestSplash::labels()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QPoint, position);
    QFETCH(int, points);
    QFETCH(bool, bold);
    QFETCH(bool, underlined);
    QFETCH(QColor, colour);
    QFETCH(Qt::CursorShape, cursor);

    StartedProgram run;
    auto* label = Control<QLabel>(run.Form7(), name);
    QCOMPARE(label->text(), text);
    QCOMPARE(label->pos(), position);
    QCOMPARE(label->font().family(), VerdanaFamily());
    QCOMPARE(label->font().pointSize(), points);
    QCOMPARE(label->font().bold(), bold);
    QCOMPARE(label->font().underline(), underlined);
    QCOMPARE(label->palette().color(QPalette::WindowText), colour);
    QCOMPARE(label->cursor().shape(), cursor);
    QVERIFY(!label->autoFillBackground());
    // The whole text is shown, and inside the picture.
    QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(text));
    QVERIFY(label->geometry().right() < 328 - 4);
}

void TestSplash::picture()
{
    StartedProgram run;
    auto* picture = run.SplashPicture();
    QCOMPARE(picture->geometry(), QRect(0, 0, 328, 176));
    QCOMPARE(picture->pixmap().size(), QSize(328, 176));
}

namespace {

// The offscreen platform's window system, on a desktop that does or does not make windows
// active.
class Activating final : public desktop::WindowSystem {
public:
    explicit Activating(bool activates) : m_activates(activates) {}
    bool ActivatesWindows() const override { return m_activates; }

private:
    bool m_activates;
};

// Keeps every window from hearing that it became active, as when the desktop leaves the
// focus with another program while this one starts.
class ActivationHeldBack final : public QObject {
public:
    int HeldBack() const { return m_heldBack; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::WindowActivate)
            return QObject::eventFilter(watched, event);
        ++m_heldBack;
        return true;
    }

private:
    int m_heldBack = 0;
};

// Whether the setup window was on the screen when the splash went.
class SplashGoing final : public QObject {
public:
    SplashGoing(QWidget* splash, QWidget* setup) : m_setup(setup) { splash->installEventFilter(this); }

    bool Gone() const { return m_gone; }
    bool SetupShownThen() const { return m_setupShown; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && !m_gone) {
            m_gone = true;
            m_setupShown = m_setup->windowHandle() && m_setup->windowHandle()->isExposed();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_setup;
    bool m_gone = false;
    bool m_setupShown = false;
};

// Keeps a window from hearing that the window system has put it on the screen, as with a
// window manager that never maps it.
class ExposureHeldBack final : public QObject {
public:
    explicit ExposureHeldBack(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }
    ~ExposureHeldBack() override { qApp->removeEventFilter(this); }
    ExposureHeldBack(const ExposureHeldBack&) = delete;
    ExposureHeldBack& operator=(const ExposureHeldBack&) = delete;

    int HeldBack() const { return m_heldBack; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Expose || watched != m_window->windowHandle())
            return QObject::eventFilter(watched, event);
        ++m_heldBack;
        return true;
    }

private:
    QWidget* m_window;
    int m_heldBack = 0;
};

} // namespace

void TestSplash::timerArmedOnlyByActivation()
{
    // A desktop that activates windows but left the focus with another program as the program
    // started (a window manager set not to focus new windows).
    desktop::Use(std::make_unique<Activating>(true));
    ActivationHeldBack heldBack;
    qApp->installEventFilter(&heldBack);
    StartedProgram run;
    auto* timer = run.SplashTimer();
    QCOMPARE(timer->interval(), 5000);
    // A coarse timer may fire 5 % early, a quarter of a second before the five seconds.
    QCOMPARE(timer->timerType(), Qt::PreciseTimer);
    // Shown, and its activation came and was held back: the wait has not begun, and no
    // countdown from the showing stands in for it.
    QVERIFY(run.Form7()->isVisible());
    QTRY_VERIFY(heldBack.HeldBack() > 0);
    QVERIFY(!timer->isActive());
    QVERIFY(!run.HandOverFallback()->isActive());
    qApp->removeEventFilter(&heldBack);

    // Another window becoming active does not start it either; the splash window does.
    QWidget other;
    other.show();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(!timer->isActive());
    run.Form7()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(run.Form7()));
    QVERIFY(timer->isActive());
    QVERIFY(run.Form1()->isHidden());
}

void TestSplash::handsOverWhenNeverActivated()
{
    // A desktop that never activates a window (an X display without a window manager): five
    // seconds after it was shown the splash hands over all the same.
    desktop::Use(std::make_unique<Activating>(false));
    ActivationHeldBack heldBack;
    qApp->installEventFilter(&heldBack);
    StartedProgram run;
    auto* fallback = run.HandOverFallback();
    QVERIFY(fallback->isActive());
    QCOMPARE(fallback->interval(), 5000);
    QCOMPARE(fallback->timerType(), Qt::PreciseTimer);
    QVERIFY(!run.SplashTimer()->isActive());
    fallback->setInterval(1);
    QTRY_VERIFY(run.Form1()->isVisible());
    QTRY_VERIFY(run.Form7()->isHidden());
    qApp->removeEventFilter(&heldBack);
}

void TestSplash::activationStopsTheFallback()
{
    // Where the activation comes after all, the five seconds count from it, not from the
    // showing.
    desktop::Use(std::make_unique<Activating>(false));
    ActivationHeldBack heldBack;
    qApp->installEventFilter(&heldBack);
    StartedProgram run;
    auto* fallback = run.HandOverFallback();
    qApp->removeEventFilter(&heldBack);
    QVERIFY(fallback->isActive());
    // The learner comes to the splash window from another program's window.
    QWidget other;
    other.show();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    run.Form7()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(run.Form7()));
    QVERIFY(run.SplashTimer()->isActive());
    QVERIFY(!fallback->isActive());
}

void TestSplash::laterActivationDoesNotRestartTimer()
{
    StartedProgram run;
    auto* timer = run.SplashTimer();
    QVERIFY(QTest::qWaitForWindowActive(run.Form7()));
    const int firstRun = timer->timerId();
    QVERIFY(firstRun > 0);

    // Activated again, as after the learner came back from the browser.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(run.Form7(), &activate);
    QCOMPARE(timer->timerId(), firstRun);

    // Another window takes the focus and the splash window gets it back.
    QWidget other;
    other.show();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    run.Form7()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(run.Form7()));
    QVERIFY(timer->isActive());
    QCOMPARE(timer->timerId(), firstRun);
}

void TestSplash::handOver()
{
    StartedProgram run;
    QVERIFY(QTest::qWaitForWindowActive(run.Form7()));
    auto* timer = run.SplashTimer();
    // The setup window first, and the splash only once that is on the screen: one of the two
    // is seen at every moment.
    const SplashGoing going(run.Form7(), run.Form1());
    run.SplashTimeout();
    QVERIFY(run.Form1()->isVisible());
    QVERIFY(!timer->isActive());
    QTRY_VERIFY(going.Gone());
    QVERIFY(going.SetupShownThen());
    QVERIFY(run.Form7()->isHidden());
    QVERIFY(QTest::qWaitForWindowActive(run.Form1()));

    // Nothing brings the splash window back, also when the setup window is hidden and shown.
    run.Form1()->hide();
    run.Form1()->show();
    QVERIFY(QTest::qWaitForWindowActive(run.Form1()));
    QVERIFY(run.Form7()->isHidden());
    QVERIFY(!timer->isActive());
}

void TestSplash::splashStaysWhereTheSetupWindowIsNeverShown()
{
    // A window system that never says the setup window is on the screen: the splash stays up
    // meanwhile, and goes a moment later all the same.
    StartedProgram run;
    QVERIFY(QTest::qWaitForWindowActive(run.Form7()));
    const ExposureHeldBack heldBack(run.Form1());
    run.SplashTimeout();
    QVERIFY(run.Form1()->isVisible());
    QTRY_VERIFY(heldBack.HeldBack() > 0);
    QCoreApplication::processEvents();
    QVERIFY(run.Form7()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(run.Form7()->isHidden(), WindowProtocol::SplashLingersMs + 2000);
    QVERIFY(run.Form1()->isVisible());
}

void TestSplash::timerFiresIntoHandOver()
{
    StartedProgram run;
    auto* timer = run.SplashTimer();
    // The interval shortened so the real timer event does the hand-over.
    timer->setInterval(1);
    QVERIFY(QTest::qWaitForWindowActive(run.Form7()));
    QTRY_VERIFY(run.Form1()->isVisible());
    QTRY_VERIFY(run.Form7()->isHidden());
    QVERIFY(!timer->isActive());
}

void TestSplash::linkOpensMakerPage()
{
    QList<QUrl> opened;
    homepages::SetOpener([&opened](const QUrl& url) {
        opened << url;
        return false; // no browser: the click fails without a word
    });
    StartedProgram run;
    QVERIFY(QTest::qWaitForWindowActive(run.Form7()));
    auto* timer = run.SplashTimer();
    const int counting = timer->timerId();

    QTest::mouseClick(run.SplashLink(), Qt::LeftButton);
    QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("https://tarvinel.example/"))});
    QVERIFY(MessageBox::RecordedTexts().isEmpty());
    QVERIFY(run.Form7()->isVisible());
    QCOMPARE(timer->timerId(), counting);

    // A right click is no click.
    QTest::mouseClick(run.SplashLink(), Qt::RightButton);
    QCOMPARE(opened.size(), 1);
}

void TestSplash::pictureAndCreditDoNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("picture") << "Image1";
    QTest::newRow("credit") << "Label1";
}

void TestSplash::pictureAndCreditDoNothing()
{
    QFETCH(QString, name);
    bool opened = false;
    homepages::SetOpener([&opened](const QUrl&) { return opened = true; });
    StartedProgram run;
    QVERIFY(QTest::qWaitForWindowActive(run.Form7()));
    QTest::mouseClick(Control<QWidget>(run.Form7(), name), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!opened);
    QVERIFY(run.Form7()->isVisible());
    QVERIFY(run.Form1()->isHidden());
}

SORAMI_TEST_MAIN(TestSplash)
#include "tst_splash.moc"
