/*
 * Paints the same style option twice, once through the application's installed style and once
 * through a separate instance of its platform style, and compares the two pictures pixel by pixel.
 * initTestCase has to run first, because it installs the program's style and creates m_direct,
 * which the tests then draw with. The tests hand their drawing to paint, which puts the same
 * patterned ground under both pictures, and difference returns an empty string for a match or a
 * description of the first pixel that is off.
 */
#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTest>

#include <cstdlib>
#include <functional>
#include <memory>

#include "WindowLook.h"

// The program's style draws push buttons and edit-box frames once per state and size and
// copies them afterwards: whatever it copies must be what its platform style draws.
class TestProgramStyle final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void buttonsAsDrawnDirectly();
    void editFramesAsDrawnDirectly();
    void scaledPainterDrawsDirectly();

private:
    // Owned here and not installed in the application, so drawing with it does not go through the
    // program's style.
    std::unique_ptr<QStyle> m_direct;
};

namespace {

// A ground with something to blend over: a copied piece with wrong edges or a wrong
// ground shows against it.
QImage ground(QSize size, qreal ratio)
{
    // The image is sized in device pixels while the painter works in logical ones: a size of 171
    // by 32 at ratio 2.0 gives 342 by 64 pixels.
    QImage image((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // The channels repeat at different steps, so a shifted copy meets other colours. Pixel 10,4
    // gets red 40 + 70 = 110, green 90 + 20 = 110 and blue 14.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(40 + (x * 7) % 200, 90 + (y * 5) % 150, (x + y) % 256));
    return image;
}

// The cached and the direct picture both come from here, with the same ground, font, pen and
// render hint, so a difference between them can only come from the draw call.
template <typename Draw> QImage paint(QSize size, qreal ratio, const QFont& font, Draw draw)
{
    QImage image = ground(size, ratio);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(&painter);
    return image;
}

// Equal but for rounding: a piece blended over a transparent picture and then over the
// ground may differ by a unit or two from one blended over the ground at once.
QString difference(const QImage& a, const QImage& b)
{
    // Comes first because the loops read both images by the size of a.
    if (a.size() != b.size())
        return QStringLiteral("sizes differ");
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            // A channel may be off by 2 and still match; 3 is reported. Alpha is not compared.
            if (std::abs(qRed(p) - qRed(q)) > 2 || std::abs(qGreen(p) - qGreen(q)) > 2 ||
                std::abs(qBlue(p) - qBlue(q)) > 2)
                return QStringLiteral("pixel %1,%2: %3 against %4").arg(x).arg(y).arg(p, 8, 16).arg(q, 8, 16);
        }
    }
    return {};
}

} // namespace

void TestProgramStyle::initTestCase()
{
    look::InstallProgramStyle();
    // The style must be a proxy, because the platform style's name is read from its baseStyle().
    const auto* program = qobject_cast<const QProxyStyle*>(QApplication::style());
    QVERIFY(program);
    // A second instance is created by name instead of using baseStyle() itself: a proxy's base
    // style calls back through the proxy for the parts of a control, so its drawing would not be
    // independent.
    m_direct.reset(QStyleFactory::create(program->baseStyle()->name()));
    QVERIFY(m_direct);
}

void TestProgramStyle::buttonsAsDrawnDirectly()
{
    QPushButton button(QStringLiteral("[:: Check ::]"));
    QStyleOptionButton base;
    // initFrom fills rectangle, state, palette and direction from the widget, so the assignments
    // below have to follow it. The state is replaced whole, which keeps the unshown button's own
    // state out of the test.
    base.initFrom(&button);
    base.text = button.text();
    base.rect = QRect(3, 4, 75, 25);
    base.state = QStyle::State_Enabled | QStyle::State_Raised;
    QFont font = look::Verdana(10, true);

    // One change after another on the same cache: a piece kept under too coarse a key would
    // come back for a state it was not drawn in.
    struct Step {
        const char* what;
        std::function<void(QStyleOptionButton&, QFont&, qreal&)> change;
    };
    QPalette other = base.palette;
    other.setColor(QPalette::Button, QColor(0x30, 0x80, 0xC0));
    other.setColor(QPalette::ButtonText, QColor(0xFF, 0xF0, 0x10));
    // The changes add up, since the steps work on the same option, font and ratio. The width of
    // 153 set by "wider", for example, still holds in "double resolution", and a step that needs
    // an earlier flag gone has to clear it itself.
    const Step steps[] = {
        {"enabled", [](auto&, auto&, auto&) {}},
        {"drawn again", [](auto&, auto&, auto&) {}},
        {"disabled", [](QStyleOptionButton& o, auto&, auto&) { o.state &= ~QStyle::State_Enabled; }},
        {"enabled, focused", [](QStyleOptionButton& o, auto&,
                                auto&) { o.state |= QStyle::State_Enabled | QStyle::State_HasFocus; }},
        {"pressed",
         [](QStyleOptionButton& o, auto&, auto&) {
             o.state |= QStyle::State_Sunken;
             o.state &= ~QStyle::State_Raised;
         }},
        {"released, default",
         [](QStyleOptionButton& o, auto&, auto&) {
             o.state &= ~QStyle::State_Sunken;
             o.state |= QStyle::State_Raised;
             o.features |= QStyleOptionButton::DefaultButton | QStyleOptionButton::AutoDefaultButton;
         }},
        {"other caption", [](QStyleOptionButton& o, auto&, auto&) { o.text = QStringLiteral(">> NEXT >>"); }},
        {"wider", [](QStyleOptionButton& o, auto&, auto&) { o.rect.setWidth(153); }},
        {"elsewhere", [](QStyleOptionButton& o, auto&, auto&) { o.rect.moveTo(11, 2); }},
        {"regular face", [](auto&, QFont& f, auto&) { f = look::Verdana(10); }},
        {"narrowed face", [](auto&, QFont& f, auto&) { f.setStretch(85); }},
        {"other colours", [&other](QStyleOptionButton& o, auto&, auto&) { o.palette = other; }},
        {"right to left", [](QStyleOptionButton& o, auto&, auto&) { o.direction = Qt::RightToLeft; }},
        {"double resolution", [](auto&, auto&, qreal& r) { r = 2.0; }},
    };
    QStyleOptionButton option = base;
    qreal ratio = 1.0;
    for (const Step& step : steps) {
        step.change(option, font, ratio);
        // Leaves a margin around the button, so drawing outside its rectangle is compared too. For
        // the first step right() is 3 + 75 - 1 = 77 and bottom() is 4 + 25 - 1 = 28, which gives
        // 85 by 34.
        const QSize size(option.rect.right() + 8, option.rect.bottom() + 6);
        // No widget is passed, so both styles have only the option and the painter to go by.
        const QImage cached = paint(size, ratio, font, [&](QPainter* p) {
            QApplication::style()->drawControl(QStyle::CE_PushButton, &option, p, nullptr);
        });
        const QImage direct = paint(size, ratio, font, [&](QPainter* p) {
            m_direct->drawControl(QStyle::CE_PushButton, &option, p, nullptr);
        });
        const QString diff = difference(cached, direct);
        QVERIFY2(diff.isEmpty(), qPrintable(QString::fromLatin1(step.what) + QLatin1String(": ") + diff));
    }
}

