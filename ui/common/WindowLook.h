// The looks the windows share: captions, fonts, palette, artwork and frames.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QSize>
#include <QString>

#include <functional>

class QAbstractButton;
class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QPixmap;
class QWidget;

// Looks and placements shared by the program's windows.
namespace look {

// The caption of the splash, setup, quiz, help and results windows.
inline const QString WindowCaption = QStringLiteral(":::Sorami [Hiragana and Katakana]:::");

// `family` where it is installed, DejaVu Sans where it is not.
QString InstalledOr(const QString& family);

// Verdana (DejaVu Sans where Verdana is missing) at a size in points.
QFont Verdana(int points, bool bold = false);

// Verdana as above, and for the kana a learner may write in a name, a Japanese face:
// the first installed of those the package recommends or Debian commonly has, or else any
// installed face that draws Japanese. Without one the kana show as missing-glyph boxes.
QFont VerdanaWithKana(int points, bool bold = false);

// The family the kana of such a font are drawn in; empty when no installed face draws them.
QString KanaFamily();

// Sets the colour a label, check box or radio button writes its text in.
void SetTextColour(QWidget* widget, const QColor& colour);

// A piece of window artwork from the program's resources, sharp on the screens
// present: where one of them has more than one device pixel per logical pixel,
// the double-resolution drawing with a device pixel ratio of 2. Either way the
// pixmap's deviceIndependentSize() is the picture's size in the window.
QPixmap Artwork(const char* resourcePath);

// Runs `give`, which puts a window's artwork (Artwork) on its controls, at the latest as the
// window is shown or drawn, before anything of it is seen; `take`, which takes it off them, may
// run once the window is hidden, and `give` again at its next showing. A window the learner never
// opens may then never decode its pictures. The window's size must not depend on them.
void GiveArtwork(QWidget* window, std::function<void()> give, std::function<void()> take);

// GiveArtwork for the common case: one picture shown clipped in one box (ShowClipped).
void GiveClippedArtwork(QWidget* window, QLabel* box, const char* resourcePath);

// The size a picture takes in a window, whatever its device pixel ratio.
QSize LogicalSize(const QPixmap& picture);

// Puts a picture at the top-left corner of `box`, at its own size: what does
// not fit is cut off, what it leaves uncovered shows what lies behind.
void ShowClipped(QLabel* box, const QPixmap& picture);

// Installs the application style: the platform's, under which pictures keep their colours
// in a disabled window (a window locked behind the help, about or results window still
// shows its artwork as it is; only its controls look unavailable).
void InstallProgramStyle();

// The standard light palette, every role of every colour group set.
QPalette LightPalette();

// Gives the whole program the standard light palette, whatever the desktop's theme says.
// The artwork is light and fixed: under a dark desktop palette the controls drawn in desktop colours
// (captions, check boxes, radio buttons, edit boxes, push buttons) would turn light-on-light or dark on the
// panels. Message boxes and menus take the same palette and stay readable. Call it after InstallProgramStyle
// and before any window is built.
void UseLightPalette();

// The windows were laid out for Verdana; where the face in use runs wider, a
// text that does not fit `room` pixels is drawn narrower (down to 75 %) rather
// than cut or pushed into its neighbour.
QFont NarrowedToFit(QFont font, const QString& text, int room);

// Keeps the caption of a radio button or check box to the left of `edge`, an x in the
// button's parent (the first column the text must not reach, such as the edge of the
// panel the button stands on), and inside the button itself: where it would run past
// either, it is drawn narrower. Call it once the button has its caption, font and place.
void KeepCaptionLeftOf(QAbstractButton* button, int edge);

// A menu of the menu bar and an item of a menu, named as the windows name them.
// Captions carry no '&': no item has an access letter or a shortcut.
QMenu* AddMenu(QMenuBar* bar, const QString& caption, const char* objectName);
QAction* AddMenuItem(QMenu* menu, const QString& caption, const char* objectName,
                     std::function<void()> handler);

} // namespace look
