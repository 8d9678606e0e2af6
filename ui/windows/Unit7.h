// The splash window: the opening picture, the maker's link and the hand-over to setup.
#pragma once

#include <QWidget>

class ClickableLabel;
class QLabel;
class QShowEvent;
class QTimer;

// The splash window and the program's main window: closing it ends the program.
class TForm7 final : public QWidget {
    Q_OBJECT

public:
    // Built without its texts: WriteTexts() writes them, before the window is first painted.
    explicit TForm7(QWidget* parent = nullptr);

    // The credit line and the maker's link: the window's first use of its fonts.
    void WriteTexts();

public slots:
    // Runs when the window becomes the program's active window.
    void FormActivate();

signals:
    // The splash's time is up: the setup window takes over.
    void HandOverAsked();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Timer1Timer();
    void Label2Click();

    ClickableLabel* m_picture;
    QLabel* m_credit;
    ClickableLabel* m_makerLink;
    QTimer* m_handOverTimer;
    // Counts from the first showing, on a desktop that never activates a window.
    QTimer* m_unactivatedHandOver;
};
