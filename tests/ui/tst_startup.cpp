// The program as a whole: what start-up sets up, and the one way it ends.
#include <QAbstractButton>
#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "engine/QuizState.h"
#include "tests/support/StartedProgram.h"
#include "tests/support/TestMain.h"
#include "ui/common/MessageBox.h"
#include "ui/common/WindowLook.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"
#include "ui/windows/Unit3.h"
#include "ui/windows/Unit5.h"
#include "ui/windows/Unit6.h"
#include "ui/windows/Unit7.h"

// Starts the real program once per test and checks what start-up leaves behind, which actions end
// the event loop, and how the message boxes look and answer. Each test holds its own
// StartedProgram, and the later windows are reached in a fixed order: ReachSetup takes the splash
// window to the setup window, and StartQuiz goes on from there to the quiz. The two tests that
// watch start-up itself install an event filter on the application before building StartedProgram,
// because the events they wait for arrive during its construction. Slots ending in _data supply
// the rows for the slot of the same name.
class TestStartup final : public QObject {
    Q_OBJECT

private slots:
    void applicationIdentity();
    void windowsAtStart();
    void splashPaintedBeforeTheOtherWindows();
    void splashClosedWhileStarting();
    void setupCentredAtFirstShowing();
    void hiddenWindowShownWholeAgain();
    void programEnds_data();
    void programEnds();
    void messageBoxLooks();
    void confirmationAnswers_data();
    void confirmationAnswers();
};

void TestStartup::applicationIdentity()
{
    StartedProgram run;
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Sorami [Hiragana and Katakana]"));
    // No display name of its own: on X11 that would be appended to every caption.
    QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    // With Qt's default, closing the last visible window would end the event loop by itself. With
    // it off, the end has to be asked for explicitly, and programEnds checks row by row which
    // actions do so.
    QVERIFY(!QApplication::quitOnLastWindowClosed());
    // The windows' Verdana texts are drawn in Verdana, or in DejaVu Sans, the face with the
    // closest metrics, where Verdana is not installed.
    QCOMPARE(QFontInfo(look::Verdana(10)).family(), VerdanaFamily());
    QVERIFY(!QApplication::windowIcon().isNull());
}

