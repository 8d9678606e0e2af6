// The setup window: script, length and options of the next quiz, and the start plaque.
#pragma once

#include <QMainWindow>

#include <array>

#include "engine/QuizState.h"

class ClickableLabel;
class QCheckBox;
class QLineEdit;
class QRadioButton;

// The setup window, the program's main menu: quiz length, scripts, options,
// the learner's name, and the start plaque. What it cannot do itself (start a
// quiz, open another window, end the program) it asks for with a signal.
class TForm1 final : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);

    // The quiz length the next start hands over unless Custom overrides it.
    double PendingLength() const { return m_pendingLength; }

signals:
    // The start plaque took these settings: the quiz is to begin with them.
    void StartAsked(const sorami::QuizSettings& settings);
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
    void EditNumbersOnly(QLineEdit* edit);

    void RadioButton1Enter();
    void RadioButton2Enter();
    void RadioButton3Enter();
    void RadioButton4Enter();
    void RadioButton5Enter();
    void RadioButton6Enter();
    void RadioButton7Enter();
    void Edit2Click();
    void Image2Click();
    void Quit1Click();
    void About1Click();
    void Hiraganahelp1Click();
    void FormClose();
    void ChoosePreset(double length);
    void BuildMenu();
    void BuildControls(QWidget* client);

    double m_pendingLength = 0;

    ClickableLabel* m_background = nullptr;
    ClickableLabel* m_startPlaque = nullptr;
    QLineEdit* m_nameBox = nullptr;
    std::array<QRadioButton*, 7> m_lengthButtons{};
    QLineEdit* m_countBox = nullptr;
    QCheckBox* m_hiraganaBox = nullptr;
    QCheckBox* m_katakanaBox = nullptr;
    QCheckBox* m_hintBox = nullptr;
    QCheckBox* m_mistakenFirstBox = nullptr;
};
