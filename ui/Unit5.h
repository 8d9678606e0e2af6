#pragma once

#include <QWidget>

#include "WindowSet.h"

class TForm5 final : public QWidget {
public:
    explicit TForm5(WindowSet& windows, QWidget* parent = nullptr);

private:
    WindowSet& m_windows;
};
