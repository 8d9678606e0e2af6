#include "Unit3.h"

TForm3::TForm3(WindowSet& windows, QWidget* parent)
    : QWidget(parent), m_windows(windows)
{
}
