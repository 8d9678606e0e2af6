#pragma once

#include <QWidget>

#include <functional>

#include "WindowSet.h"

class ClickableLabel;
class QCloseEvent;
class QShowEvent;

// While the help or the about window is up, the setup and quiz windows take
// no input; closing it gives them their input back.
void LockSetupAndQuiz(const WindowSet& windows);
void UnlockSetupAndQuiz(const WindowSet& windows);
// Closes the help or about window by any means: runs its close handler, hides
// it, and hands the focus back to the setup or quiz window beneath, as the
// desktop would on a system whose window manager does not do it.
void CloseOverlay(QWidget* overlay, QCloseEvent* event, const WindowSet& windows,
                  const std::function<void()>& formClose);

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