void TestProgramStyle::editFramesAsDrawnDirectly()
{
    QLineEdit edit;
    QStyleOptionFrame base;
    base.initFrom(&edit);
    base.rect = QRect(2, 2, 65, 24);
    base.lineWidth = edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &base, &edit);
    base.midLineWidth = 0;
    base.state = QStyle::State_Enabled | QStyle::State_Sunken;
    const QFont font = look::Verdana(10, true);

    QPalette other = base.palette;
    other.setColor(QPalette::Base, QColor(0xFF, 0xF8, 0xE0));
    struct Step {
        const char* what;
        std::function<void(QStyleOptionFrame&)> change;
    };
    // These steps add up as well. "disabled" also clears the focus, "read only" enables the frame
    // again and stays set to the end, and the last step has to put back the line width that
    // "without frame" took away.
    const Step steps[] = {
        {"enabled", [](QStyleOptionFrame&) {}},
        {"focused", [](QStyleOptionFrame& o) { o.state |= QStyle::State_HasFocus; }},
        {"disabled",
         [](QStyleOptionFrame& o) { o.state &= ~(QStyle::State_Enabled | QStyle::State_HasFocus); }},
        {"read only",
         [](QStyleOptionFrame& o) { o.state |= QStyle::State_Enabled | QStyle::State_ReadOnly; }},
        {"smaller", [](QStyleOptionFrame& o) { o.rect.setSize(QSize(41, 21)); }},
        {"without frame", [](QStyleOptionFrame& o) { o.lineWidth = 0; }},
        {"with frame, other ground",
         [&other](QStyleOptionFrame& o) {
             o.lineWidth = 1;
             o.palette = other;
         }},
    };
    QStyleOptionFrame option = base;
    for (const Step& step : steps) {
        step.change(option);
        // The first frame ends at right() 66 and bottom() 25, so the picture is 71 by 30 and shows
        // a border of ground on each side.
        const QSize size(option.rect.right() + 5, option.rect.bottom() + 5);
        const QImage cached = paint(size, 1.0, font, [&](QPainter* p) {
            QApplication::style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, p, nullptr);
        });
        const QImage direct = paint(size, 1.0, font, [&](QPainter* p) {
            m_direct->drawPrimitive(QStyle::PE_PanelLineEdit, &option, p, nullptr);
        });
        const QString diff = difference(cached, direct);
        QVERIFY2(diff.isEmpty(), qPrintable(QString::fromLatin1(step.what) + QLatin1String(": ") + diff));
    }
}

void TestProgramStyle::scaledPainterDrawsDirectly()
{
    // A window printed or grabbed at another scale: a piece copied at one scale would blur.
    QStyleOptionButton option;
    QPushButton button(QStringLiteral("[:: Check ::]"));
    option.initFrom(&button);
    option.text = button.text();
    option.rect = QRect(0, 0, 75, 25);
    option.state = QStyle::State_Enabled | QStyle::State_Raised;
    const QFont font = look::Verdana(10, true);
    // The scale sits in the painter's transform while the image keeps ratio 1.0, so the device
    // pixel ratio alone does not reveal it. The 75 by 25 button covers 150 by 50 of the 160 by 60
    // picture.
    const auto scaled = [&](const QStyle* style) {
        return paint(QSize(160, 60), 1.0, font, [&](QPainter* p) {
            p->scale(2.0, 2.0);
            style->drawControl(QStyle::CE_PushButton, &option, p, nullptr);
        });
    };
    const QString diff = difference(scaled(QApplication::style()), scaled(m_direct.get()));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

QTEST_MAIN(TestProgramStyle)
#include "tst_programstyle.moc"
