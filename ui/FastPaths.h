// The program's speed work, each piece with the plain Qt way it stands in for.
#pragma once

#include <QIcon>

#include <functional>

class QWidget;

// The program's speed work, all of it: each piece here buys a part of the first frame or of the
// peak memory that the benchmark's targets need (bench/run.sh; what each buys is measured in
// docs/performance.md), and has a plain Qt way of doing the same thing, which stays built. The
// program takes the plain way everywhere when the environment variable SORAMI_PLAIN_QT is set to
// anything but 0, and tests/ui/tst_fastpaths compares the two ways.
//
//   the splash window first    The other five windows are built once the splash window is on
//                              screen: building them first would keep the first frame waiting
//                              for windows nobody sees yet.
//   the splash window's texts  Its texts are laid out while the window system maps the window,
//   written after its map      not before the map is asked for.
//   one icon size first        X11 takes every size of a window's icon as the window is
//                              created, and Qt decodes each to give it; the splash window is
//                              created with the size a taskbar shows and given the others once
//                              it is on screen.
//   the font configuration     Fontconfig's configuration files and caches, which the first
//   read beside the start-up   font needs, are read on a thread of their own while Qt loads and
//                              connects its window system.
//   a window's pictures held  A window holds its decoded pictures and its frame buffer only
//   while it is shown          while it is shown: the windows a learner has not opened yet (the
//                              chart above all) hold none, and a window hidden behind the next
//                              (the setup window under a quiz, the splash window for good)
//                              lets them go before the next window is painted.
namespace fast {

// False when the program takes the plain Qt way everywhere.
bool Enabled();
// Lets a test take one way or the other; the environment variable sets the first answer.
void SetEnabled(bool on);

// Shows `window`, a window not shown before, with the texts `write` puts on it, and runs `then`
// once, from the event loop, as soon as the window has been painted on screen; should that not
// happen within half a second (a desktop that keeps it off screen), then. `write` is the first use
// of the fonts: the fast way runs it once the window has been asked for on screen, after the font
// system's configuration has been read, so that laying the texts out overlaps the window system's
// mapping of the window; the window is first painted with them all the same. The plain way runs
// `write`, shows the window and runs `then` right after.
void ShowThen(QWidget* window, std::function<void()> write, std::function<void()> then);

// The application icon the splash window is created with: the size a taskbar shows, 48 pixels,
// alone, and once the window has been painted on screen (ShowThen) every size,
// pictures::AppIcon(). The plain way is pictures::AppIcon() from the start.
QIcon FirstAppIcon();

// Starts reading the font system's configuration on a thread of its own: before the
// application object exists, so that it runs while Qt loads and connects its window system.
// The plain way leaves it to the first font, as Qt does.
void StartFontSystem();
// Waits until that reading is done; before the program's first font (ShowThen waits itself).
void AwaitFontSystem();

// Gives `window` its artwork: `give` decodes the window's pictures and sets them on its
// controls, `take` takes them off again. The plain way runs `give` at once, as the window is
// built, and never `take`. The fast way runs `give` as the window is shown, before it is mapped
// or painted (or drawn unshown, grabbed or rendered), and `take` as it is hidden, when it also
// lets its frame buffer go: Qt makes that anew, and paints the whole window into it, at the
// window's next showing. The window's size must not depend on its pictures.
void HoldArtworkWhileShown(QWidget* window, std::function<void()> give, std::function<void()> take);

} // namespace fast
