/*
 * Shows a chart in a fixed-size window that disables the setup and quiz windows when it becomes
 * active and enables them again on closing. A click on the chart calls close(), so a click and the
 * desktop's own close request both pass through closeEvent and CloseOverlay. The lock, unlock and
 * close functions take a WindowSet instead of a TForm3, so other windows can share them.
 */
#include "Unit3.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>

#include "Activation.h"
#include "ClickableLabel.h"
#include "Pictures.h"
#include "Unit1.h"
#include "Unit2.h"
#include "WindowLook.h"

namespace {

QWidget* setupWindow(const WindowSet& windows) { return windows.Form1; }
QWidget* quizWindow(const WindowSet& windows) { return windows.Form2; }

} // namespace

void LockSetupAndQuiz(const WindowSet& windows)
{
    QWidget* form1 = setupWindow(windows);
    QWidget* form2 = quizWindow(windows);
    if (form1 && form1->isEnabled())
        form1->setEnabled(false);
    if (form2 && form2->isEnabled())
        form2->setEnabled(false);
}

// No count is kept: one unlock undoes any number of locks, which matters because FormActivate
// locks again at each activation.
void UnlockSetupAndQuiz(const WindowSet& windows)
{
    QWidget* form1 = setupWindow(windows);
    QWidget* form2 = quizWindow(windows);
    if (form1 && !form1->isEnabled())
        form1->setEnabled(true);
    if (form2 && !form2->isEnabled())
        form2->setEnabled(true);
}

void CloseOverlay(QWidget* overlay, QCloseEvent* event, const WindowSet& windows,
                  const std::function<void()>& formClose)
{
    // Read before hide(), which would take the active state away.
    const bool wasActive = overlay->isActiveWindow();
    // Must run before the loop below: it enables the two windows again, and the loop passes over
    // disabled ones.
    formClose();
    event->accept();
    overlay->hide();
    // The focus was already elsewhere, so it is left there.
    if (!wasActive)
        return;
    // The quiz window comes first, so it gets the focus when both are visible.
    for (QWidget* window : {quizWindow(windows), setupWindow(windows)}) {
        if (window && window->isVisible() && window->isEnabled()) {
            window->activateWindow();
            return;
        }
    }
}

TForm3::TForm3(WindowSet& windows, QWidget* parent)
    : QWidget(parent, Qt::Window), m_windows(windows),
      m_image1(new ClickableLabel(this))
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(look::WindowCaption);

    m_image1->setObjectName(QStringLiteral("Image1"));
    m_image1->setClickHandler([this] { Image1Click(); });
    const QPixmap chart = look::Artwork(pictures::KanaChart);
    m_image1->setPixmap(chart);
    m_image1->setGeometry(QRect(QPoint(0, 0), chart.isNull() ? QSize(800, 596) : look::LogicalSize(chart)));
    setFixedSize(m_image1->size());
    // Needs the final geometry, since it compares the picture's size with the label's.
    look::MarkCoveredByPicture(m_image1);

    new ActivationWatcher(this, [this] { FormActivate(); });
}

void TForm3::FormActivate()
{
    LockSetupAndQuiz(m_windows);
}

void TForm3::FormClose()
{
    UnlockSetupAndQuiz(m_windows);
}

void TForm3::Image1Click()
{
    close();
}

void TForm3::showEvent(QShowEvent* event)
{
    // Centred once; from then on the window keeps the place it was left at.
    if (!m_placed && !event->spontaneous()) {
        m_placed = true;
        CentreOnScreen();
    }
    QWidget::showEvent(event);
    if (!event->spontaneous())
        activateWindow();
}

void TForm3::closeEvent(QCloseEvent* event)
{
    CloseOverlay(this, event, m_windows, [this] { FormClose(); });
}

void TForm3::CentreOnScreen()
{
    // The frame is not known before the window is first mapped; the opener
    // carries the same frame, so its margins stand in for ours.
    QScreen* target = QGuiApplication::primaryScreen();
    QSize frame(0, 0);
    for (QWidget* opener : {quizWindow(m_windows), setupWindow(m_windows)}) {
        if (opener && opener->isVisible()) {
            target = opener->screen();
            frame = opener->frameGeometry().size() - opener->geometry().size();
            break;
        }
    }
    if (!target)
        return;
    const QSize outer = size() + frame;
    const QRect screenArea = target->geometry();
    const QRect desktop = target->availableGeometry();
    // Centred on the whole screen, but never left of or above the area the desktop leaves free. An
    // outer height of 627 on a screen 600 high at y 0 gives (600 - 627) / 2 = -13, which is raised
    // to desktop.top() so the title bar stays within reach.
    const int left = std::max(screenArea.x() + (screenArea.width() - outer.width()) / 2, desktop.left());
    const int top = std::max(screenArea.y() + (screenArea.height() - outer.height()) / 2, desktop.top());
    move(left, top);
}
