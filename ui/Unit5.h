#pragma once

#include <QWidget>

#include "WindowSet.h"

class ClickableLabel;
class QCloseEvent;
class QShowEvent;

// The about window: the maker's logo and the two home-page links.
class TForm5 final : public QWidget {
public:
    explicit TForm5(WindowSet& windows, QWidget* parent = nullptr);

    void FormActivate();
    void FormClose();
    void Image1Click();
    void Label4Click();
    void Label5Click();
    void Label6Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    WindowSet& m_windows;
    ClickableLabel* m_image1;
    ClickableLabel* m_label1;
    ClickableLabel* m_label2;
    ClickableLabel* m_label5;
    ClickableLabel* m_label3;
    ClickableLabel* m_label6;
    ClickableLabel* m_label4;
};
