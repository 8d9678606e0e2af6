// The X11 window managers: what they do with the program's windows that Qt does not say.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSize>

#include <memory>
#include <vector>

#include "ui/desktop/WindowSystem.h"

class QWindow;

namespace x11 {

// The X11 window managers, and an X server with none: read and asked through the X connection
// Qt already holds, and heard through the X events Qt hands over. Whether a window manager
// runs at all, whether it has framed a window (its frame window, _NET_FRAME_EXTENTS),
// minimised it, keeps it above others or put it on another desktop (WM_STATE, _NET_WM_STATE,
// _NET_WM_DESKTOP), and the marks some of them need in a title. Corrections follow the
// server's events: a window's and its frame's ConfigureNotify and MapNotify, the frame
// extents' PropertyNotify, ReparentNotify when a window manager takes a window into a frame or
// lets go of it (and when it dies), DestroyNotify and UnmapNotify from other programs.
class X11WindowManagers : public desktop::WindowSystem, public QAbstractNativeEventFilter {
public:
    X11WindowManagers(bool running, QByteArray name);
    ~X11WindowManagers() override;

    void AboutToShow(QWidget* window, const QList<QWidget*>& shown) override;
    void Hidden(QWidget* window, const QList<QWidget*>& shown) override;
    void KeepAbove(QWidget* overlay, const QList<QWidget*>& locked) override;
    void BringForward(QWidget* overlay) override;
    bool Minimised(const QWidget* window) const override;
    bool Unmapped(const QWidget* window) const override;
    void Expect(QWidget* window) override;
    bool Minimises() const override { return m_running; }
    bool InFront(const QWidget* overlay, const QList<QWidget*>& windows) const override;

    bool ActivatesWindows() const override { return m_activates; }
    bool Frames() const override { return m_running && !m_letGo; }
    bool FramesCome() const override { return m_running && !m_letGo; }
    QMargins FrameNow(const QWidget* window) const override;
    QMargins FrameToCome(const QWidget* window) const override;
    QRect FreeArea(const QScreen* screen) const override;
    std::optional<QPoint> InsideOnScreen(const QWidget* window) const override;
    bool PointerHeld() const override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

protected:
    // The window manager has `window` inside a frame window of its own now (its parent is not
    // the root window): only then do frame extents say anything.
    bool Reparented(const QWidget* window) const;
    // The frame as the frame window the window sits in has it, for a window manager that sets
    // no extents.
    std::optional<QMargins> FrameFromParent(const QWidget* window) const;
    // The window system moved or framed `window`; told to whoever listens.
    virtual void WindowMoved(QWidget* window);
    // Tells Qt that `window`'s inside stands at `inside` (where the server has it), as a window
    // manager tells a client it moved (a synthetic ConfigureNotify to the window itself), for
    // one that does not: Qt learns the place without the request a move would send, which such
    // a window manager may take as a place asked for.
    virtual void TellQtItsPlace(QWidget* window, QPoint inside);

private:
    QWidget* ClientWindow(quint32 id) const;
    void Later(QWidget* window, std::function<void(QWidget*)> step);
    void PropertyChanged(QWidget* window, quint32 atom);
    // The window manager running now, read again after it let go of a window or changed:
    // another kind chooses the window system anew.
    void WindowManagerMayHaveChanged();
    // The frame a window will get is learnt through a stand-in of the same kind (Expect): asked
    // for where the window manager answers, mapped minimised where it does not.
    void StandInFramed(quint32 standIn);
    void EndStandIn(quint32 standIn);
    bool IsStandIn(quint32 id) const;

    // The root window's size, in the X server's pixels: the screen Qt reports is taken from the
    // outputs, and an X server whose root is made smaller than its outputs (xrandr --fb) shows
    // only the root.
    QSize m_root;
    const bool m_running;
    // The window manager took a shown window out of its frame and left it mapped, as one does
    // as it dies or gives way to another: until a window is framed again, none is, though this
    // window system is chosen again only after the events already read (a key among them may
    // open a window placed by the frames).
    bool m_letGo = false;
    // The window manager keeps an active window (it names _NET_ACTIVE_WINDOW among what it
    // supports).
    bool m_activates = false;
    // It answers _NET_REQUEST_FRAME_EXTENTS, and it sets _NET_FRAME_EXTENTS.
    bool m_tellsFrames = false;
    bool m_setsExtents = false;
    // The stand-ins, each for the window whose frame it learns, and the frames learnt.
    struct StandIn {
        QPointer<QWidget> window;
        std::unique_ptr<QWindow> asking;
    };
    std::vector<StandIn> m_standIns;
    QHash<const QWidget*, QMargins> m_framesToCome;
    const QByteArray m_name;
    // The frame windows the program's windows sit in, watched for their own moves.
    QHash<quint32, QPointer<QWidget>> m_frames;
    QSet<QWidget*> m_movePending;
    // What runs later runs only while this window system is the one chosen.
    QObject m_context;
};

// The X11 window system for the window manager running now (none, or one of them).
std::unique_ptr<desktop::WindowSystem> ForWindowManagerRunning();

} // namespace x11
