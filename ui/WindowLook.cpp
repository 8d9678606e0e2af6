#include "WindowLook.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBackingStore>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QProxyStyle>
#include <QRadioButton>
#include <QScreen>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

#include "Pictures.h"

namespace look {

namespace {

// Everything a piece of a control is drawn from: its kind and option fields, and what the
// painter brings (font, pen, hints, resolution).
struct PieceKey {
    int piece = 0;
    int state = 0;
    int direction = 0;
    QSize size;
    qreal ratio = 1.0;
    qint64 palette = 0;
    QFont font;
    QRgb pen = 0;
    int hints = 0;
    QString text;
    int features = 0;
    qint64 icon = 0;
    QSize iconSize;
    int lineWidth = 0;
    int midLineWidth = 0;

    bool operator==(const PieceKey&) const = default;
};

size_t qHash(const PieceKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.piece, key.state, key.size.width(), key.size.height(), key.palette, key.text,
                      key.features, key.pen, key.lineWidth);
}

// Pictures of pieces of controls, each made the first time the piece is drawn in that state
// and size. Where a control is redrawn over and over in the same few states (the quiz
// window's answer box and buttons at every question), the style's anti-aliased outlines and
// laid-out captions are drawn once instead of at every repaint. A picture is made with the
// painter's own font, pen and hints, on a transparent ground, so drawing it over the window
// is drawing the piece itself.
class PieceCache final {
public:
    template <typename Option, typename Drawing>
    void Draw(QPainter* painter, const Option& option, PieceKey key, Drawing draw)
    {
        const QPaintDevice* device = painter->device();
        // Under a scaling painter (a window being printed or grabbed at another scale) the
        // piece is drawn directly: a picture made at one scale would be blurred at another.
        if (device == nullptr || painter->transform().type() > QTransform::TxTranslate ||
            option.rect.isEmpty()) {
            draw(option, painter);
            return;
        }
        key.state = int(option.state.toInt());
        key.direction = int(option.direction);
        key.size = option.rect.size();
        key.ratio = device->devicePixelRatio();
        key.palette = option.palette.cacheKey();
        key.font = painter->font();
        key.pen = painter->pen().color().rgba();
        key.hints = int(painter->renderHints().toInt());
        auto found = m_pictures.constFind(key);
        if (found == m_pictures.cend()) {
            // A handful of states is all a window uses; should something ever ask for many
            // more, the cache starts over rather than grow.
            if (m_pictures.size() >= MaxPictures)
                m_pictures.clear();
            QPixmap picture((QSizeF(key.size) * key.ratio).toSize());
            picture.setDevicePixelRatio(key.ratio);
            picture.fill(Qt::transparent);
            Option local = option;
            local.rect = QRect(QPoint(0, 0), key.size);
            {
                QPainter piece(&picture);
                piece.setFont(key.font);
                piece.setPen(painter->pen());
                piece.setBrush(painter->brush());
                piece.setRenderHints(painter->renderHints());
                piece.setLayoutDirection(painter->layoutDirection());
                draw(local, &piece);
            }
            found = m_pictures.insert(key, picture);
        }
        painter->drawPixmap(option.rect.topLeft(), *found);
    }

private:
    static constexpr qsizetype MaxPictures = 64;
    QHash<PieceKey, QPixmap> m_pictures;
};

// The program's style: the platform's, with two changes.
class ProgramStyle final : public QProxyStyle {
public:
    // Every picture of the program sits in a label; a disabled label would hand its picture
    // to the style to be greyed out, and a window locked behind the help, about or results
    // window must still show its artwork as it is.
    QPixmap generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap,
                                const QStyleOption* option) const override
    {
        if (mode == QIcon::Disabled && option && qobject_cast<const QLabel*>(option->styleObject))
            return pixmap;
        return QProxyStyle::generatedIconPixmap(mode, pixmap, option);
    }

