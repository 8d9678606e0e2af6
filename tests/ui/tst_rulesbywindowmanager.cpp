// The rules between the windows against what real window managers do and the offscreen
// platform never does on its own: activations that arrive after a window was hidden, close
// commands sent to locked windows, windows destroyed by another program. (A locked window
// raised by the desktop is tried on real window managers: the offscreen platform never
// activates a disabled window.)
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "engine/QuizState.h"
#include "tests/support/StartedProgram.h"
#include "tests/support/TestMain.h"
#include "ui/common/MessageBox.h"
#include "ui/desktop/Placement.h"
#if QT_CONFIG(xcb)
#include "ui/desktop/WestonXwm.h"
#endif
#include "ui/desktop/WindowSystem.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"
#include "ui/windows/Unit3.h"
#include "ui/windows/Unit5.h"
#include "ui/windows/Unit6.h"
#include "ui/windows/Unit7.h"
#include "ui/windows/WindowProtocol.h"

namespace {

// What the window manager sends a window it activates; here it may come when the window
// is long hidden.
void deliverActivation(QWidget* window)
{
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(window, &activate);
}

// The desktop's close command (title-bar button, Alt+F4) as Qt hands it to a window.
bool deliverClose(QWidget* window)
{
    QCloseEvent close;
    QApplication::sendEvent(window, &close);
    return close.isAccepted();
}

// Keeps a window from hearing that it became active.
class ActivationHeldBack final : public QObject {
public:
    explicit ActivationHeldBack(QWidget* window) : m_window(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        return (watched == m_window && event->type() == QEvent::WindowActivate) ||
               QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_window;
};

// Records what a window shows when it is first painted after being shown.
class FirstPaint final : public QObject {
public:
    explicit FirstPaint(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }
    ~FirstPaint() override { qApp->removeEventFilter(this); }
    FirstPaint(const FirstPaint&) = delete;
    FirstPaint& operator=(const FirstPaint&) = delete;

    bool Seen() const { return m_seen; }
    QPoint Place() const { return m_place; }
    QStringList Texts() const { return m_texts; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == m_window) {
            m_seen = true;
            m_place = m_window->pos();
            for (const char* name : {"Label1", "Label2", "Label3", "Label4", "Label5"})
                m_texts << Control<QLabel>(m_window, QString::fromLatin1(name))->text();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_window;
    bool m_seen = false;
    QPoint m_place;
    QStringList m_texts;
};

#if QT_CONFIG(xcb)
// A window manager that shows each window where it chooses and keeps no place the program
// asks for, as weston's X window manager does; it tells the window nothing, and only asking
// the window system says where the window stands: weston's own way of following windows, told
// where they stand by the test.
class PlacesOfItsOwn final {
public:
    PlacesOfItsOwn() { desktop::Use(std::make_unique<Weston>(m_shownAt)); }
    ~PlacesOfItsOwn() { desktop::ChooseAgain(); }
    PlacesOfItsOwn(const PlacesOfItsOwn&) = delete;
    PlacesOfItsOwn& operator=(const PlacesOfItsOwn&) = delete;

    void Shows(const QWidget* window, QPoint inside) { m_shownAt.insert(window, inside); }

private:
    // Shows a window it has been told of where it was told, and a window made anew with its
    // inside a frame's width in from where it was made, saying so once it is shown, as the X
    // server says a window was mapped.
    class Weston final : public x11::WestonXwm, public QObject {
    public:
        explicit Weston(const QHash<const QWidget*, QPoint>& shownAt)
            : WestonXwm("Weston WM"), m_shownAt(shownAt)
        {
        }
        std::optional<QPoint> InsideOnScreen(const QWidget* window) const override
        {
            if (const auto it = m_shownAt.constFind(window); it != m_shownAt.cend())
                return *it;
            if (const auto made = m_madeAt.constFind(window); made != m_madeAt.cend()) {
                const QMargins frame = placement::FrameOf(window);
                return *made + QPoint(frame.left(), frame.top());
            }
            return std::nullopt;
        }
        void PlaceAnew(QWidget* window, QPoint outerTopLeft) override
        {
            const bool madeAnew = !window->isVisible();
            WestonXwm::PlaceAnew(window, outerTopLeft);
            if (madeAnew) {
                m_madeAt.insert(window, window->geometry().topLeft());
                window->installEventFilter(this);
            }
        }

