#pragma once

#include <QWidget>

#include "WindowSet.h"

class ClickableLabel;
class QLabel;
class QTimer;

// The splash window and the program's main window: closing it ends the program.
class TForm7 final : public QWidget {
public:
    explicit TForm7(WindowSet& windows, QWidget* parent = nullptr);

    void FormActivate();
    void Timer1Timer();
    void Label2Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    WindowSet& m_windows;
    ClickableLabel* m_image1;
    QLabel* m_label1;
    ClickableLabel* m_label2;
    QTimer* m_timer1;
};
