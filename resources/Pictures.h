#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

// Every picture of the program is embedded with Qt's resource system.
namespace pictures {

// Looks up the kana picture of `pictureName` ("KA", "0KA", ...) and decodes it
// anew at every call: there is deliberately no cache. A 180 x 180 image; a
// null image only for a name that is no picture name.
QImage LoadKanaPicture(const QString& pictureName);

// The same kana picture drawn at double resolution, for screens with more than one
// device pixel per logical pixel: 360 x 360 with a device pixel ratio of 2, so it
// covers the same 180 x 180 logical pixels. Its background is one uniform colour,
// that of its bottom-left pixel, like the 1x picture's. Decoded anew at every call;
// a null image only for a name that is no picture name.
QImage LoadKanaPicture2x(const QString& pictureName);

// The kana picture for a screen of `devicePixelRatio`: the double-resolution one
// above 1, the 1x one otherwise.
QImage LoadKanaPictureFor(const QString& pictureName, qreal devicePixelRatio);

// The picture with every pixel of its background colour, the colour of its bottom-left
// pixel, made fully transparent and every other pixel as it was. A picture with a colour
// table keeps it, the entries of the background colour made transparent; any other comes
// back as ARGB32. The device pixel ratio is kept; a null picture gives a null image.
QImage TransparentByBottomLeft(const QImage& picture);

// The resource path of the double-resolution drawing of a piece of window artwork
// (":/artwork/quiz.jpg" gives ":/artwork/quiz@2x.png").
QString Artwork2xPath(const char* resourcePath);

// A piece of window artwork for a screen of `devicePixelRatio`: above 1 its
// double-resolution drawing with a device pixel ratio of 2, so its logical size is
// that of the 1x picture; otherwise the 1x picture. Falls back to the 1x picture
// when a piece has no double-resolution drawing.
QImage LoadArtwork(const char* resourcePath, qreal devicePixelRatio);

// The sides of the application icon's sizes, smallest first, and the resource path of each.
inline constexpr int AppIconSides[] = {32, 48, 64, 128, 256};
QString AppIconPath(int side);

// The application icon in every size a desktop asks for (32 x 32 and up), every size read
// at once.
QIcon AppIcon();

// The window artwork, by resource path.
inline constexpr const char* SplashPicture = ":/artwork/splash.jpg";      // 328 x 176
inline constexpr const char* SetupBackground = ":/artwork/setup.jpg";     // 482 x 324
inline constexpr const char* StartPlaque = ":/artwork/start.jpg";         // 40 x 135
inline constexpr const char* QuizBackground = ":/artwork/quiz.jpg";       // 484 x 320
inline constexpr const char* CorrectVerdict = ":/artwork/correct.jpg";    // 143 x 44
inline constexpr const char* MistakeVerdict = ":/artwork/mistake.jpg";    // 146 x 45
inline constexpr const char* HiraganaBadge = ":/artwork/badge_h.jpg";     // 30 x 28
inline constexpr const char* KatakanaBadge = ":/artwork/badge_k.jpg";     // 30 x 28
inline constexpr const char* ResultsBackground = ":/artwork/results.jpg"; // 484 x 323
inline constexpr const char* AboutPicture = ":/artwork/about.jpg";        // 206 x 226
inline constexpr const char* KanaChart = ":/artwork/chart.jpg";           // 800 x 596

} // namespace pictures
