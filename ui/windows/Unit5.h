// The about window: the program's and the maker's names and links, over its picture.
#pragma once

#include <QWidget>

class ClickableLabel;
class QCloseEvent;

// The about window: the maker's logo and the two home-page links.
class TForm5 final : public QWidget {
    Q_OBJECT

public:
    explicit TForm5(QWidget* parent = nullptr);

public slots:
    // Runs when the window becomes the program's active window.
    void FormActivate();

signals:
    // While the window is up, the setup and quiz windows take no input.
    void LockAsked();
    // The window closes, by whatever means: the windows beneath unlocked, the window hidden.
    void Closing();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormClose();
    void Image1Click();
    void Label4Click();
    void Label5Click();
    void Label6Click();

    ClickableLabel* m_picture;
    ClickableLabel* m_emptyLine;
    ClickableLabel* m_programCaption;
    ClickableLabel* m_programLink;
    ClickableLabel* m_makerCaption;
    ClickableLabel* m_makerLink;
    ClickableLabel* m_closeText;
};