    protected:
        bool Framed(const QWidget*) const override { return true; }
        // As Qt takes the place a window manager tells of: believed, with nothing asked.
        void TellQtItsPlace(QWidget* window, QPoint inside) override
        {
            window->setGeometry(QRect(inside, window->size()));
        }
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Show) {
                QPointer<QWidget> shown(static_cast<QWidget*>(watched));
                QMetaObject::invokeMethod(
                    this,
                    [this, shown] {
                        if (shown)
                            WindowMoved(shown);
                    },
                    Qt::QueuedConnection);
            }
            return QObject::eventFilter(watched, event);
        }

    private:
        const QHash<const QWidget*, QPoint>& m_shownAt;
        QHash<const QWidget*, QPoint> m_madeAt;
    };

    QHash<const QWidget*, QPoint> m_shownAt;
};

#endif

// The learner's pointer coming into a window, as the desktop delivers it.
void deliverEnter(QWidget* window)
{
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), window->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(window, &enter);
}

} // namespace

class TestRulesByWindowManager final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void lateActivationOfAClosedOverlay_data();
    void lateActivationOfAClosedOverlay();
    void lateActivationOfClosedResults();
    void lateActivationOfTheHiddenQuizWindow();
    void closeRefusedWhileLocked_data();
    void closeRefusedWhileLocked();
    void closeRefusedBehindResults();
    void focusGivenBackOnUnlock_data();
    void focusGivenBackOnUnlock();
    void focusGivenBackAfterResults();
    void resultsReadyBeforeFirstPaint();
    void overlayDestroyedFromOutside_data();
    void overlayDestroyedFromOutside();
    void sharedPlaceKeptOnTheScreen_data();
    void sharedPlaceKeptOnTheScreen();
    void shownWhereTheWindowManagerChose_data();
    void shownWhereTheWindowManagerChose();
    void sharedPlaceIsTheOneSeen();
    void sharedPlaceAtTheOutputsCorner_data();
    void sharedPlaceAtTheOutputsCorner();

private:
    // The help and about windows, each opened from the setup and from the quiz window.
    static void overlaysOverWindows();

    std::unique_ptr<StartedProgram> m_run;
};

void TestRulesByWindowManager::init()
{
    m_run = std::make_unique<StartedProgram>();
    QVERIFY(m_run->ReachSetup());
}

void TestRulesByWindowManager::cleanup() { m_run.reset(); }

void TestRulesByWindowManager::overlaysOverWindows()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("from");
    QTest::newRow("help over setup") << "help"
                                     << "setup";
    QTest::newRow("about over setup") << "about"
                                      << "setup";
    QTest::newRow("help over quiz") << "help"
                                    << "quiz";
    QTest::newRow("about over quiz") << "about"
                                     << "quiz";
}

void TestRulesByWindowManager::lateActivationOfAClosedOverlay_data() { overlaysOverWindows(); }

void TestRulesByWindowManager::lateActivationOfAClosedOverlay()
{
    QFETCH(QString, which);
    QFETCH(QString, from);
    if (from == QLatin1String("quiz"))
        QVERIFY(m_run->StartNamedQuiz(QStringLiteral("Aiko"), 10));
    const QString phase = from == QLatin1String("quiz") ? QStringLiteral("Form2") : QStringLiteral("Form1");
    QWidget* overlay = m_run->OpenOverlay(which, from);
    QVERIFY(overlay);
    QVERIFY(overlay->close());
    QVERIFY(m_run->Form1()->isEnabled());

    // The activation of the quick click that closed it arrives now.
    deliverActivation(overlay);
    QCoreApplication::processEvents();
    QVERIFY(m_run->Form1()->isEnabled());
    QVERIFY(m_run->Form2()->isEnabled());
    QCOMPARE(m_run->VisibleWindows(), phase);
}

void TestRulesByWindowManager::lateActivationOfClosedResults()
{
    QVERIFY(m_run->StartNamedQuiz(QStringLiteral("Aiko"), 3));
    QVERIFY(m_run->FinishQuiz(2, 1));
    QVERIFY(m_run->Form6()->close());
    QCOMPARE(m_run->VisibleWindows(), QStringLiteral("Form1"));

    deliverActivation(m_run->Form6());
    QCoreApplication::processEvents();
    // The setup window stays up: the program never leaves the learner without a window.
    QCOMPARE(m_run->VisibleWindows(), QStringLiteral("Form1"));
    QVERIFY(m_run->Form1()->isEnabled());
    QVERIFY(m_run->Form2()->isEnabled());
}

