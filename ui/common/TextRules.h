// What the edit boxes keep of the text typed or pasted into them.
#pragma once

#include <QString>

class QLineEdit;

// What an edit box keeps of the text typed or pasted into it.
namespace textrules {

// `text` as a box keeps it: never half a character (the length limit of an edit box counts
// UTF-16 units, and a pasted emoji cut at the limit would leave half of it, drawn as a
// replacement mark); with `oneLine`, line breaks and tabs at either end dropped and every run
// of them inside replaced by one space, and every other control character dropped.
QString WholeCharacters(const QString& text, bool oneLine);

// Has `box` keep its text by WholeCharacters from now on; the cursor stays where it was,
// less what was dropped before it.
void KeepWholeCharacters(QLineEdit* box, bool oneLine);

} // namespace textrules
