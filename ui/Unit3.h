#pragma once

#include <QWidget>

#include "WindowSet.h"

class ClickableLabel;
class QCloseEvent;
class QShowEvent;

// While the help or the about window is up, the setup and quiz windows take
// no input; closing it gives them their input back.
void LockSetupAndQuiz(const WindowSet& windows);
void UnlockSetupAndQuiz(const WindowSet& windows);
// Hands the focus back to the setup or quiz window under a closed overlay, as
// the desktop would on a system whose window manager does not do it.
void ReturnFocusBeneath(const WindowSet& windows);

// The help window: the chart of romaji, hiragana and katakana.
class TForm3 final : public QWidget {
public:
    explicit TForm3(WindowSet& windows, QWidget* parent = nullptr);

    void FormActivate();
    void FormClose();
    void Image1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CentreOnScreen();

    WindowSet& m_windows;
    ClickableLabel* m_image1;
    bool m_placed = false;
};
