// Every window on a small or scaled screen: run once per screen (the offscreen platform's
// configuration file and QT_SCALE_FACTOR, see CMakeLists.txt). Where the windows do not fit,
// each stands inside the screen's free area and a quiz is started with a real click on the
// start plaque, reached with the mouse wheel, and played to its results; where they fit,
// every window is exactly as it is built.
#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QWheelEvent>

#include <memory>
#include <optional>

#include "engine/QuizState.h"
#include "tests/support/StartedProgram.h"
#include "tests/support/TestMain.h"
#include "ui/common/MessageBox.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"
#include "ui/windows/Unit3.h"
#include "ui/windows/Unit5.h"
#include "ui/windows/Unit6.h"
#include "ui/windows/Unit7.h"

namespace {

// The windows' insides as they are built: the picture, and the menu bar above it.
struct Natural {
    const char* Window;
    QSize Picture;
    bool Menu;
};
constexpr Natural Naturals[] = {{"Form7", {328, 176}, false},
                                {"Form1", {482, 324}, true},
                                {"Form2", {484, 320}, true},
                                {"Form5", {206, 226}, false},
                                {"Form6", {484, 323}, false}};

QString describe(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Whether `window`'s outer frame lies inside the free area of its screen.
bool insideFreeArea(const QWidget* window, QString& seen)
{
    const QRect free = window->screen()->availableGeometry();
    const QRect outer = window->frameGeometry();
    seen = QStringLiteral("%1 at %2 on the free area %3")
               .arg(window->objectName(), describe(outer), describe(free));
    return free.contains(outer);
}

// The point of `window` where `control`'s middle shows, if the learner can see it there: inside
// the window, inside the screen, and not covered by anything else of the window.
std::optional<QPoint> seenAt(QWidget* window, QWidget* control)
{
    const QPoint at = control->mapTo(window, control->rect().center());
    if (!window->rect().contains(at) ||
        !window->screen()->availableGeometry().contains(window->mapToGlobal(at)))
        return std::nullopt;
    if (window->childAt(at) != control)
        return std::nullopt;
    return at;
}

// One notch of the mouse wheel at `at` of `window`, as the window system delivers it: to the
// control under the point, and up through its parents until one takes it. (Qt passes a wheel
// event on to the parents only when it comes from the window system, which a test cannot send.)
void wheel(QWidget* window, QPoint at, QPoint notch)
{
    for (QWidget* control = window->childAt(at) ? window->childAt(at) : window; control != nullptr;
         control = control->isWindow() ? nullptr : control->parentWidget()) {
        QWheelEvent event(QPointF(control->mapFrom(window, at)), QPointF(window->mapToGlobal(at)), QPoint(),
                          notch, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(control, &event);
        if (event.isAccepted())
            return;
    }
}

// Turns the wheel over `window` (across for the part right of the view, down for the part
// below it) until `control` can be seen; where it shows, or nothing when it never does.
std::optional<QPoint> scrollToSee(QWidget* window, QWidget* control)
{
    for (int notch = 0; notch < 40; ++notch) {
        if (const std::optional<QPoint> at = seenAt(window, control))
            return at;
        const QPoint where = control->mapTo(window, control->rect().center());
        const QPoint middle = window->rect().center();
        // Scroll bars are narrower than this margin: a control under one is scrolled on.
        constexpr int Margin = 30;
        if (where.x() > window->width() - Margin)
            wheel(window, middle, QPoint(-120, 0));
        else if (where.y() > window->height() - Margin)
            wheel(window, middle, QPoint(0, -120));
        else if (where.x() < 0)
            wheel(window, middle, QPoint(120, 0));
        else
            wheel(window, middle, QPoint(0, 120));
        QCoreApplication::processEvents();
    }
    return std::nullopt;
}

// A left click at `at` of `window`, as the window system delivers it.
void clickAt(QWidget* window, QPoint at)
{
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
}

} // namespace

class TestSmallScreen final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void windowsFitAndAQuizRuns();
    void windowsAsBuiltWhereTheyFit();
    void followsTheScreenItIsMovedTo();

private:
    // Whether the windows, as built, fit this screen's free area.
    bool WindowsFitAsBuilt() const;
    std::unique_ptr<StartedProgram> m_run;
};

void TestSmallScreen::init() { m_run = std::make_unique<StartedProgram>(); }

void TestSmallScreen::cleanup() { m_run.reset(); }

bool TestSmallScreen::WindowsFitAsBuilt() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize free = screen->availableGeometry().size();
    // The offscreen platform's frame; the menu bar as the setup window draws it.
    const QMargins frame =
        m_run->Form1()->windowHandle() ? m_run->Form1()->windowHandle()->frameMargins() : QMargins();
    const int menu = m_run->Form1()->menuWidget()->sizeHint().height();
    for (const Natural& natural : Naturals) {
        const bool framed =
            !(m_run->Window(QString::fromLatin1(natural.Window))->windowFlags() & Qt::FramelessWindowHint);
        const QSize inside = natural.Picture + QSize(0, natural.Menu ? menu : 0);
        const QSize withFrame = framed ? inside.grownBy(frame) : inside;
        if (withFrame.width() > free.width() || withFrame.height() > free.height())
            return false;
    }
    return true;
}