    // Push buttons and edit-box frames are drawn through the piece cache.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        if (element != CE_PushButton || button == nullptr) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        PieceKey key;
        key.piece = int(CE_PushButton);
        key.text = button->text;
        key.features = int(button->features);
        key.icon = button->icon.cacheKey();
        key.iconSize = button->iconSize;
        m_pieces.Draw(painter, *button, std::move(key),
                      [this, widget](const QStyleOptionButton& piece, QPainter* to) {
                          QProxyStyle::drawControl(CE_PushButton, &piece, to, widget);
                      });
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        if (element != PE_PanelLineEdit || frame == nullptr) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        PieceKey key;
        // Primitive and control elements are numbered apart; the sign keeps them apart here.
        key.piece = -int(PE_PanelLineEdit) - 1;
        key.features = int(frame->features);
        key.lineWidth = frame->lineWidth;
        key.midLineWidth = frame->midLineWidth;
        m_pieces.Draw(painter, *frame, std::move(key),
                      [this, widget](const QStyleOptionFrame& piece, QPainter* to) {
                          QProxyStyle::drawPrimitive(PE_PanelLineEdit, &piece, to, widget);
                      });
    }

private:
    mutable PieceCache m_pieces;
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

QString InstalledOr(const QString& family)
{
    // Asked for by name, a family that is not installed sends the font system through its
    // whole fallback search on every face and size before it lands on the same choice.
    static const QString fallback = QStringLiteral("DejaVu Sans");
    const QStringList installed = QFontDatabase::families();
    return installed.contains(family, Qt::CaseInsensitive) ? family : fallback;
}

QFont Verdana(int points, bool bold)
{
    static const QString family = InstalledOr(QStringLiteral("Verdana"));
    QFont font(family);
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}

QString KanaFamily()
{
    static const QString family = [] {
        // IPAex Gothic is the package's recommendation: small, and drawn to sit beside a
        // Latin sans serif. Asking only for installed families spares the font system its
        // fallback search.
        static const std::array<QLatin1StringView, 5> preferred{
            QLatin1StringView("IPAexGothic"), QLatin1StringView("IPAGothic"),
            QLatin1StringView("Noto Sans CJK JP"), QLatin1StringView("VL Gothic"),
            QLatin1StringView("TakaoGothic")};
        const QStringList installed = QFontDatabase::families();
        for (const QLatin1StringView name : preferred) {
            if (installed.contains(name, Qt::CaseInsensitive))
                return QString(name);
        }
        return QFontDatabase::families(QFontDatabase::Japanese).value(0);
    }();
    return family;
}

