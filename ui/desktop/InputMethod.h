// Keeping input methods out of the boxes that take keys as typed.
#pragma once

class QWidget;

namespace inputmethod {

// Makes `box` take the keys as typed, whatever input method the desktop runs and
// whatever mode it is in: the box tells the input method it takes no input, so a
// Japanese input method in kana mode neither composes "ka" into a kana nor keeps
// Enter for its composition. For boxes that only ever hold rōmaji or digits.
void TakeKeysAsTyped(QWidget* box);

} // namespace inputmethod
