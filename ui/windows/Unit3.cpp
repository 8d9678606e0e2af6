// The help window: the kana chart.
#include "ui/windows/Unit3.h"

#include <QCloseEvent>
#include <QPixmap>

#include "resources/Pictures.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/WindowLook.h"

TForm3::TForm3(QWidget* parent) : QWidget(parent, Qt::Window), m_chartPicture(new ClickableLabel(this))
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(look::WindowCaption);

    m_chartPicture->setObjectName(QStringLiteral("Image1"));
    m_chartPicture->setAccessibleName(QStringLiteral("Chart of rōmaji, hiragana and katakana"));
    m_chartPicture->setAccessibleDescription(QStringLiteral("Click to close"));
    m_chartPicture->setAccessibleRole(QAccessible::Button);
    connect(m_chartPicture, &ClickableLabel::clicked, this, [this] { Image1Click(); });
    FitChartWithin(QSize());
    look::GiveArtwork(
        this,
        [this] {
            m_chart = look::Artwork(pictures::KanaChart);
            FitChartWithin(m_room);
        },
        [this] {
            m_chart = QPixmap();
            m_chartFittedTo = QSize();
            m_chartPicture->setPixmap(QPixmap());
        });
}

void TForm3::FitToScreen(const QScreen* screen) { FitChartWithin(placement::RoomForInside(this, screen)); }

void TForm3::FitChartWithin(QSize room)
{
    m_room = room;
    QSize shown = ChartSize;
    // A screen too small for the chart (a small netbook panel, a large scale factor) would
    // cut it off with no way to see the rest; the chart is shown whole instead, smaller.
    if (room.isValid() && !room.isEmpty() && (shown.width() > room.width() || shown.height() > room.height()))
        shown = shown.scaled(room, Qt::KeepAspectRatio);
    m_chartPicture->setGeometry(QRect(QPoint(0, 0), shown));
    setFixedSize(shown);
    // Until the chart is given (look::GiveArtwork) the window only takes its size.
    if (m_chart.isNull() || m_chartFittedTo == shown)
        return;
    m_chartFittedTo = shown;
    if (shown == look::LogicalSize(m_chart)) {
        m_chartPicture->setScaledContents(false);
        m_chartPicture->setPixmap(m_chart);
    } else {
        const qreal ratio = devicePixelRatioF();
        QPixmap smaller =
            m_chart.scaled((QSizeF(shown) * ratio).toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        smaller.setDevicePixelRatio(ratio);
        m_chartPicture->setPixmap(smaller);
    }
}

void TForm3::FormActivate() { emit LockAsked(); }

void TForm3::FormClose() { emit Closing(); }

void TForm3::Image1Click() { close(); }

void TForm3::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}
