// What the edit boxes keep of the text typed or pasted into them, and how a line of text is
// fitted to the room it is shown in.
#pragma once

#include <QFont>
#include <QString>

class QLineEdit;

// What an edit box keeps of the text typed or pasted into it, and a line of text fitted to a room.
namespace textrules {

// `text` as a box keeps it: never half a character (the length limit of an edit box counts
// UTF-16 units, and a pasted emoji cut at the limit would leave half of it, drawn as a
// replacement mark); with `oneLine`, line breaks and tabs at either end dropped and every run
// of them inside replaced by one space, and every other control character dropped.
QString WholeCharacters(const QString& text, bool oneLine);

// Has `box` keep its text by WholeCharacters from now on; the cursor stays where it was,
// less what was dropped before it.
void KeepWholeCharacters(QLineEdit* box, bool oneLine);

// A line of text as it is drawn in a room of fixed width.
struct FittedText {
    QFont Font;
    QString Text;
};

// `text` in `room` logical pixels: in `font` where it fits there; else in the largest size,
// in half-point steps down to `smallestPoints`, at which it fits; and where it does not fit
// even at `smallestPoints`, at that size with its end cut off behind an ellipsis (nothing at
// all where not even the ellipsis fits).
FittedText FitToRoom(const QString& text, const QFont& font, int room, qreal smallestPoints);

} // namespace textrules