void TestRulesByWindowManager::lateActivationOfTheHiddenQuizWindow()
{
    // Main Menu while a verdict is up, then a late activation of the hidden quiz window: the
    // next quiz still starts with the focus in the answer box, so keys alone can play it.
    QVERIFY(m_run->StartNamedQuiz(QStringLiteral("Aiko"), 10));
    auto* answer = m_run->AnswerBox();
    QTest::keyClicks(answer, QStringLiteral("ka"));
    QTest::keyClick(answer, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), m_run->NextButton());
    MessageBox::SetNextAnswer(true);
    m_run->ChooseMenuItem(m_run->Form2(), QStringLiteral("Main Menu"));
    QVERIFY(m_run->Form2()->isHidden());
    deliverActivation(m_run->Form2());
    QCoreApplication::processEvents();

    QVERIFY(QTest::qWaitForWindowActive(m_run->Form1()));
    QVERIFY(m_run->StartNamedQuiz(QStringLiteral("Aiko"), 10));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(answer));
}

void TestRulesByWindowManager::closeRefusedWhileLocked_data() { overlaysOverWindows(); }

void TestRulesByWindowManager::closeRefusedWhileLocked()
{
    QFETCH(QString, which);
    QFETCH(QString, from);
    if (from == QLatin1String("quiz"))
        QVERIFY(m_run->StartNamedQuiz(QStringLiteral("Aiko"), 10));
    QWidget* locked = from == QLatin1String("quiz") ? static_cast<QWidget*>(m_run->Form2())
                                                    : static_cast<QWidget*>(m_run->Form1());
    QWidget* overlay = m_run->OpenOverlay(which, from);
    QVERIFY(overlay);
    const QString before = m_run->VisibleWindows();

    bool accepted = true;
    QVERIFY(!EndsTheProgram([&] { accepted = deliverClose(locked); }));
    QVERIFY(!accepted);
    QCOMPARE(m_run->VisibleWindows(), before);
    QVERIFY(!locked->isEnabled());
    QVERIFY(QTest::qWaitForWindowActive(overlay));

    // Once the overlay is closed, the same command ends the program as ever.
    QVERIFY(overlay->close());
    QVERIFY(EndsTheProgram([&] { deliverClose(locked); }));
}

void TestRulesByWindowManager::closeRefusedBehindResults()
{
    // Enter on the last NEXT and Alt+F4 at once: the close reaches the quiz window that the
    // results window has just locked.
    QVERIFY(m_run->StartNamedQuiz(QStringLiteral("Aiko"), 3));
    QVERIFY(m_run->FinishQuiz(3, 0));
    bool accepted = true;
    QVERIFY(!EndsTheProgram([&] { accepted = deliverClose(m_run->Form2()); }));
    QVERIFY(!accepted);
    QCOMPARE(m_run->VisibleWindows(), QStringLiteral("Form6"));
    QCOMPARE(m_run->State().CorrectCount, 3.0);
}

void TestRulesByWindowManager::focusGivenBackOnUnlock_data()
{
    QTest::addColumn<QString>("which");
    QTest::newRow("help") << "help";
    QTest::newRow("about") << "about";
}

void TestRulesByWindowManager::focusGivenBackOnUnlock()
{
    QFETCH(QString, which);
    auto* option = m_run->HintBox();
    auto* name = m_run->NameBox();
    option->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(option));

    QWidget* overlay = m_run->OpenOverlay(which, QStringLiteral("setup"));
    QVERIFY(overlay);
    QVERIFY(overlay->close());
    QVERIFY(QTest::qWaitForWindowActive(m_run->Form1()));
    QCOMPARE(m_run->Form1()->focusWidget(), static_cast<QWidget*>(option));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(option));
    // A Space now ticks the option, as the learner expects, and leaves the name alone.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(option->isChecked());
    QCOMPARE(name->text(), QStringLiteral("Tarvinel"));
}

void TestRulesByWindowManager::focusGivenBackAfterResults()
{
    auto* mistakenFirst = m_run->MistakenFirstBox();
    QVERIFY(m_run->StartNamedQuiz(QStringLiteral("Aiko"), 3));
    // The quiz was started by mouse; the setup window's focus was on the last control used.
    QWidget* before = m_run->Form1()->focusWidget();
    QVERIFY(before);
    QVERIFY(before != m_run->NameBox());
    QVERIFY(m_run->FinishQuiz(1, 2));
    QVERIFY(m_run->Form6()->close());
    QVERIFY(QTest::qWaitForWindowActive(m_run->Form1()));
    QCOMPARE(m_run->Form1()->focusWidget(), before);
    QVERIFY(!mistakenFirst->isChecked());
}

