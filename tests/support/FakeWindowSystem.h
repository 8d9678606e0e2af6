// A window system of the tests' own, which can do to the program's windows what other programs
// and window managers do.
#pragma once

#include <QHash>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSet>

#include <optional>

#include "ui/desktop/WindowSystem.h"

// Put in the place of the platform's window system for one test (the offscreen platform has no
// window manager): it maps each window a moment after it is shown, frames it with `frame` as
// `framing` says, and on request does to a window what another program or the learner through
// the window manager can: keep it above or below, minimise it, send it to another desktop, move
// it, unmap or destroy it, or shrink the screen. Each such change is reported as the platform's
// window system reports it, through desktop::Events(). It counts the moves the program makes of
// a window once it is mapped, which the learner would see as jumps.
class FakeWindowSystem final : public QObject, public desktop::WindowSystem {
public:
    enum class Framing {
        ToldBeforeMap, // the frame is known before the window is mapped (the window manager answers ahead)
        ToldWhenAsked, // the frame of a window not yet mapped is told only when the program asks for it
        AfterMap,      // the frame comes a moment after the window is mapped
        Late,          // the frame comes only when the test says (Frame)
        Never,         // no window manager: windows are never framed
    };

    FakeWindowSystem(QMargins frame, Framing framing);
    ~FakeWindowSystem() override;

    // --- what it does to windows ---
    void Frame(QWidget* window);
    void MoveFromOutside(QWidget* window, QPoint inside);
    void SetKeptAbove(QWidget* window, bool above);
    void SetKeptBelow(QWidget* window, bool below);
    void Minimise(QWidget* window);
    void ToOtherDesktop(QWidget* window);
    void Unmap(QWidget* window);
    void Destroy(QWidget* window);
    // Every screen's free area becomes its part within `free`, as when the screen shrinks.
    void ShrinkScreens(QRect free);
    // The window manager dies: every window is out of its frame, its inside where it stood, and
    // no frame comes any more. Nothing is reported: the program hears of it only a while after.
    void LetGoOfAll();

    // --- what it saw ---
    // The moves of `window` the program made since it was last mapped.
    int MovesSinceMapped(const QWidget* window) const { return m_movesSinceMapped.value(window); }
    bool Mapped(const QWidget* window) const { return m_mapped.contains(window); }
    bool KeptAbove(const QWidget* window) const { return m_keptAbove.contains(window); }
    bool OnOtherDesktop(const QWidget* window) const { return m_otherDesktop.contains(window); }

    // --- the window system ---
    void KeepAbove(QWidget* overlay, const QList<QWidget*>& locked) override;
    void BringForward(QWidget* overlay) override;
    bool Minimised(const QWidget* window) const override;
    bool Unmapped(const QWidget* window) const override;
    void Expect(QWidget* window) override;
    bool Frames() const override { return m_framing != Framing::Never && !m_letGo; }
    bool FramesCome() const override { return Frames(); }
    QMargins FrameNow(const QWidget* window) const override;
    QMargins FrameToCome(const QWidget* window) const override;
    QRect FreeArea(const QScreen* screen) const override;
    std::optional<QPoint> InsideOnScreen(const QWidget* window) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Later(QWidget* window, void (FakeWindowSystem::*step)(QWidget*));
    void Map(QWidget* window);

    const QMargins m_frame;
    const Framing m_framing;
    std::optional<QRect> m_free;
    bool m_letGo = false;
    QSet<const QWidget*> m_mapped;
    QSet<const QWidget*> m_framed;
    QSet<const QWidget*> m_told;
    QSet<const QWidget*> m_keptAbove;
    QSet<const QWidget*> m_minimised;
    QSet<const QWidget*> m_otherDesktop;
    QSet<const QWidget*> m_unmapped;
    QHash<const QWidget*, QPoint> m_movedTo;
    QSet<const QWidget*> m_moving;
    QHash<const QWidget*, int> m_movesSinceMapped;
};