void TestSmallScreen::windowsFitAndAQuizRuns()
{
    QVERIFY(m_run->ReachSetup());
    if (WindowsFitAsBuilt())
        QSKIP("the windows fit this screen as they are built");
    QString seen;
    for (QWidget* window : {static_cast<QWidget*>(m_run->Form7()), static_cast<QWidget*>(m_run->Form1())}) {
        // The splash window is hidden for good by now; it was fitted before its first showing.
        QVERIFY2(insideFreeArea(window, seen), qPrintable(seen));
    }

    // The start plaque, reached with the wheel and clicked, with nothing chosen: the box that
    // refuses the start, which fits too.
    TForm1* setup = m_run->Form1();
    const std::optional<QPoint> plaque = scrollToSee(setup, m_run->StartPlaque());
    QVERIFY2(plaque, "the start plaque cannot be brought into view with the mouse wheel");
    clickAt(setup, *plaque);
    QCOMPARE(MessageBox::LastText(), QStringLiteral("Can't Start. Please check your selections."));
    {
        std::unique_ptr<QMessageBox> box = MessageBox::BuildInformation(setup, MessageBox::LastText());
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        QVERIFY2(insideFreeArea(box.get(), seen), qPrintable(seen));
    }

    // Help and about, opened from the setup window's menu.
    m_run->ChooseMenuItem(setup, QStringLiteral("Help..."));
    QVERIFY(QTest::qWaitForWindowActive(m_run->Form3()));
    QVERIFY2(insideFreeArea(m_run->Form3(), seen), qPrintable(seen));
    m_run->Form3()->close();
    QVERIFY(QTest::qWaitForWindowActive(setup));
    m_run->ChooseMenuItem(setup, QStringLiteral("About..."));
    QVERIFY(QTest::qWaitForWindowActive(m_run->Form5()));
    QVERIFY2(insideFreeArea(m_run->Form5(), seen), qPrintable(seen));
    m_run->Form5()->close();
    QVERIFY(QTest::qWaitForWindowActive(setup));

    // A quiz of one: hiragana and the custom length, then the plaque, clicked where it shows.
    m_run->TickScripts(true, false);
    m_run->ChooseLength(7);
    m_run->CountBox()->setText(QStringLiteral("1"));
    const std::optional<QPoint> again = scrollToSee(setup, m_run->StartPlaque());
    QVERIFY2(again, "the start plaque cannot be brought into view with the mouse wheel");
    clickAt(setup, *again);
    TForm2* quiz = m_run->Form2();
    QVERIFY(quiz->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(quiz));
    QVERIFY2(insideFreeArea(quiz, seen), qPrintable(seen));
    // The answer box and NEXT, each focused in turn, are scrolled into view.
    QVERIFY(seenAt(quiz, m_run->AnswerBox()));
    m_run->AnswerByKeys(true);
    QVERIFY(m_run->NextButton()->hasFocus());
    const std::optional<QPoint> next = seenAt(quiz, m_run->NextButton());
    QVERIFY2(next, "NEXT, focused after the verdict, is not in view");
    clickAt(quiz, *next);

    TForm6* results = m_run->Form6();
    QVERIFY(QTest::qWaitForWindowActive(results));
    QVERIFY2(insideFreeArea(results, seen), qPrintable(seen));
    QCOMPARE(m_run->ResultCount()->text(), QStringLiteral("1"));
    const std::optional<QPoint> close = seenAt(results, m_run->ResultsClose());
    QVERIFY2(close, "the results' Close button, focused, is not in view");
    clickAt(results, *close);
    QVERIFY(QTest::qWaitForWindowActive(setup));
    QVERIFY2(insideFreeArea(setup, seen), qPrintable(seen));
}

