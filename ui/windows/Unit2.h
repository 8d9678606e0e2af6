// The quiz window: one kana picture at a time, the answer box, the verdict and the progress.
#pragma once

#include <QMainWindow>

#include <memory>

#include "engine/QuestionDraw.h"

class QLabel;
class QLineEdit;
class QPushButton;
class WindowProtocol;

namespace sorami {
struct QuizState;
}

// The quiz window: one kana at a time, the answer box, the verdict and the
// progress of the quiz.
class TForm2 final : public QMainWindow {
public:
    // The kana are drawn from `kanaSource`, from the clock when there is none.
    TForm2(sorami::QuizState& state, WindowProtocol& protocol,
           std::unique_ptr<sorami::RandomSource> kanaSource = {}, QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Puts up the next question; the first when the coordinator says a quiz has started.
    void Aktivuoti();
    void FormCreate();
    void FormActivate();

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
    WindowProtocol& m_protocol;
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