void TestStartup::windowsAtStart()
{
    StartedProgram run;
    // The splash window comes first because the loop expects only index 0 to be visible. The names
    // below run in the same order, so a window added to one list needs its name at the same place
    // in the other.
    const QList<QWidget*> windows{run.Form7(), run.Form1(), run.Form2(),
                                  run.Form3(), run.Form5(), run.Form6()};
    const QStringList names{"Form7", "Form1", "Form2", "Form3", "Form5", "Form6"};
    for (int i = 0; i < windows.size(); ++i) {
        // The null check has to come before the lines that dereference the pointer, and it reports
        // which window is missing.
        QVERIFY2(windows[i] != nullptr, qPrintable(names[i]));
        QCOMPARE(windows[i]->objectName(), names[i]);
        QVERIFY(windows[i]->isWindow());
        QCOMPARE(windows[i]->isVisible(), i == 0);
        // Form6 is the one window expected to be disabled at this point; the other five must
        // accept input.
        QCOMPARE(windows[i]->isEnabled(), names[i] != QLatin1String("Form6"));
    }
    const QString caption = QStringLiteral(":::Sorami [Hiragana and Katakana]:::");
    // Index 4, Form5, is left out, so its caption is not compared here.
    for (QWidget* window : {windows[0], windows[1], windows[2], windows[3], windows[5]})
        QCOMPARE(window->windowTitle(), caption);

    // The splash window is borderless, kept on top, and exactly its picture.
    QVERIFY(run.Form7()->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(run.Form7()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(run.Form7()->size(), QSize(328, 176));
    const QRect screen = run.Form7()->screen()->geometry();
    // The splash window has no frame, so its own size is enough for centring. On a 1920 by 1080
    // screen this gives (1920 - 328) / 2 = 796 and (1080 - 176) / 2 = 452.
    QCOMPARE(run.Form7()->pos(), QPoint((screen.width() - 328) / 2, (screen.height() - 176) / 2));

    // Setup and quiz windows: the client area is the picture, the menu bar lies outside it.
    run.Form1()->layout()->activate();
    // Both windows are still hidden, and Qt normally puts off laying out a window until it is
    // shown. Activating the layouts by hand gives the central widgets their real geometry before
    // it is read below.
    run.Form2()->layout()->activate();
    QCOMPARE(run.Form1()->centralWidget()->size(), QSize(482, 324));
    QCOMPARE(run.Form2()->centralWidget()->size(), QSize(484, 320));
    QVERIFY(run.Form1()->centralWidget()->y() >= run.Form1()->menuBar()->height());
    QVERIFY(run.Form2()->centralWidget()->y() >= run.Form2()->menuBar()->height());
    // The quiz window has a fixed place already at start, while the setup window gets its centred
    // place at its first showing, which setupCentredAtFirstShowing checks.
    QCOMPARE(run.Form2()->pos(), QPoint(566, 418));
}

namespace {

// A paint event may reach a child of the splash window, so the test is made on the top-level
// window the widget belongs to. The widget check must come first: a filter on the application sees
// events of objects that are not widgets, and the cast would be invalid for them.
bool isSplash(const QObject* object)
{
    return object->isWidgetType() &&
           static_cast<const QWidget*>(object)->window()->objectName() == QLatin1String("Form7");
}

// Notes which of the program's windows exist when the splash window is first painted.
class SplashFirstPaint final : public QObject {
public:
    bool seen = false;
    QStringList windowsThen;

protected:
    // The filter runs before the event is delivered, so the list is taken just ahead of the first
    // painting. The base class returns false, which lets the event go on to its receiver.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Once seen is set, later paints are ignored; otherwise windows built afterwards would be
        // added to the list as well.
        if (!seen && event->type() == QEvent::Paint && isSplash(watched)) {
            seen = true;
            // topLevelWidgets also returns hidden windows, so one that is built but not yet shown
            // still counts. The name prefix keeps out other top-level widgets.
            for (const QWidget* window : QApplication::topLevelWidgets()) {
                if (window->objectName().startsWith(QLatin1String("Form")))
                    windowsThen << window->objectName();
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// Closes the splash window as soon as it is shown, as the desktop's close command may
// do while the program is still starting.
class CloseSplashAtShow final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("Form7")) {
            auto* splash = static_cast<QWidget*>(watched);
            // Queuing lets the show event finish first; the close runs when events are next
            // processed, not in the middle of showing. With the splash window as context, Qt drops
            // the call if that window is destroyed before then.
            QMetaObject::invokeMethod(
                splash, [splash] { splash->close(); }, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void TestStartup::splashPaintedBeforeTheOtherWindows()
{
    // The learner sees the splash window at once; the other windows are built after it is
    // on screen, still in their order.
    SplashFirstPaint watch;
    // The first paint happens while StartedProgram is being constructed, so a filter installed
    // after it would miss the event.
    qApp->installEventFilter(&watch);
    StartedProgram run;
    qApp->removeEventFilter(&watch);
    QVERIFY(watch.seen);
    // The list must hold exactly one name. A second window built before the first paint would show
    // up here even if it was hidden.
    QCOMPARE(watch.windowsThen, QStringList{QStringLiteral("Form7")});
    for (QWidget* window : {static_cast<QWidget*>(run.Form1()), static_cast<QWidget*>(run.Form2()),
                            static_cast<QWidget*>(run.Form3()), static_cast<QWidget*>(run.Form5()),
                            static_cast<QWidget*>(run.Form6())})
        QVERIFY(window && window->isHidden());
}

void TestStartup::splashClosedWhileStarting()
{
    CloseSplashAtShow closer;
    qApp->installEventFilter(&closer);
    StartedProgram run;
    qApp->removeEventFilter(&closer);
    // Closed before start-up was over: every window is built all the same, and the
    // program ends as soon as its event loop runs, without anything else happening.
    QVERIFY(run.Form7()->isHidden());
    QVERIFY(run.Form1() && run.Form2() && run.Form3() && run.Form5() && run.Form6());
    // A guard against hanging: if the program does not end by itself, the loop stops after five
    // seconds with 42 and the comparison with 0 fails.
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(42); });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(run.Form1()->isHidden());
    // No recorded text means that the program ended without asking for confirmation or reporting
    // anything.
    QVERIFY(MessageBox::RecordedTexts().isEmpty());
}

void TestStartup::hiddenWindowShownWholeAgain()
{
    // A window hidden by the program and shown again is on screen whole and as it was.
    StartedProgram run;
    QVERIFY(run.ReachSetup());
    TForm1* setup = run.Form1();
    setup->hide();
    setup->show();
    QVERIFY(QTest::qWaitForWindowExposed(setup));
    QCoreApplication::processEvents();

    // This reads the pixels really on the screen, while grab() below has the widget render itself
    // afresh. Parts left unpainted after the second showing would differ between the two. Both are
    // converted to RGB32 so that the pixel formats cannot cause a difference.
    const QImage onScreen =
        setup->screen()->grabWindow(setup->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage expected = setup->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(onScreen.size(), setup->size());
    QCOMPARE(expected.size(), setup->size());
    // The answer box with the focus may blink its cursor between the two looks.
    QRect blinking;
    // The focused widget's rectangle is mapped to window coordinates, the ones the loop uses.
    // Without a focused widget in this window the rectangle stays empty and contains no point, so
    // every pixel is compared.
    if (QWidget* focused = QApplication::focusWidget(); focused && focused->window() == setup)
        blinking = QRect(focused->mapTo(setup, QPoint(0, 0)), focused->size());
    int compared = 0;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            if (blinking.contains(x, y))
                continue;
            ++compared;
            if (onScreen.pixel(x, y) != expected.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("differs at %1,%2").arg(x).arg(y)));
        }
    }
    // Keeps the skipped rectangle from hollowing out the test: in a window of 500 by 340 pixels,
    // more than 85000 of the 170000 must have been compared.
    QVERIFY(compared > expected.width() * expected.height() / 2);
}

void TestStartup::setupCentredAtFirstShowing()
{
    StartedProgram run;
    QVERIFY(run.ReachSetup());
    const QRect screen = run.Form1()->screen()->geometry();
    // Both pos() and this size include the window frame, so the title bar counts in the centring.
    // A frame of 500 by 400 on a 1920 by 1080 screen belongs at 710, 340.
    const QSize outer = run.Form1()->frameGeometry().size();
    QCOMPARE(run.Form1()->pos(),
             QPoint((screen.width() - outer.width()) / 2, (screen.height() - outer.height()) / 2));

    // Shown again later it stands where it was left.
    run.Form1()->move(40, 30);
    run.Form1()->hide();
    run.Form1()->show();
    QVERIFY(QTest::qWaitForWindowActive(run.Form1()));
    QCOMPARE(run.Form1()->pos(), QPoint(40, 30));
}

// The action strings are more than labels: programEnds also tests their beginnings and endings. A
// new row must keep to the pattern, with "quiz" in front when the quiz window is needed, "yes" or
// "no" at the end for an answer, and "quit" inside when the question is expected.
void TestStartup::programEnds_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("ends");

    QTest::newRow("splash window closed") << "close Form7" << true;
    QTest::newRow("splash hands over") << "hand over" << false;
    QTest::newRow("setup closed through its frame") << "close Form1" << true;
    QTest::newRow("quiz closed through its frame") << "close Form2" << true;
    QTest::newRow("setup Quit answered Yes") << "setup quit yes" << true;
    QTest::newRow("setup Quit answered No") << "setup quit no" << false;
    QTest::newRow("quiz Quit answered Yes") << "quiz quit yes" << true;
    QTest::newRow("quiz Quit answered No") << "quiz quit no" << false;
    QTest::newRow("every window hidden") << "hide all" << false;
    QTest::newRow("help window closed") << "close Form3" << false;
    QTest::newRow("about window closed") << "close Form5" << false;
    QTest::newRow("results window closed") << "close Form6" << false;
}

void TestStartup::programEnds()
{
    QFETCH(QString, action);
    QFETCH(bool, ends);

    StartedProgram run;
    QVERIFY(QTest::qWaitForWindowActive(run.Form7()));
    // These are the rows that need a running quiz. The results window is among them because it is
    // reached by finishing one.
    const bool inQuiz = action.startsWith(QLatin1String("quiz")) || action == QLatin1String("close Form2") ||
                        action == QLatin1String("close Form6");
    // The two splash rows must stay at the splash window, since ReachSetup would already have
    // carried out the handing over they test.
    if (action != QLatin1String("close Form7") && action != QLatin1String("hand over"))
        QVERIFY(run.ReachSetup());
    if (inQuiz)
        QVERIFY(run.StartQuiz(1));
    if (action == QLatin1String("close Form6")) {
        // The length comes from the quiz state, so the test does not repeat how many questions the
        // chosen button stands for.
        const int length = static_cast<int>(run.State().QuestionCount);
        QVERIFY(run.FinishQuiz(length, 0));
    }
    if (action == QLatin1String("close Form3")) {
        run.ChooseMenuItem(run.Form1(), QStringLiteral("Help..."));
        QVERIFY(QTest::qWaitForWindowActive(run.Form3()));
    }
    if (action == QLatin1String("close Form5")) {
        run.ChooseMenuItem(run.Form1(), QStringLiteral("About..."));
        QVERIFY(QTest::qWaitForWindowActive(run.Form5()));
    }
    // The answer has to be in place before the action runs, because message boxes are recorded
    // instead of shown and nobody could answer one later.
    if (action.endsWith(QLatin1String("yes")))
        MessageBox::SetNextAnswer(true);
    if (action.endsWith(QLatin1String("no")))
        MessageBox::SetNextAnswer(false);

    // The action runs inside the event loop, so a request to end made while its events are handled
    // is noticed. Capturing by reference works because the call returns only after the action has
    // run.
    const bool ended = EndsTheProgram([&] {
        if (action == QLatin1String("close Form7"))
            run.Form7()->close();
        else if (action == QLatin1String("hand over"))
            run.SplashTimeout();
        else if (action == QLatin1String("close Form1"))
            run.Form1()->close();
        else if (action == QLatin1String("close Form2"))
            run.Form2()->close();
        else if (action.startsWith(QLatin1String("setup quit")))
            run.ChooseMenuItem(run.Form1(), QStringLiteral("Quit"));
        else if (action.startsWith(QLatin1String("quiz quit")))
            run.ChooseMenuItem(run.Form2(), QStringLiteral("Quit"));
        else if (action == QLatin1String("hide all")) {
            // Hiding sends no close event, so this row tells windows that are merely out of sight
            // from windows that were closed.
            for (QWidget* window : {static_cast<QWidget*>(run.Form7()), static_cast<QWidget*>(run.Form1()),
                                    static_cast<QWidget*>(run.Form2())})
                window->hide();
        } else if (action == QLatin1String("close Form3"))
            run.Form3()->close();
        else if (action == QLatin1String("close Form5"))
            run.Form5()->close();
        else if (action == QLatin1String("close Form6"))
            run.Form6()->close();
    });
    QCOMPARE(ended, ends);
    // The question must have been asked whichever answer was given, so a Quit that ends the
    // program without asking fails too.
    if (action.contains(QLatin1String("quit")))
        QCOMPARE(MessageBox::LastText(), QStringLiteral("Do you really want to Quit?"));
    // When the program ends, the splash window must not be visible either. After a No, the window
    // whose menu was used must still be up.
    if (ends)
        QVERIFY(!run.Form7()->isVisible());
    else if (action.endsWith(QLatin1String("no")))
        QVERIFY(inQuiz ? run.Form2()->isVisible() : run.Form1()->isVisible());
}

void TestStartup::messageBoxLooks()
{
    StartedProgram run;
    // The Build functions return the box without running it, so its texts and buttons can be read
    // with nobody to answer.
    const auto plain = MessageBox::BuildInformation(run.Form1(), QStringLiteral("Check your selections."));
    QCOMPARE(plain->windowTitle(), QStringLiteral("Sorami [Hiragana and Katakana]"));
    QCOMPARE(plain->text(), QStringLiteral("Check your selections."));
    QCOMPARE(plain->icon(), QMessageBox::NoIcon);
    QCOMPARE(plain->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));

    const auto question =
        MessageBox::BuildConfirmation(run.Form1(), QStringLiteral("Do you really want to Quit?"));
    QCOMPARE(question->windowTitle(), QStringLiteral("Confirm"));
    QCOMPARE(question->text(), QStringLiteral("Do you really want to Quit?"));
    QCOMPARE(question->icon(), QMessageBox::Question);
    QCOMPARE(question->standardButtons(), QMessageBox::Yes | QMessageBox::No);
    // defaultButton() returns a QPushButton pointer and button() a QAbstractButton pointer; the
    // cast gives QCOMPARE two values of one type.
    QCOMPARE(static_cast<QAbstractButton*>(question->defaultButton()), question->button(QMessageBox::Yes));
    // With No as the escape button, pressing Escape or closing the box by its title bar counts as
    // No. The last two rows of confirmationAnswers_data rely on this.
    QCOMPARE(question->escapeButton(), question->button(QMessageBox::No));
}

void TestStartup::confirmationAnswers_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes clicked") << "click yes" << true;
    QTest::newRow("No clicked") << "click no" << false;
    QTest::newRow("Enter on the default button") << "enter" << true;
    QTest::newRow("Escape") << "escape" << false;
    QTest::newRow("closed by its title bar") << "close" << false;
}

