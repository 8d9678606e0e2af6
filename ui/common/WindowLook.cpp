// The looks the windows share: captions, fonts, palette, artwork and frames.
#include "ui/common/WindowLook.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPixmap>
#include <QProxyStyle>
#include <QRadioButton>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>
#include <vector>

#include "resources/Pictures.h"
#include "ui/FastPaths.h"

namespace look {

namespace {

// Qt's styles keep what they draw of a control (a push button's face, a frame) in Qt's pixmap
// cache, keyed by the palette's cache key among others. Once the program has an application
// palette every widget resolves a palette of its own, equal in every colour but with a key of
// its own, so a control made anew (each message box's buttons) never finds what the last one
// drew and its pictures pile up in the cache until its limit. The style is handed the first
// palette it met of the same colours instead, whose pictures every later control then shares.
class SharedPalettes final {
public:
    // Puts the shared palette of the same colours into `option` for the life of this object.
    SharedPalettes(std::vector<QPalette>& shared, const QStyleOption* option)
        : m_option(const_cast<QStyleOption*>(option))
    {
        if (!m_option)
            return;
        for (const QPalette& palette : shared) {
            if (palette.cacheKey() == m_option->palette.cacheKey())
                return;
            if (palette == m_option->palette) {
                // Equal colours, but the group the control is drawn in (disabled, inactive) is its
                // own.
                m_own = std::exchange(m_option->palette, palette);
                m_option->palette.setCurrentColorGroup(m_own.currentColorGroup());
                m_swapped = true;
                return;
            }
        }
        // The windows use a handful of palettes (the light one, and text colours set on it).
        if (shared.size() < MostShared)
            shared.push_back(m_option->palette);
    }
    ~SharedPalettes()
    {
        if (m_swapped)
            m_option->palette = std::move(m_own);
    }
    SharedPalettes(const SharedPalettes&) = delete;
    SharedPalettes& operator=(const SharedPalettes&) = delete;

private:
    static constexpr std::size_t MostShared = 16;
    QStyleOption* m_option;
    QPalette m_own;
    bool m_swapped = false;
};

// The program's style: the platform's, but for pictures in a disabled window, and with the
// pictures it draws shared by controls of the same colours.
class ProgramStyle final : public QProxyStyle {
public:
    // The options come from the caller's own stack, where the palette is put back on return.
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        const SharedPalettes shared(m_palettes, option);
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const SharedPalettes shared(m_palettes, option);
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        const SharedPalettes shared(m_palettes, option);
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }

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

private:
    mutable std::vector<QPalette> m_palettes;
};

// Narrowest a text is drawn to keep it in its room, in percent of its width.
constexpr int NarrowestStretch = 75;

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

void GiveArtwork(QWidget* window, std::function<void()> give, std::function<void()> take)
{
    fast::HoldArtworkWhileShown(window, std::move(give), std::move(take));
}

void GiveClippedArtwork(QWidget* window, QLabel* box, const char* resourcePath)
{
    GiveArtwork(
        window, [box, resourcePath] { ShowClipped(box, Artwork(resourcePath)); },
        [box] { box->setPixmap(QPixmap()); });
}

QSize LogicalSize(const QPixmap& picture) { return picture.deviceIndependentSize().toSize(); }

void ShowClipped(QLabel* box, const QPixmap& picture)
{
    box->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    box->setScaledContents(false);
    box->setPixmap(picture);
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
    if (QFontMetrics(font).horizontalAdvance(text) <= room)
        return font;
    // The widest stretch in whole percent at which the text fits; the narrowest when none does.
    for (int stretch = 99; stretch >= NarrowestStretch; --stretch) {
        font.setStretch(stretch);
        if (stretch == NarrowestStretch || QFontMetrics(font).horizontalAdvance(text) <= room)
            break;
    }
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
