// The learner's keyboard for the tests, the soak and the benchmarks.
#include "tests/support/Keyboard.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace keyboard {

namespace {

// Qt's codes for the printable ASCII keys are their upper-case ASCII values;
// anything else comes from no single Latin key.
Qt::Key KeyOf(QChar c)
{
    const char16_t upper = c.toUpper().unicode();
    return upper >= 0x20 && upper <= 0x7e ? Qt::Key(upper) : Qt::Key_unknown;
}

} // namespace

QWidget* Focused() { return QApplication::focusWidget(); }

void Press(QWidget* control, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(control, key, modifiers);
}

void Type(QWidget* control, const QString& text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, control, KeyOf(c), QString(c), Qt::NoModifier);
}

void PressIn(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(window->windowHandle(), key, modifiers);
}

void TypeIn(QWidget* window, const QString& text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, window->windowHandle(), KeyOf(c), QString(c), Qt::NoModifier);
}

} // namespace keyboard
