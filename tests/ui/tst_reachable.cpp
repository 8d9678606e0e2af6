// The windows kept within the learner's reach whatever the window manager or another program does
// to them: a help, about or results window that locks the setup and quiz windows comes back in
// front, whole on the screen, as soon as it is put out of reach and at a click on a window it
// locks; a message box put out of reach counts as answered No (or OK); a setup or quiz window
// lost ends the program. On the offscreen platform the window manager's doings are the
// window's own state changes and moves, which reach the program as a window manager's do, and
// another program's are told as the window system tells them (desktop::Events()).
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <memory>

#include "tests/support/StartedProgram.h"
#include "tests/support/TestMain.h"
#include "ui/common/MessageBox.h"
#include "ui/desktop/WindowSystem.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"
#include "ui/windows/Unit3.h"
#include "ui/windows/Unit5.h"
#include "ui/windows/Unit7.h"

namespace {

// What the window manager (or a program through it) does to a shown window.
void harm(QWidget* window, const QString& how)
{
    QWindow* handle = window->windowHandle();
    if (how == QLatin1String("minimised"))
        handle->setWindowState(Qt::WindowMinimized);
    else if (how == QLatin1String("off the screen"))
        handle->setFramePosition(QPoint(-700, -500));
}

// Where the learner can use `window`: shown, not minimised, and all of it, frame included, on
// the free area of its screen (where it was put far off it, it comes back whole).
bool withinReach(const QWidget* window)
{
    return window->isVisible() && !window->isMinimized() &&
           window->screen()->availableGeometry().contains(window->frameGeometry());
}

} // namespace

class TestReachable final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void overlayComesBackAtOnce_data();
    void overlayComesBackAtOnce();
    void clickOnLockedBringsOverlayBack_data();
    void clickOnLockedBringsOverlayBack();
    void boxOutOfReachCountsAsClosed_data();
    void boxOutOfReachCountsAsClosed();
    void lostWindowEndsTheProgram_data();
    void lostWindowEndsTheProgram();

private:
    static void overlaysAndHarms();

    std::unique_ptr<StartedProgram> m_run;
};

void TestReachable::init()
{
    m_run = std::make_unique<StartedProgram>();
    QVERIFY(m_run->ReachSetup());
}

void TestReachable::cleanup() { m_run.reset(); }

void TestReachable::overlaysAndHarms()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("how");
    for (const char* which : {"help", "about"}) {
        for (const char* from : {"setup", "quiz"}) {
            for (const char* how : {"minimised", "off the screen"}) {
                QTest::addRow("%s over %s, %s", which, from, how) << which << from << how;
            }
        }
    }
}

void TestReachable::overlayComesBackAtOnce_data() { overlaysAndHarms(); }

void TestReachable::overlayComesBackAtOnce()
{
    QFETCH(QString, which);
    QFETCH(QString, from);
    QFETCH(QString, how);
    if (from == QLatin1String("quiz"))
        QVERIFY(m_run->StartNamedQuiz(QStringLiteral("Aiko"), 10));
    QWidget* overlay = m_run->OpenOverlay(which, from);
    QVERIFY(overlay);
    harm(overlay, how);

    // No one has clicked anything: the overlay is back of itself, and the windows stay locked.
    QTRY_VERIFY(withinReach(overlay));
    QVERIFY(!m_run->Form1()->isEnabled());
    QVERIFY(!m_run->Form2()->isEnabled());
}

void TestReachable::clickOnLockedBringsOverlayBack_data() { overlaysAndHarms(); }

