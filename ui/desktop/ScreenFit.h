// Windows on a screen too small for them.
#pragma once

class QScreen;
class QWidget;

// Every window of the program is drawn for a screen of at least 800 x 600 pixels. On a smaller
// one, or a larger one at a large scale (a netbook panel, 800 x 600 at a scale of 2), a window
// whose inside does not fit the screen's free area would stand partly off the screen, and the
// controls out there could not be reached. Such a window shows its content unchanged in a
// scroll area as large as the room allows: the wheel and the scroll bars reach every part, and
// the part with the focused control is scrolled into view. A window that fits is left exactly
// as it was built, and one that fits again (moved to a larger screen) gets its own inside back.
namespace screenfit {

// Fits `window` to the free area of `screen` (the screen the window is on, or is placed on
// while hidden, when null), and keeps it fitted from then on: once its window manager frames
// it, and whenever it is moved to another screen. A window that shrinks its own content to fit
// (placement::FitsScreen, the help window's chart) is asked to do so instead.
void FitToScreen(QWidget* window, const QScreen* screen = nullptr);

// Whether `window` shows its content in a scroll area now.
bool Scrolled(const QWidget* window);

} // namespace screenfit