QFont VerdanaWithKana(int points, bool bold)
{
    QFont font = Verdana(points, bold);
    // The Latin letters keep Verdana's face; only what it cannot draw comes from the
    // second family.
    if (const QString kana = KanaFamily(); !kana.isEmpty())
        font.setFamilies({font.family(), kana});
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

QSize LogicalSize(const QPixmap& picture) { return picture.deviceIndependentSize().toSize(); }

void ShowClipped(QLabel* box, const QPixmap& picture)
{
    box->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    box->setScaledContents(false);
    box->setPixmap(picture);
}

void MarkCoveredByPicture(QLabel* box)
{
    const QPixmap picture = box->pixmap();
    const bool opaque = !picture.isNull() && !picture.hasAlphaChannel();
    const QSize covered = opaque ? LogicalSize(picture) : QSize();
    // At a fractional scale the box's edges fall inside screen pixels; the pixel row or
    // column it covers only in part must still be drawn from beneath, or it is left black.
    const qreal ratio = box->devicePixelRatioF();
    const bool wholePixels = qFuzzyCompare(ratio, std::round(ratio));
    box->setAttribute(Qt::WA_OpaquePaintEvent, opaque && wholePixels && covered.width() >= box->width() &&
                                                   covered.height() >= box->height());
    if (opaque && covered == box->size() && box->frameWidth() == 0 &&
        !box->findChild<QObject*>(CoveringPicturePainter::Name, Qt::FindDirectChildrenOnly))
        box->installEventFilter(new CoveringPicturePainter(box));
}

void ReleaseFrameBufferWhenHidden(QWidget* window)
{
    if (window->isWindow() &&
        !window->findChild<QObject*>(FrameBufferReleaser::Name, Qt::FindDirectChildrenOnly))
        window->installEventFilter(new FrameBufferReleaser(window));
}

void InstallProgramStyle()
{
    // Once per application: a second proxy around the first would change nothing.
    if (!dynamic_cast<ProgramStyle*>(QApplication::style()))
        QApplication::setStyle(new ProgramStyle);
}

QPalette LightPalette()
{
    // Qt's own light palette, the one its Fusion style takes on a desktop that names none,
    // so the windows look the same on such a desktop as they did before any theme was
    // overridden. Every role of every group is set: the application palette is resolved
    // against the desktop's, and a role left unset would still come from a dark theme.
    struct Colour {
        QPalette::ColorRole role;
        QRgb active;
        QRgb disabled;
    };
    static constexpr Colour colours[] = {
        {QPalette::WindowText, 0xff000000, 0xffbebebe},
        {QPalette::Button, 0xffefefef, 0xffefefef},
        {QPalette::Light, 0xffffffff, 0xffffffff},
        {QPalette::Midlight, 0xffcacaca, 0xffcacaca},
        {QPalette::Dark, 0xff9f9f9f, 0xffbebebe},
        {QPalette::Mid, 0xffb8b8b8, 0xffb8b8b8},
        {QPalette::Text, 0xff000000, 0xffbebebe},
        {QPalette::BrightText, 0xffffffff, 0xffffffff},
        {QPalette::ButtonText, 0xff000000, 0xffbebebe},
        {QPalette::Base, 0xffffffff, 0xffefefef},
        {QPalette::Window, 0xffefefef, 0xffefefef},
        {QPalette::Shadow, 0xff767676, 0xffb1b1b1},
        {QPalette::Highlight, 0xff308cc6, 0xff919191},
        {QPalette::HighlightedText, 0xffffffff, 0xffffffff},
        {QPalette::Link, 0xff0000ff, 0xff0000ff},
        {QPalette::LinkVisited, 0xffff00ff, 0xffff00ff},
        {QPalette::AlternateBase, 0xfff7f7f7, 0xfff7f7f7},
        {QPalette::ToolTipBase, 0xffffffdc, 0xffffffdc},
        {QPalette::ToolTipText, 0xff000000, 0xff000000},
        {QPalette::PlaceholderText, 0x80000000, 0x80000000},
    };
    // Every role but NoRole, which is never drawn with and stays without a brush.
    static_assert(std::size(colours) == QPalette::NColorRoles - 1, "every role has its colours");
    QPalette light;
    for (int group = 0; group < int(QPalette::NColorGroups); ++group)
        light.setBrush(QPalette::ColorGroup(group), QPalette::NoRole, QBrush());
    for (const Colour& colour : colours) {
        const QColor active = QColor::fromRgba(colour.active);
        light.setColor(QPalette::Active, colour.role, active);
        light.setColor(QPalette::Inactive, colour.role, active);
        light.setColor(QPalette::Disabled, colour.role, QColor::fromRgba(colour.disabled));
    }
    return light;
}

void UseLightPalette() { QApplication::setPalette(LightPalette()); }

QFont NarrowedToFit(QFont font, const QString& text, int room)
{
    const int width = QFontMetrics(font).horizontalAdvance(text);
    if (width > room)
        font.setStretch(widestFittingStretch(font, text, room, width));
    return font;
}

void KeepCaptionLeftOf(QAbstractButton* button, int edge)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
    const QRect text = button->style()->subElementRect(
        radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option, button);
    // The caption starts at the left of its part of the button and is drawn at its full width.
    const int start = button->x() + text.left();
    const int room = std::min(edge - start, text.right() + 1 - text.left());
    button->setFont(NarrowedToFit(button->font(), button->text(), room));
}

QMenu* AddMenu(QMenuBar* bar, const QString& caption, const char* objectName)
{
    bar->setNativeMenuBar(false);
    QMenu* menu = bar->addMenu(caption);
    menu->setObjectName(QString::fromLatin1(objectName));
    return menu;
}

QAction* AddMenuItem(QMenu* menu, const QString& caption, const char* objectName,
                     std::function<void()> handler)
{
    QAction* item = menu->addAction(caption);
    item->setObjectName(QString::fromLatin1(objectName));
    QObject::connect(item, &QAction::triggered, menu, [handler = std::move(handler)] { handler(); });
    return item;
}

} // namespace look
