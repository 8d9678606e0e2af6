// The coordinator of the windows: activations, locking, the hand-overs between windows, and ending.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSet>

#include <functional>
#include <optional>

#include "ui/desktop/WindowSet.h"
#include "ui/desktop/WindowSystem.h"

class QCloseEvent;
class QEvent;
class QWidget;

// The rules between the program's windows, in one place: which activations count, locking
// the setup and quiz windows while the help, about or results window is up and unlocking
// them, opening and closing those windows, the place the setup, quiz and results windows
// share, the about window's place beside its opener, refusing to close a locked window, and
// ending the program. The windows keep their handlers and know nothing of this class: a
// handler's step that concerns another window is a signal of its window (StartAsked,
// MainMenuAsked, Closing, ...), which start-up connects directly to the operation here that
// carries it out, so that it runs inside the handler, in its place among the handler's steps.
// What a window does not ask for, this sees in its events: when it becomes active, and a close
// sent to it while it is locked.
//
// Real window managers deliver some events late or on their own: an activation can reach a
// window after the program hid it, a window is framed a moment after it was placed, a locked
// window can be raised or sent the close command. Each rule here holds against those too.
// What a window system does that Qt does not say is desktop::WindowSystem's, which this tells
// what it is about to do and hears from through desktop::Events().
class WindowProtocol final : public QObject {
    Q_OBJECT

public:
    // How long a window unmapped by another program is given for its window manager to mark
    // it minimised, before it counts as closed.
    static constexpr int UnmapSettleMs = 250;
    // How long the splash stays up at most once the setup window has been asked for, where the
    // window system never says the setup window is on the screen.
    static constexpr int SplashLingersMs = 2000;

    explicit WindowProtocol(WindowSet& windows);
    ~WindowProtocol() override;

    // Once every window is built: the results window, which only the end of a quiz opens,
    // starts locked.
    void WindowsBuilt();

    // --- activation ---
    // Runs `handler` (the window's FormActivate) when `window` becomes the program's active
    // window: when it is shown, and when the focus comes back to it from another of the
    // program's watched windows. Not when the learner switches to another program and back, not
    // when one of the window's own message boxes closes, and never for a window that is hidden
    // by the time the activation arrives. A window with no handler of its own is watched all the same, so
    // that coming back from it counts and a locked one brings the window that locks it forward. A close sent
    // to a watched setup or quiz window while it is locked is refused (RefuseWhileLocked).
    void WatchActivation(QWidget* window, std::function<void()> handler);
    // --- the hand-overs between the splash, setup and quiz windows, each whole ---
    // The splash window's: the setup window shown, centred at its first showing, and
    // activated; then the splash hidden for good.
    void HandOverFromSplash();
    // START: the quiz window shown and activated, the setup window hidden, the quiz begun
    // (`beginQuiz`), the quiz window moved to the setup window's place, and QuizStarted
    // emitted for the quiz window's first question.
    void StartQuiz(const std::function<void()>& beginQuiz);
    // Main Menu: the quiz window hidden, the setup window shown, activated, and moved to the
    // quiz window's place.
    void BackToSetup();
    // The setup window shown again where it stood when the quiz began.
    void ShowSetupInPlace();

    // --- the help and about windows ---
    // Shows the help window over `opener`; it is centred at its first showing only.
    void OpenHelp(QWidget* opener);
    // Shows the about window over `opener`, 80 pixels below and 150 to the right of it; on a
    // screen too small for the windows, as near there as keeps it whole on the screen.
    void OpenAbout(QWidget* opener);
    // What the help and about windows ask on every activation.
    void LockSetupAndQuiz();
    // The help or about window closing by whatever means: the setup and quiz windows unlocked,
    // the window hidden, and the activation handed back to the window beneath when the closing
    // window had it.
    void CloseOverlay(QWidget* overlay);

    // --- the results window ---
    // The end of a quiz: the results window enabled and shown, then the setup and quiz windows
    // locked.
    void OpenResults();
    // The results window's way out: the setup window shown, the results hidden, the setup and
    // quiz windows unlocked.
    void CloseResults();
    // The setup and quiz windows hidden behind the results window.
    void HideSetupAndQuiz();

    // --- the shared place ---
    // Holds `window` at the quiz window's place.
    void PlaceAtQuiz(QWidget* window);

