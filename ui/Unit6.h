/*
 * Declares a window that works on a quiz state and a window set owned elsewhere, and overrides the
 * show and close events to add its own steps to them.
 */
#pragma once

#include <QWidget>

#include "QuizState.h"
#include "WindowSet.h"

class QCloseEvent;
class QLabel;
class QPushButton;
class QShowEvent;

// The results window: the figures of a finished quiz over the results picture.
class TForm6 final : public QWidget {
public:
    TForm6(sorami::QuizState& state, WindowSet& windows, QWidget* parent = nullptr);

    void FormActivate();
    void FormClose();
    void Button1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void MoveToQuizWindow();

    // Neither reference can be rebound, so both objects must outlive this window.
    sorami::QuizState& m_state;
    WindowSet& m_windows;
    QLabel* m_image1;
    QLabel* m_label1;
    QLabel* m_label2;
    QLabel* m_label3;
    QLabel* m_label4;
    QLabel* m_label5;
    QPushButton* m_button1;
};
