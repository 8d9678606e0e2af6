// The splash window: the opening picture, the maker's link and the hand-over to setup.
#pragma once

#include <QWidget>

class ClickableLabel;
class QLabel;
class QShowEvent;
class QTimer;
class WindowProtocol;

// The splash window and the program's main window: closing it ends the program.
class TForm7 final : public QWidget {
public:
    explicit TForm7(WindowProtocol& protocol, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormActivate();
    void Timer1Timer();
    void Label2Click();

    WindowProtocol& m_protocol;
    ClickableLabel* m_picture;
    QLabel* m_credit;
    ClickableLabel* m_makerLink;
    QTimer* m_handOverTimer;
    // Counts from the first showing, for desktops that never activate the window.
    QTimer* m_unactivatedHandOver;
};
