/*
 * Constructs the window around the caller's quiz state and window set.
 */
#include "Unit6.h"

TForm6::TForm6(sorami::QuizState& state, WindowSet& windows, QWidget* parent)
    : QWidget(parent), m_state(state), m_windows(windows)
{
}
