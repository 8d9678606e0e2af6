#include "WindowLook.h"

#include <QApplication>
#include <QBackingStore>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleOption>
#include <QScreen>
#include <QWidget>

#include <algorithm>

#include "Pictures.h"

namespace look {

namespace {

// Every picture of the program sits in a label; a disabled label would hand its
// picture to the style to be greyed out.
class PictureKeepingStyle final : public QProxyStyle {
public:
    QPixmap generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap, const QStyleOption* option) const override
    {
        if (mode == QIcon::Disabled && option && qobject_cast<const QLabel*>(option->styleObject))
            return pixmap;
        return QProxyStyle::generatedIconPixmap(mode, pixmap, option);
    }
};

// Draws a picture box that its picture covers exactly, rectangle by rectangle of the area
// to repaint. Left to the label, the picture would be drawn once through the whole area as
// a clip; when several controls above it changed, that area is a region of many rectangles,
// and drawing through such a clip costs several times what copying each rectangle does.
// The pixels are the same: the picture at the box's top-left corner, one to one.
class CoveringPicturePainter final : public QObject {
public:
    explicit CoveringPicturePainter(QLabel* box) : QObject(box), m_box(box) { setObjectName(Name); }

    // Found by name: without a meta-object of its own the class cannot be found by type.
    static constexpr QLatin1StringView Name{"CoveringPicturePainter"};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_box || event->type() != QEvent::Paint)
            return QObject::eventFilter(watched, event);
        const QPixmap picture = m_box->pixmap();
        // A box given another picture, or another size, since is drawn by the label again.
        if (picture.isNull() || picture.hasAlphaChannel() || LogicalSize(picture) != m_box->size())
            return QObject::eventFilter(watched, event);
        const qreal ratio = picture.devicePixelRatio();
        QPainter painter(m_box);
        for (const QRect& area : static_cast<QPaintEvent*>(event)->region()) {
            const QRectF source(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio);
            painter.drawPixmap(QRectF(area), picture, source);
        }
        return true;
    }

private:
    QLabel* m_box;
};

class FrameBufferReleaser final : public QObject {
public:
    explicit FrameBufferReleaser(QWidget* window) : QObject(window), m_window(window) { setObjectName(Name); }

    static constexpr QLatin1StringView Name{"FrameBufferReleaser"};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A window minimised by the desktop (a spontaneous hide) keeps its buffer. Qt sizes
        // the buffer back to the window's size, and paints all of it, before the window is
        // next put on screen; one pixel rather than none keeps every platform's buffer valid.
        if (watched == m_window && event->type() == QEvent::Hide && !event->spontaneous()) {
            if (QBackingStore* store = m_window->backingStore(); store && store->size() != QSize(1, 1))
                store->resize(QSize(1, 1));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_window;
};

// Narrowest a text is drawn to keep it in its room, in percent of its width.
constexpr int NarrowestStretch = 75;

int advanceAt(QFont font, int stretch, const QString& text)
{
    font.setStretch(stretch);
    return QFontMetrics(font).horizontalAdvance(text);
}

// The widest stretch, in whole percent down to the narrowest allowed, at which `text` fits
// `room`; the narrowest when none does. Every stretch tried loads a font of its own, so as
// few are tried as can be: a text drawn narrower shrinks about in proportion, so the first
// try lands next to the boundary; from there single steps, then growing ones, find a stretch
// on its other side, and halving what lies between finishes. A text grows with its stretch,
// so this finds the same stretch as trying every one from 99 down.
int widestFittingStretch(const QFont& font, const QString& text, int room, int fullWidth)
{
    const auto fits = [&](int stretch) { return advanceAt(font, stretch, text) <= room; };
    // `good` fits (or is the narrowest, taken when nothing fits); `bad` does not (100 is the
    // full width, already known not to fit).
    int good = NarrowestStretch;
    int bad = 100;
    const int estimate = std::clamp(static_cast<int>(100LL * room / std::max(fullWidth, 1)), good, bad - 1);
    const bool upwards = fits(estimate);
    (upwards ? good : bad) = estimate;
    int step = 1;
    for (int taken = 1; bad - good > 1; ++taken) {
        const int probe = upwards ? std::min(good + step, bad - 1) : std::max(bad - step, good + 1);
        const bool probeFits = fits(probe);
        (probeFits ? good : bad) = probe;
        if (probeFits != upwards)
            break;
        if (taken >= 2)
            step *= 2;
    }
    while (bad - good > 1) {
        const int middle = good + (bad - good) / 2;
        (fits(middle) ? good : bad) = middle;
    }
    return good;
}

} // namespace

QFont Verdana(int points, bool bold)
{
    QFont font(QStringLiteral("Verdana"));
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}

void SetTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

QPixmap Artwork(const char* resourcePath)
{
    // The windows are built once, before they are shown, and keep their pictures wherever they
    // are moved, so they take the highest ratio of all screens: drawn up from 1x, a picture
    // would blur on the sharpest screen of a mixed desktop.
    return QPixmap::fromImage(pictures::LoadArtwork(resourcePath, qApp->devicePixelRatio()));
}

QSize LogicalSize(const QPixmap& picture)
{
    return picture.deviceIndependentSize().toSize();
}

void ShowClipped(QLabel* box, const QPixmap& picture)
{
    box->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    box->setScaledContents(false);
    box->setPixmap(picture);
}

void MarkCoveredByPicture(QLabel* box)
{
    const QPixmap picture = box->pixmap();
    if (picture.isNull() || picture.hasAlphaChannel())
        return;
    const QSize covered = LogicalSize(picture);
    if (covered.width() >= box->width() && covered.height() >= box->height())
        box->setAttribute(Qt::WA_OpaquePaintEvent);
    if (covered == box->size() && box->frameWidth() == 0 && !box->findChild<QObject*>(CoveringPicturePainter::Name, Qt::FindDirectChildrenOnly))
        box->installEventFilter(new CoveringPicturePainter(box));
}

void ReleaseFrameBufferWhenHidden(QWidget* window)
{
    if (window->isWindow() && !window->findChild<QObject*>(FrameBufferReleaser::Name, Qt::FindDirectChildrenOnly))
        window->installEventFilter(new FrameBufferReleaser(window));
}

void KeepPicturesWhenDisabled()
{
    // Once per application: a second proxy around the first would change nothing.
    if (!dynamic_cast<PictureKeepingStyle*>(QApplication::style()))
        QApplication::setStyle(new PictureKeepingStyle);
}

QFont NarrowedToFit(QFont font, const QString& text, int room)
{
    const int width = QFontMetrics(font).horizontalAdvance(text);
    if (width > room)
        font.setStretch(widestFittingStretch(font, text, room, width));
    return font;
}

QMenu* AddMenu(QMenuBar* bar, const QString& caption, const char* objectName)
{
    bar->setNativeMenuBar(false);
    QMenu* menu = bar->addMenu(caption);
    menu->setObjectName(QString::fromLatin1(objectName));
    return menu;
}

QAction* AddMenuItem(QMenu* menu, const QString& caption, const char* objectName, std::function<void()> handler)
{
    QAction* item = menu->addAction(caption);
    item->setObjectName(QString::fromLatin1(objectName));
    QObject::connect(item, &QAction::triggered, menu, [handler = std::move(handler)] { handler(); });
    return item;
}

void CentreOnScreen(QWidget* window)
{
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize outer = window->frameGeometry().size();
    window->move(area.x() + std::max(0, (area.width() - outer.width()) / 2),
                 area.y() + std::max(0, (area.height() - outer.height()) / 2));
}

} // namespace look