void TestRulesByWindowManager::resultsReadyBeforeFirstPaint()
{
    QVERIFY(m_run->StartNamedQuiz(QStringLiteral("Aiko"), 3));
    // The learner moved the quiz window during the quiz.
    m_run->Form2()->move(m_run->Form2()->pos() + QPoint(31, 17));
    const QPoint quizPlace = m_run->Form2()->pos();
    sorami::QuizState& state = m_run->State();
    state.RecordCorrect();
    state.RecordCorrect();
    m_run->AnswerByKeys(false);

    // The window manager's activation comes after the first frame, if at all.
    ActivationHeldBack heldBack(m_run->Form6());
    FirstPaint paint(m_run->Form6());
    m_run->ClickNext();
    QTRY_VERIFY(paint.Seen());
    QCOMPARE(paint.Place(), quizPlace);
    QCOMPARE(paint.Texts(), (QStringList{QStringLiteral("Aiko"), QStringLiteral("3"), QStringLiteral("2"),
                                         QStringLiteral("1"), QStringLiteral("67%")}));
}

void TestRulesByWindowManager::sharedPlaceKeptOnTheScreen_data()
{
    QTest::addColumn<QPoint>("quizAt");
    QTest::addColumn<QPoint>("resultsAt");
    QTest::newRow("on the screen") << QPoint(60, 40) << QPoint(60, 40);
    QTest::newRow("above it") << QPoint(60, -45) << QPoint(60, 0);
    QTest::newRow("left of it") << QPoint(-30, 40) << QPoint(0, 40);
    QTest::newRow("both") << QPoint(-30, -45) << QPoint(0, 0);
}

void TestRulesByWindowManager::sharedPlaceKeptOnTheScreen()
{
    // The quiz window stands partly off the screen's top or left (a window manager showed it
    // elsewhere than the program put it, or the learner dragged it there): the results window
    // taking its place keeps its title bar on the screen.
    QFETCH(QPoint, quizAt);
    QFETCH(QPoint, resultsAt);
    QVERIFY(m_run->StartNamedQuiz(QStringLiteral("Aiko"), 1));
    m_run->Form2()->move(quizAt);
    QVERIFY(m_run->FinishQuiz(1, 0));
    QCOMPARE(m_run->Form6()->pos(), resultsAt);
}

void TestRulesByWindowManager::shownWhereTheWindowManagerChose_data()
{
    QTest::addColumn<QString>("news");
    QTest::newRow("the program asks for a place") << "place asked";
    QTest::newRow("the pointer comes in") << "pointer in";
    QTest::newRow("the window becomes active") << "activated";
}

void TestRulesByWindowManager::shownWhereTheWindowManagerChose()
{
#if !QT_CONFIG(xcb)
    QSKIP("weston's X window manager is built only where Qt has its X11 platform");
#else
    // Under a window manager that keeps no place, the setup window stands where it was shown
    // (or dragged to), and Qt is to know it: menus open under their titles there.
    QFETCH(QString, news);
    PlacesOfItsOwn windowManager;
    TForm1* setup = m_run->Form1();
    const QPoint shownAt = setup->geometry().topLeft() + QPoint(-137, 91);
    windowManager.Shows(setup, shownAt);
    if (news == QLatin1String("place asked"))
        placement::MoveOuter(setup, shownAt + QPoint(40, 30));
    else if (news == QLatin1String("pointer in"))
        deliverEnter(setup);
    else
        deliverActivation(setup);
    QCOMPARE(setup->geometry().topLeft(), shownAt);
    QCOMPARE(setup->mapToGlobal(QPoint(0, 0)), shownAt);
#endif
}

void TestRulesByWindowManager::sharedPlaceIsTheOneSeen()
{
#if !QT_CONFIG(xcb)
    QSKIP("weston's X window manager is built only where Qt has its X11 platform");
#else
    // Each window taking the shared place takes it where the learner saw the one before,
    // never where the program last asked the window manager to put it.
    PlacesOfItsOwn windowManager;
    const QPoint setupSeen = m_run->Form1()->geometry().topLeft() + QPoint(-120, 70);
    windowManager.Shows(m_run->Form1(), setupSeen);
    deliverEnter(m_run->Form1());
    QVERIFY(m_run->StartNamedQuiz(QStringLiteral("Aiko"), 1));
    QTRY_COMPARE(m_run->Form2()->geometry().topLeft(), setupSeen);

    const QPoint quizSeen = setupSeen + QPoint(-32, -32);
    windowManager.Shows(m_run->Form2(), quizSeen);
    deliverEnter(m_run->Form2());
    QVERIFY(m_run->FinishQuiz(1, 0));
    QCOMPARE(m_run->Form6()->geometry().topLeft(), quizSeen);
#endif
}

