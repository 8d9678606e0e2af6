#pragma once

#include <QImage>
#include <QMainWindow>

#include "QuestionDraw.h"

class QAction;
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
    TForm2(sorami::QuizState& state, WindowProtocol& protocol, QWidget* parent = nullptr);

    void FormCreate();
    void FormActivate();

    void Aktivuoti();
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

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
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

    // The quiz background as an image, sharing Image2's pixels: the ground the kana
    // pictures are drawn over.
    QImage m_ground;
    QLabel* m_image2 = nullptr;
    QLabel* m_image6 = nullptr;
    QLabel* m_image5 = nullptr;
    QLabel* m_image1 = nullptr;
    QLabel* m_label2 = nullptr;
    QLabel* m_image3 = nullptr;
    QLabel* m_image4 = nullptr;
    QLabel* m_label4 = nullptr;
    QLineEdit* m_edit1 = nullptr;
    QPushButton* m_button1 = nullptr;
    QPushButton* m_button2 = nullptr;
    QAction* m_mainMenu2 = nullptr;
    QAction* m_quit1 = nullptr;
    QAction* m_about1 = nullptr;
    QAction* m_n1 = nullptr;
};
