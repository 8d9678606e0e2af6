/*
 * Declares a window made of clickable labels, whose handlers for activation, closing and clicks
 * are private, so outside code only constructs it and uses the QWidget interface.
 */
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

    // Not owned: the protocol must outlive this window.
    WindowProtocol& m_protocol;
    ClickableLabel* m_image1;
    ClickableLabel* m_label1;
    ClickableLabel* m_label2;
    ClickableLabel* m_label5;
    ClickableLabel* m_label3;
    ClickableLabel* m_label6;
    ClickableLabel* m_label4;
};