void TestRulesByWindowManager::sharedPlaceAtTheOutputsCorner_data()
{
    QTest::addColumn<bool>("leftThere");
    // weston frames each new window at the output's corner first and moves it to its place a
    // moment later: a window placed by it meanwhile takes the place it is on its way to.
    QTest::newRow("on its way") << false;
    // On a busy machine weston now and then leaves it at the corner for seconds: the learner sees
    // it there, so its menus open there, and the window that takes its place takes it there, not
    // at the place the program gave the window.
    QTest::newRow("left there") << true;
}

void TestRulesByWindowManager::sharedPlaceAtTheOutputsCorner()
{
#if !QT_CONFIG(xcb)
    QSKIP("weston's X window manager is built only where Qt has its X11 platform");
#else
    QFETCH(bool, leftThere);
    PlacesOfItsOwn windowManager;
    QWidget* quiz = m_run->Form2();
    const QMargins frame = placement::FrameOf(quiz);
    const QPoint corner(frame.left(), frame.top());
    const QPoint setupAt = placement::OuterTopLeft(m_run->Form1());
    QVERIFY(setupAt != QPoint(0, 0));
    // Framed there at its first showing.
    windowManager.Shows(quiz, corner);
    QVERIFY(m_run->StartNamedQuiz(QStringLiteral("Aiko"), 1));
    QCoreApplication::processEvents();
    if (!leftThere) {
        QCOMPARE(placement::OuterTopLeft(quiz), setupAt);
        QVERIFY(m_run->FinishQuiz(1, 0));
        QCOMPARE(placement::OuterTopLeft(m_run->Form6()), setupAt);
        return;
    }
    deliverEnter(quiz);
    QTRY_COMPARE(quiz->geometry().topLeft(), corner);
    QCOMPARE(quiz->mapToGlobal(QPoint(0, 0)), corner);
    QVERIFY(m_run->FinishQuiz(1, 0));
    // Made a pixel in from the very corner, which weston takes for no place given.
    const QPoint results = m_run->Form6()->geometry().topLeft() - corner;
    QVERIFY2(results.manhattanLength() <= 2,
             qPrintable(QStringLiteral("results made at (%1,%2), the quiz window stood at the corner")
                            .arg(m_run->Form6()->x())
                            .arg(m_run->Form6()->y())));
#endif
}

void TestRulesByWindowManager::overlayDestroyedFromOutside_data()
{
    QTest::addColumn<QString>("which");
    QTest::newRow("help") << "help";
    QTest::newRow("about") << "about";
    QTest::newRow("results") << "results";
}

void TestRulesByWindowManager::overlayDestroyedFromOutside()
{
    QFETCH(QString, which);
    QWidget* gone = nullptr;
    if (which == QLatin1String("results")) {
        QVERIFY(m_run->StartNamedQuiz(QStringLiteral("Aiko"), 3));
        QVERIFY(m_run->FinishQuiz(2, 1));
        gone = m_run->Form6();
    } else {
        gone = m_run->OpenOverlay(which, QStringLiteral("setup"));
        QVERIFY(gone);
    }
    emit desktop::Events().ChangedFromOutside(gone, desktop::OutsideChange::Destroyed);
    QCOMPARE(m_run->VisibleWindows(), QStringLiteral("Form1"));
    QVERIFY(m_run->Form1()->isEnabled());
    QVERIFY(m_run->Form2()->isEnabled());

    // The window comes back, and locks, at its next opening.
    if (which == QLatin1String("results")) {
        QVERIFY(m_run->StartNamedQuiz(QStringLiteral("Aiko"), 1));
        QVERIFY(m_run->FinishQuiz(1, 0));
    } else {
        QVERIFY(m_run->OpenOverlay(which, QStringLiteral("setup")));
    }
    QVERIFY(gone->isVisible());
    QVERIFY(!m_run->Form1()->isEnabled());
}

SORAMI_TEST_MAIN(TestRulesByWindowManager)
#include "tst_rulesbywindowmanager.moc"