void TestReachable::clickOnLockedBringsOverlayBack()
{
    QFETCH(QString, which);
    QFETCH(QString, from);
    QFETCH(QString, how);
    if (from == QLatin1String("quiz"))
        QVERIFY(m_run->StartNamedQuiz(QStringLiteral("Aiko"), 10));
    QWidget* locked = from == QLatin1String("quiz") ? static_cast<QWidget*>(m_run->Form2())
                                                    : static_cast<QWidget*>(m_run->Form1());
    QWidget* overlay = m_run->OpenOverlay(which, from);
    QVERIFY(overlay);
    harm(overlay, how);
    // Without a window manager a click on a locked window activates nothing: the click itself
    // is what the learner does to find the overlay.
    m_run->ClickThroughWindow(locked);

    QTRY_VERIFY(withinReach(overlay));
    QVERIFY(QTest::qWaitForWindowActive(overlay));
    QVERIFY(!locked->isEnabled());
    // It closes as ever, and the window beneath takes input again.
    QVERIFY(overlay->close());
    QTRY_VERIFY(locked->isEnabled());
}

void TestReachable::boxOutOfReachCountsAsClosed_data()
{
    QTest::addColumn<bool>("confirmation");
    QTest::addColumn<QString>("how");
    for (const char* how : {"minimised", "unmapped", "destroyed"}) {
        QTest::addRow("Do you really want to Quit?, %s", how) << true << how;
        QTest::addRow("Can't Start, %s", how) << false << how;
    }
}

void TestReachable::boxOutOfReachCountsAsClosed()
{
    QFETCH(bool, confirmation);
    QFETCH(QString, how);
    // Shown for real here, as the learner meets it.
    MessageBox::StopRecording();
    bool minimised = false;
    bool answeredLater = false;
    // The box is put out of reach as soon as it is up: minimised by the window manager, or its
    // native window unmapped or destroyed by another program, as the window system tells. A box
    // left waiting is answered Yes (or OK) by the learner a while later, so that the test ends
    // either way.
    QTimer::singleShot(0, this, [&minimised, &answeredLater, how] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box != nullptr);
        if (how == QLatin1String("minimised"))
            box->windowHandle()->setWindowState(Qt::WindowMinimized);
        else
            emit desktop::Events().ChangedFromOutside(box, how == QLatin1String("unmapped")
                                                               ? desktop::OutsideChange::Unmapped
                                                               : desktop::OutsideChange::Destroyed);
        minimised = true;
        QTimer::singleShot(3000, box, [box, &answeredLater] {
            answeredLater = true;
            QAbstractButton* yes = box->button(QMessageBox::Yes);
            (yes ? yes : box->button(QMessageBox::Ok))->click();
        });
    });
    bool yes = false;
    if (confirmation)
        yes = MessageBox::Confirm(m_run->Form1(), QStringLiteral("Do you really want to Quit?"));
    else
        MessageBox::Information(m_run->Form1(), QStringLiteral("Can't Start. Please check your selections."));
    QVERIFY(minimised);
    QVERIFY2(!answeredLater, "the box out of reach waited for an answer");
    QVERIFY(!yes);
    // Nothing holds the setup window any more: it takes input again.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(m_run->Form1()->isEnabled());
    m_run->ChooseMenuItem(m_run->Form1(), QStringLiteral("Help..."));
    QVERIFY(m_run->Form3()->isVisible());
}

void TestReachable::lostWindowEndsTheProgram_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<bool>("unmapped");
    for (const char* which : {"setup", "quiz"}) {
        QTest::addRow("%s unmapped", which) << which << true;
        QTest::addRow("%s destroyed", which) << which << false;
    }
}

void TestReachable::lostWindowEndsTheProgram()
{
    QFETCH(QString, which);
    QFETCH(bool, unmapped);
    QWidget* window = m_run->Form1();
    if (which == QLatin1String("quiz")) {
        QVERIFY(m_run->StartNamedQuiz(QStringLiteral("Aiko"), 10));
        window = m_run->Form2();
    }
    // Taken off the screen by another program where nothing minimises windows, or destroyed: the
    // learner has no window left, and the program ends as closing the window through its frame
    // ends it, without a question.
    const auto change = unmapped ? desktop::OutsideChange::Unmapped : desktop::OutsideChange::Destroyed;
    QVERIFY(EndsTheProgram([&] { emit desktop::Events().ChangedFromOutside(window, change); }));
    QVERIFY(MessageBox::RecordedTexts().isEmpty());
}

SORAMI_TEST_MAIN(TestReachable)
#include "tst_reachable.moc"
