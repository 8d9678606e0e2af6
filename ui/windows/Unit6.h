// The results window: the figures of the quiz just finished, over its picture.
#pragma once

#include <QFont>
#include <QWidget>

class QCloseEvent;
class QLabel;
class QPushButton;
class QShowEvent;

namespace sorami {
struct QuizState;
}

// The results window: the figures of a finished quiz over the results picture.
class TForm6 final : public QWidget {
    Q_OBJECT

public:
    explicit TForm6(sorami::QuizState& state, QWidget* parent = nullptr);

public slots:
    // Runs when the window becomes the program's active window.
    void FormActivate();

signals:
    // The window held to the quiz window's place.
    void PlaceAtQuizAsked();
    // The setup and quiz windows hidden behind it.
    void HideSetupAndQuizAsked();
    // The window closes, by whatever means: back to the setup window.
    void Closing();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormClose();
    void Button1Click();
    // The quiz's figures, from the quiz state, over the picture's design texts: the player's
    // name, then the counts and the percentage.
    void WriteName();
    void WriteCounts();

    sorami::QuizState& m_state;
    QLabel* m_background;
    QLabel* m_nameFigure;
    // The name figure's font at its own size, before any name drawn smaller to fit.
    QFont m_nameFont;
    QLabel* m_questionsFigure;
    QLabel* m_correctFigure;
    QLabel* m_wrongFigure;
    QLabel* m_percentFigure;
    QPushButton* m_closeButton;
};