void TestStartup::confirmationAnswers()
{
    QFETCH(QString, how);
    QFETCH(bool, yes);

    StartedProgram run;
    // Shown without a nested event loop, so the test drives it.
    const auto box = MessageBox::BuildConfirmation(nullptr, QStringLiteral("Do you really want to Quit?"));
    box->show();
    // The box must be on screen before keys are sent to it or its buttons are clicked.
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    if (how == QLatin1String("click yes"))
        box->button(QMessageBox::Yes)->click();
    else if (how == QLatin1String("click no"))
        box->button(QMessageBox::No)->click();
    else if (how == QLatin1String("enter"))
        QTest::keyClick(box.get(), Qt::Key_Return);
    else if (how == QLatin1String("escape"))
        QTest::keyClick(box.get(), Qt::Key_Escape);
    else
        box->close();
    // Hiding may need further turns of the event loop, so this keeps processing events until the
    // box is gone or the time limit passes.
    QTRY_VERIFY(!box->isVisible());
    // The answer is read from the box itself, so it can be asked for only after the box has closed
    // and while the pointer still holds it.
    QCOMPARE(MessageBox::AnsweredYes(*box), yes);
}

// The class uses Q_OBJECT inside a .cpp file, so its generated meta-object code is included below,
// after the class has been declared.
SORAMI_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