    // --- the screens ---
    // A screen's size or the set of screens changed: every window brought back inside a screen.
    void KeepOnScreens();

    // --- closing ---
    // Ends the program: closes the main window.
    void Quit();

    // The window that locks the setup and quiz windows now, if any: help, about or results.
    QWidget* Overlay() const;

    // --- the two rules nothing done from outside may break ---
    // Reachable: while help, about or results locks the setup and quiz windows, it is shown, not
    // minimised, whole on the free area of a screen and in front of the windows it locks, kept
    // above them whatever "above" or "below" anyone set on either; when the learner reaches
    // for a locked window (`asked`: a click on it, its activation, a close sent to it) it is
    // brought forward and activated too. Run on every event that can break it.
    void KeepOverlayReachable(bool asked);
    // A way out: `window`, put out of the learner's reach from outside (`how`: its native
    // window destroyed, or unmapped and not minimised; none: moved), comes back or counts as
    // closed. Help, about or results is closed as if the learner had closed it, so nothing
    // stays locked; the setup, quiz or splash window gone ends the program as closing it does;
    // the setup or quiz window moved off every screen comes back onto one. Message boxes have
    // a way out of their own (MessageBox).
    void GiveWayOut(QWidget* window, std::optional<desktop::OutsideChange> how);

signals:
    // A quiz has begun and its window is up: time for its first question.
    void QuizStarted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The windows as the parts they play.
    const WindowSet::Roles& Roles() const { return m_windows.AsWidgets; }
    // Shows a window at `at`, or, with no place given, where it stood when it was last hidden
    // (the setup window centred at its first showing).
    void Show(QWidget* window, std::optional<QPoint> at = std::nullopt);
    // Shows a window the program puts up, at `at` or in place, and in front, and asks the
    // desktop to activate it.
    void ShowActive(QWidget* window, std::optional<QPoint> at = std::nullopt);
    // Runs `action` once `window`, just shown, is on the screen (at once where it is already),
    // or after `withinMs` where the window system never says so.
    void WhenExposed(QWidget* window, int withinMs, std::function<void()> action);
    // Where a window stands, frame included: the place the windows share.
    QPoint PlaceOf(const QWidget* window) const;
    // The watched windows shown now.
    QList<QWidget*> ShownWatched() const;
    bool FirstShowing(const QWidget* window) const { return !m_shownBefore.contains(window); }
    void Lock(QWidget* window);
    void Unlock(QWidget* window);
    void UnlockSetupAndQuiz();
    // A close sent to a locked setup or quiz window, by the window manager's close command (the
    // title-bar button, Alt+F4) or by anyone else: refused before the window's own close
    // handler sees it, with the window that locks it brought forward. True when refused.
    bool RefuseWhileLocked(QWidget* window, QCloseEvent* event);
    // KeepOverlayReachable, once the events now being handled are through (the window system's
    // and Qt's of one change come in a burst, and some come while Qt shows a window).
    void KeepOverlayReachableSoon(bool asked);
    // The setup and quiz windows shown now: the ones an overlay locks.
    QList<QWidget*> LockedShown() const;
    // Keeps `overlay` above the setup and quiz windows, and locks them, before it is shown.
    void LockBeforeShowing(QWidget* overlay);

    WindowSet& m_windows;
    QHash<QObject*, std::function<void()>> m_activationHandlers;
    // The watched window that was active last. Windows not watched (message boxes, other
    // programs) leave it alone, so coming back from them finds the same window.
    QPointer<QWidget> m_lastActive;
    // Each locked window's focused control when it was locked, given the focus back on unlock.
    QHash<QWidget*, QPointer<QWidget>> m_focusBeforeLock;
    // The windows shown at least once: a window shown again comes back where it was.
    QSet<const QWidget*> m_shownBefore;
    // How often each watched window has been shown.
    QHash<const QWidget*, int> m_showings;
    // KeepOverlayReachable is due, and whether the learner asked for the overlay.
    bool m_reachablePending = false;
    bool m_reachableAsked = false;
    // How often the overlay was brought forward since it was shown or the learner last reached
    // for it, on the window system's word alone.
    int m_passiveForwards = 0;
    static constexpr int MaxPassiveForwards = 3;
};