// On a screen the windows fit, nothing is added to them: each inside is its picture (and menu
// bar), and no window holds a scroll area.
void TestSmallScreen::windowsAsBuiltWhereTheyFit()
{
    QVERIFY(m_run->ReachSetup());
    if (!WindowsFitAsBuilt())
        QSKIP("the windows do not fit this screen as they are built");
    QVERIFY(m_run->StartQuiz(1));
    QVERIFY(m_run->FinishQuiz(9, 1));
    for (const Natural& natural : Naturals) {
        QWidget* window = m_run->Window(QString::fromLatin1(natural.Window));
        QVERIFY2(window->findChildren<QScrollArea*>().isEmpty(), natural.Window);
        if (auto* main = qobject_cast<QMainWindow*>(window)) {
            QCOMPARE(main->centralWidget()->objectName(), QStringLiteral("ClientArea"));
            QCOMPARE(main->centralWidget()->size(), natural.Picture);
            QCOMPARE(main->centralWidget()->pos(), QPoint(0, main->menuWidget()->height()));
        } else {
            QCOMPARE(window->size(), natural.Picture);
        }
    }
}

// Moved to a screen too small for it, the setup window fits that screen; moved back, it is the
// window it was built as, its controls where they were and the focus where the learner left it.
void TestSmallScreen::followsTheScreenItIsMovedTo()
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.size() < 2)
        QSKIP("one screen only");
    QVERIFY(m_run->ReachSetup());
    TForm1* setup = m_run->Form1();
    QScreen* large = setup->screen();
    QScreen* small = screens.at(screens.indexOf(large) == 0 ? 1 : 0);
    const QSize natural = setup->size();
    const QPoint nameBox = m_run->NameBox()->mapTo(setup, QPoint(0, 0));
    m_run->HintBox()->setFocus(Qt::TabFocusReason);
    QVERIFY(setup->findChildren<QScrollArea*>().isEmpty());

    setup->move(small->availableGeometry().topLeft());
    QTRY_COMPARE(setup->screen(), small);
    QString seen;
    QTRY_VERIFY2(insideFreeArea(setup, seen), qPrintable(seen));
    QVERIFY(!setup->findChildren<QScrollArea*>().isEmpty());
    QVERIFY(m_run->HintBox()->hasFocus());

    setup->move(large->availableGeometry().topLeft() + QPoint(100, 100));
    QTRY_COMPARE(setup->screen(), large);
    QTRY_COMPARE(setup->size(), natural);
    QVERIFY(setup->findChildren<QScrollArea*>().isEmpty());
    QCOMPARE(setup->centralWidget()->objectName(), QStringLiteral("ClientArea"));
    QCOMPARE(m_run->NameBox()->mapTo(setup, QPoint(0, 0)), nameBox);
    QVERIFY(m_run->HintBox()->hasFocus());
}

SORAMI_TEST_MAIN(TestSmallScreen)
#include "tst_smallscreen.moc"
