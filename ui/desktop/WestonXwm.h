// weston's X window manager, for the program on XWayland under weston.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>

#include <optional>

#include "ui/desktop/X11WindowManagers.h"

namespace x11 {

// The name weston's X window manager announces itself with.
bool IsWestonXwm(const QByteArray& name);

// weston's X window manager keeps no place the program asks for once a window is up, and tells
// the window nothing of the place its compositor gives it (only the frame window is moved
// there); it sets no frame extents either. Qt takes each place asked for as taken, and would
// open menus and boxes at the window it believes in rather than the one the learner sees: so
// a shown window is followed to where the server has it, at each move of its frame, and when
// the pointer comes in or it becomes active.
//
// It still puts a window it has never seen where the window is made; one it has seen before it
// shows again at its own place for it (the last corner it gave the window's frame, a shadow's
// width up and left of the window, so the window would creep off the screen one showing at a
// time). So a hidden window gives up its native window when it is placed, and its next showing
// makes a new one at the place.
//
// It takes neither a raise nor an activation from a client (a restacking request, or
// _NET_ACTIVE_WINDOW): weston puts a window in front only when the learner clicks it, or when
// it is mapped. So a window that must come in front of another the learner clicked is mapped
// anew, at its place.
class WestonXwm : public X11WindowManagers {
public:
    explicit WestonXwm(QByteArray name);

    void BringForward(QWidget* overlay) override;
    QMargins FrameNow(const QWidget* window) const override;
    bool KeepsPlaces() const override { return false; }
    void PlaceAnew(QWidget* window, QPoint outerTopLeft) override;
    bool Settling(const QWidget* window) const override;
    void Follow(QWidget* window) override;

protected:
    void WindowMoved(QWidget* window) override;
    // Tells Qt the window's inside stands at `inside`, once for each place.
    void TellQt(QWidget* window, QPoint inside);
    // The window sits in weston's frame now.
    virtual bool Framed(const QWidget* window) const { return Reparented(window); }

private:
    // Where each window's native window was made last, until it is seen where it came out;
    // whether it has been seen framed at the output's corner meanwhile, and whether it has
    // stayed there long enough to count as standing there.
    struct Making {
        QPoint at;
        bool cornerSeen = false;
        bool framedAtCorner = false;
    };
    QHash<const QWidget*, Making> m_madeAt;
    // The place Qt was last told a window has, so that one place is told once.
    QHash<const QWidget*, QPoint> m_told;
    // Where weston shows the inside of a framed window it has not seen before: this far from
    // where the window was made. It puts the visible frame's corner there, and counts in its
    // frame a shadow that is not seen, so neither the place asked for nor the frame says it;
    // the first such window shown tells.
    std::optional<QPoint> m_landingOffset;
    // What waits for a window to leave the output's corner goes with this window system.
    QObject m_waits;
};

} // namespace x11
