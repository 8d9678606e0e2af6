// The quiz window: one kana picture at a time, the answer box, the verdict and the progress.
#pragma once

#include <QMainWindow>

#include <memory>

#include "engine/QuestionDraw.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace sorami {
struct QuizState;
}

// The quiz window: one kana at a time, the answer box, the verdict and the
// progress of the quiz. What concerns other windows it asks for with a signal.
class TForm2 final : public QMainWindow {
    Q_OBJECT

public:
    // The kana are drawn from `kanaSource`, from the clock when there is none.
    explicit TForm2(sorami::QuizState& state, std::unique_ptr<sorami::RandomSource> kanaSource = {},
                    QWidget* parent = nullptr);

public slots:
    // Puts up the next question; the first when the coordinator says a quiz has started.
    void Aktivuoti();
    // Runs when the window becomes the program's active window.
    void FormActivate();

signals:
    // File > Main Menu answered Yes: back to the setup window, in this window's place.
    void MainMenuAsked();
    // A quiz reset: the setup window back where it stood when the quiz began.
    void SetupInPlaceAsked();
    // The last answer's NEXT: the results window.
    void ResultsAsked();
    // File > Quit answered Yes, or the window closed through its frame.
    void QuitAsked();
    // Help > About... and Help > Help..., over this window.
    void AboutAsked();
    void HelpAsked();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();

    void Tikrinti();
    void Teisingas();
    void Neteisingas();
    void anuliuoti();
    void anuliuoti2();

    void Button1Click();
    void Button2Click();
    void Edit1KeyDown(int key);
    void MainMenu2Click();
    void Quit1Click();
    void About1Click();
    void N1Click();
    void FormClose();
    // The steps the two resets share, after the engine has been told.
    void ResetControls();
    void ShowAnswer(const QString& text);
    void ShowProgress(const QString& text);
    void BuildMenu();
    void BuildControls(QWidget* client);

    sorami::QuizState& m_state;
    sorami::QuestionDraw m_draw;

    QLabel* m_background = nullptr;
    QLabel* m_katakanaBadge = nullptr;
    QLabel* m_hiraganaBadge = nullptr;
    QLabel* m_kanaPicture = nullptr;
    QLabel* m_answerLabel = nullptr;
    QLabel* m_correctVerdict = nullptr;
    QLabel* m_mistakeVerdict = nullptr;
    QLabel* m_progressLabel = nullptr;
    QLineEdit* m_answerBox = nullptr;
    QPushButton* m_checkButton = nullptr;
    QPushButton* m_nextButton = nullptr;
};
