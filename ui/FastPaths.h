// The program's speed work, each piece with the plain Qt way it stands in for.
#pragma once

#include <QByteArrayView>
#include <QIcon>
#include <QImage>

#include <functional>

class QWidget;

// The program's speed work, all of it: each piece here is needed by one of the benchmark's
// target figures (bench/run.sh) and has a plain Qt way of doing the same thing, which stays
// built. The program takes the plain way everywhere when the environment variable
// SORAMI_PLAIN_QT is set to anything but 0 (`SORAMI_PLAIN_QT=1 bench/run.sh` shows what the
// pieces buy), and tests/ui/tst_fastpaths compares the two ways.
//
//   the splash window first    start-up to first paint: about 2.5x the bare window without
//                              it, 1.3x to 1.55x with it. The other five windows take about
//                              35 ms to build, nearly as long as the bare window takes to
//                              appear at all; they are built once the splash window is on
//                              screen.
//   the icon read when asked   start-up to first paint: 5 ms of CPU time less before the
//                              first frame, 0.07x to 0.12x of the ratio, where nothing asks
//                              for the icon at once (offscreen, where the benchmark runs, and
//                              Wayland).
//   one icon size first        first frame on a real X display: about 5 ms sooner. X11 takes
//                              every size of a window's icon as the window is created, and
//                              Qt decodes each to give it; the splash window is created with
//                              one size and given the other four once it is on screen.
//   the font configuration     first frame on a real X display: about 6 ms sooner (2.2 ms
//   read beside the start-up   on the 15-core machine). Fontconfig's configuration files and
//                              caches, which the first font needs, are read on a thread of
//                              their own while Qt loads its window system. Offscreen on that
//                              machine it costs 0.7 to 2 ms: the kernel keeps the thread on
//                              the main thread's processor, where nothing waits.
//   the artwork decoded        start-up to first paint: about 1 ms sooner offscreen (4.4 %,
//   without the image plugins  0.04x to 0.08x of the ratio). Qt loads its GIF, ICO and JPEG
//                              plugins to find the reader of the splash picture; libjpeg
//                              decodes it directly to the same bytes.
//   the artwork of a window    peak memory: 2.8 MiB less with a quiz running (1.39x of the
//   decoded as it is shown     text floor instead of 1.51x). The help, about and results
//                              windows hold no decoded picture until they are first shown;
//                              the help window's first opening then decodes its chart (2 ms).
namespace fast {

// False when the program takes the plain Qt way everywhere.
bool Enabled();
// Lets a test take one way or the other; the environment variable sets the first answer.
void SetEnabled(bool on);

// Shows `window`, a window not shown before, and runs `then` once, from the event loop, as
// soon as the window has been painted on screen; should that not happen within half a second
// (a desktop that keeps it off screen), then. The plain way runs `then` right after showing.
void ShowThen(QWidget* window, std::function<void()> then);

// The application icon, each of its sizes read the first time something asks for it. The
// plain way is pictures::AppIcon(), a QIcon given every size at once; both give the same
// pixmaps for every size and mode.
QIcon AppIcon();

// The application icon the splash window is created with: the size a taskbar shows, 48 pixels,
// alone, and once the window has been painted on screen (ShowThen) the whole of AppIcon(). The
// plain way is AppIcon() from the start.
QIcon FirstAppIcon();

// Starts reading the font system's configuration on a thread of its own: before the
// application object exists, so that it runs while Qt loads and connects its window system.
// The plain way leaves it to the first font, as Qt does.
void StartFontSystem();
// Waits until that reading is done; before the program's first font.
void AwaitFontSystem();

// Gives `window` its artwork: `give` decodes the window's pictures and sets them on its
// controls. The plain way runs it at once, as the window is built. The fast way runs it as the
// window is first shown, before it is mapped or painted (or first drawn unshown, grabbed or
// rendered): a window the learner never opens (the chart above all) holds no decoded picture.
// The window's size must not depend on its pictures.
void GiveArtworkWhenShown(QWidget* window, std::function<void()> give);

// A piece of window artwork, the picture pictures::LoadArtwork gives. At 1x the JPEG drawing is
// decoded with libjpeg directly (DirectArtwork), so Qt neither looks through its image plugins for
// one that reads it nor loads them; what that decode leaves, and the double-resolution
// drawings, come from pictures::LoadArtwork, the plain way.
QImage Artwork(const char* resourcePath, qreal devicePixelRatio);
// The direct decode of a JPEG file: the image Qt's JPEG plugin gives, the same pixels in the
// same format with the same resolution, or a null image for a file it leaves to Qt (one that is
// damaged, not of three colour channels, or with comments, EXIF data or a colour profile, which
// Qt reads into the image).
QImage DirectJpeg(QByteArrayView file);
// The same of a drawing in the resources; a null image too for one not stored uncompressed.
QImage DirectArtwork(const char* resourcePath);

} // namespace fast
