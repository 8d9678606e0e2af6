#pragma once

#include <QWidget>

#include "WindowSet.h"
#include "QuizState.h"

class TForm6 final : public QWidget {
public:
    TForm6(sorami::QuizState& state, WindowSet& windows, QWidget* parent = nullptr);

private:
    sorami::QuizState& m_state;
    WindowSet& m_windows;
};
