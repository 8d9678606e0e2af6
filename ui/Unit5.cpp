/*
 * Constructs the window around the caller's window set, which must outlive it.
 */
#include "Unit5.h"

TForm5::TForm5(WindowSet& windows, QWidget* parent)
    : QWidget(parent), m_windows(windows)
{
}
