// The learner's keyboard for the tests, the soak and the benchmarks.
#pragma once

#include <QString>
#include <Qt>

class QWidget;

// The learner's keyboard, for the tests, the soak and the benchmarks alike:
// each key arrives as a press and a release, as a real keyboard sends them.
namespace keyboard {

// The control that has the keyboard focus now, null when none has.
QWidget* Focused();

// A key pressed and released on `control`, as when it has the focus, with the
// text a keyboard gives that key (a carriage return for Return, and so on).
void Press(QWidget* control, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Each character of `text` typed into `control`: the press and release of its
// key carrying that character, also for characters no Latin key produces.
void Type(QWidget* control, const QString& text);

// A key pressed while `window` has the keyboard: the window's shortcuts see it
// first, then whichever of its controls has the focus.
void PressIn(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// `text` typed while `window` has the keyboard, one key per character.
void TypeIn(QWidget* window, const QString& text);

} // namespace keyboard
