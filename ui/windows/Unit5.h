// The about window: the program's and the maker's names and links, over its picture.
#pragma once

#include <QWidget>

class ClickableLabel;
class QCloseEvent;
class WindowProtocol;

// The about window: the maker's logo and the two home-page links.
class TForm5 final : public QWidget {
public:
    explicit TForm5(WindowProtocol& protocol, QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormActivate();
    void FormClose();
    void Image1Click();
    void Label4Click();
    void Label5Click();
    void Label6Click();

    WindowProtocol& m_protocol;
    ClickableLabel* m_picture;
    ClickableLabel* m_emptyLine;
    ClickableLabel* m_programCaption;
    ClickableLabel* m_programLink;
    ClickableLabel* m_makerCaption;
    ClickableLabel* m_makerLink;
    ClickableLabel* m_closeText;
};
