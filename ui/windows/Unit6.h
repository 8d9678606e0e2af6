// The results window: the figures of the quiz just finished, over its picture.
#pragma once

#include <QWidget>

class QCloseEvent;
class QLabel;
class QPushButton;
class QShowEvent;
class WindowProtocol;

namespace sorami {
struct QuizState;
}

// The results window: the figures of a finished quiz over the results picture.
class TForm6 final : public QWidget {
public:
    TForm6(sorami::QuizState& state, WindowProtocol& protocol, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormActivate();
    void FormClose();
    void Button1Click();
    // The quiz's figures, from the quiz state, over the picture's design texts: the player's
    // name, then the counts and the percentage.
    void WriteName();
    void WriteCounts();

    sorami::QuizState& m_state;
    WindowProtocol& m_protocol;
    QLabel* m_background;
    QLabel* m_nameFigure;
    QLabel* m_questionsFigure;
    QLabel* m_correctFigure;
    QLabel* m_wrongFigure;
    QLabel* m_percentFigure;
    QPushButton* m_closeButton;
};
