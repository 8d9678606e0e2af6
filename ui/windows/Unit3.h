// The help window: the kana chart.
#pragma once

#include <QSize>
#include <QWidget>

#include "ui/desktop/Placement.h"

class ClickableLabel;
class QCloseEvent;
class WindowProtocol;

// The help window: the chart of romaji, hiragana and katakana.
class TForm3 final : public QWidget, public placement::FitsScreen {
public:
    explicit TForm3(WindowProtocol& protocol, QWidget* parent = nullptr);

    // The chart at most as large as the room for the window's inside on `screen`.
    void FitToScreen(const QScreen* screen) override;

    // Shows the whole chart in at most `room` (the free area of the screen it opens on):
    // at its own size where it fits, scaled down to fit where it does not.
    void FitChartWithin(QSize room);

private:
    void FormActivate();
    void FormClose();
    void Image1Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    WindowProtocol& m_protocol;
    ClickableLabel* m_chartPicture;
    QPixmap m_chart;
};
