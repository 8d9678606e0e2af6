#pragma once

#include <QWidget>

#include "WindowSet.h"

class TForm3 final : public QWidget {
public:
    explicit TForm3(WindowSet& windows, QWidget* parent = nullptr);

private:
    WindowSet& m_windows;
};
