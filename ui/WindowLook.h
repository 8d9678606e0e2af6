#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QPixmap;
class QWidget;

// Looks and placements shared by the program's windows.
namespace look {

// The caption of the splash, setup, quiz, help and results windows.
inline const QString WindowCaption = QStringLiteral(":::Sorami [Hiragana and Katakana]:::");

// Verdana (DejaVu Sans where Verdana is missing) at a size in points.
QFont Verdana(int points, bool bold = false);

// Sets the colour a label, check box or radio button writes its text in.
void SetTextColour(QWidget* widget, const QColor& colour);

// A piece of window artwork from the program's resources.
QPixmap Artwork(const char* resourcePath);

// Puts a picture at the top-left corner of `box`, at its own size: what does
// not fit is cut off, what it leaves uncovered shows what lies behind.
void ShowClipped(QLabel* box, const QPixmap& picture);

// Centres the whole window, frame included, on its screen, no further left
// or up than the screen's top-left corner.
void CentreOnScreen(QWidget* window);

} // namespace look
