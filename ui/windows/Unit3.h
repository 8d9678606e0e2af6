// The help window: the kana chart.
#pragma once

#include <QPixmap>
#include <QSize>
#include <QWidget>

#include "ui/desktop/Placement.h"

class ClickableLabel;
class QCloseEvent;

// The help window: the chart of romaji, hiragana and katakana.
class TForm3 final : public QWidget, public placement::FitsScreen {
    Q_OBJECT

public:
    explicit TForm3(QWidget* parent = nullptr);

    // The chart at most as large as the room for the window's inside on `screen`.
    void FitToScreen(const QScreen* screen) override;

    // Shows the whole chart in at most `room` (the free area of the screen it opens on):
    // at its own size where it fits, scaled down to fit where it does not.
    void FitChartWithin(QSize room);

public slots:
    // Runs when the window becomes the program's active window.
    void FormActivate();

signals:
    // While the window is up, the setup and quiz windows take no input.
    void LockAsked();
    // The window closes, by whatever means: the windows beneath unlocked, the window hidden.
    void Closing();

private:
    void FormClose();
    void Image1Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The chart's own size in the window, which the window takes before the chart is decoded.
    static constexpr QSize ChartSize{800, 596};

    ClickableLabel* m_chartPicture;
    QPixmap m_chart;
    // The room last fitted to, which the chart is fitted to once given, and the size the
    // picture box's chart was made for.
    QSize m_room;
    QSize m_chartFittedTo;
};
