/*
 * Paints the pictures for the windows of a kana quiz: setup, start plaque, quiz, verdicts, badges,
 * results, about and splash. A Draw function opens a Canvas of fixed logical size, directly or
 * through drawVerdict or drawBadge, paints from back to front and returns the finished image; a
 * later shape often hides the rough end of an earlier one. The pictures with torn edges or
 * scattered squares use generators with fixed seeds. Within one picture the calls share a
 * generator, so inserting a random call changes the ragged edges drawn after it.
 */
#include "tools/artwork/WindowArt.h"

#include "tools/artwork/Fonts.h"
#include "tools/artwork/Paint.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>

namespace artwork {
namespace {

const QColor Peach(0xff, 0xcc, 0x81);
// The streaks in drawTitleSwash repeat this colour by value, so that the sheet seems to show
// through; change both together.
const QColor FrameOrange(0xff, 0x9c, 0x00);
// Serves as a panel fill in the setup picture and as the ground of the verdicts and badges, so a
// change reaches all of them.
const QColor Tan(0xf1, 0xc1, 0x79);
const QColor DarkLine(0x4a, 0x26, 0x06);
const QString Title = QStringLiteral("SORAMI [HIRAGANA AND KATAKANA]");
// Its length sets the tile width in DrawSplashPicture.
const QString Maker = QStringLiteral("TARVINEL");

// A pixel rectangle as the windows measure it (both ends inclusive), as a logical area whose
// ink stays just inside those pixels.
QRectF inkBox(double x1, double y1, double x2, double y2)
{
    // Pixels x1 to x2 cover the span from x1 to x2 + 1, and 0.15 is taken off each end. Pixels 10
    // to 130 thus become 10.15 to 130.85, a width of 120.7.
    return QRectF(x1 + 0.15, y1 + 0.15, x2 - x1 + 0.7, y2 - y1 + 0.7);
}

// A panel whose extents are given as pixel rectangles measured along its middle.
QPainterPath panelPath(double x1, double y1, double x2, double y2, Rng& rng, double roughness = 1.3)
{
    // The 1 added counts the last pixel in: 14 to 177 is 164 wide. The torn edge wavers to both
    // sides of this rectangle by up to the roughness.
    return raggedRect(QRectF(x1, y1, x2 - x1 + 1, y2 - y1 + 1), rng, roughness);
}

void drawWord(QPainter& painter, const QPainterPath& word, const QColor& fill, const QColor& outline,
              double outlineWidth, const QColor& shadow)
{
    if (shadow.alpha() > 0) {
        drawSoftShape(painter, word, shadow, 1.2, 0.3, QPointF(0.9, 1.1));
    }
    painter.save();
    // A pen of width 0 would still draw a hairline, so no outline means skipping the stroke. The
    // fill comes afterwards and hides the inner half: an outline of 1.8 shows 0.9 outside the
    // letters.
    if (outlineWidth > 0.0) {
        painter.setPen(QPen(outline, outlineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(word);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(word);
    painter.restore();
}

// A broad brush swash in a deeper orange behind the title, so the white letters carry.
void drawTitleSwash(QPainter& painter, const QRectF& band, Rng& rng)
{
    QPolygonF top;
    QPolygonF bottom;
    const double left = band.left();
    const double right = band.right();
    // Steps along the band and collects both edges at once. The lower points are prepended, so
    // they run right to left and the two lists join into one loop without crossing.
    for (double x = left; x <= right; x += 3.0) {
        const double t = (x - left) / (right - left);
        // Thick in the middle, tapering to dry-brush points at both ends.
        const double body = std::pow(std::sin(t * M_PI), 0.35);
        // The small exponent makes the stroke swell quickly: a tenth of the way along it already
        // has about 66 % of its full thickness, and at the middle all of it.
        const double half = band.height() / 2.0 * body;
        top << QPointF(x, band.center().y() - half + rng.uniform(-0.9, 0.9));
        bottom.prepend(QPointF(x, band.center().y() + half + rng.uniform(-0.9, 0.9)));
    }
    QPainterPath swash;
    swash.addPolygon(top + bottom);
    swash.closeSubpath();
    painter.save();
    painter.setPen(Qt::NoPen);
    QLinearGradient tone(band.topLeft(), band.bottomLeft());
    tone.setColorAt(0.0, QColor(0xe0, 0x6c, 0x00));
    tone.setColorAt(1.0, QColor(0xc8, 0x58, 0x00));
    painter.setBrush(tone);
    painter.drawPath(swash);
    // Dry streaks along the stroke.
    QColor streak(0xff, 0x9c, 0x00, 90);
    painter.setPen(QPen(streak, 0.7));
    for (int i = 0; i < 7; ++i) {
        const double y = band.top() + band.height() * (0.2 + 0.1 * i) + rng.uniform(-0.5, 0.5);
        const double from = left + rng.uniform(4, 30);
        const double to = right - rng.uniform(4, 30);
        // Only the two ends of a streak are drawn, at most 30 % of its length on the left and 25 %
        // on the right, which leaves the middle of the band plain behind the letters.
        painter.drawLine(QPointF(from, y), QPointF(from + (to - from) * rng.uniform(0.1, 0.3), y));
        painter.drawLine(QPointF(to - (to - from) * rng.uniform(0.1, 0.25), y + 0.3), QPointF(to, y + 0.3));
    }
    painter.restore();
}

// The brush-lettered title, centred across the picture with its ink spanning rows y1..y2.
void drawTitle(QPainter& painter, const Fonts& fonts, double pictureWidth, double y1, double y2, Rng& rng)
{
    // Measured at size 100 only to learn the proportions of the ink; the final size comes from the
    // rows.
    QPainterPath natural;
    natural.addText(0, 0, fonts.brush(100), Title);
    const QRectF ink = natural.boundingRect();
    // The letters stand a little inside the band so the swash shows above and below them.
    const double height = y2 - y1 - 3.0;
    // The width follows the height, so the lettering isn't distorted. Rows 15 to 39 give a height
    // of 21, and ink four times as wide as high would become 84 wide.
    const double width = ink.width() * height / ink.height();
    const double x = (pictureWidth - width) / 2.0;
    const QPainterPath title = fittedText(Title, fonts.brush(100), QRectF(x, y1 + 1.5, width, height));
    // The swash reaches 30 past the title but stops 10 short of the picture's edge: with x = 25 it
    // reaches 15, with x = 50 the full 30.
    const double reach = std::min(30.0, x - 10.0);
    // The swash takes random values for every 3 units of its width. A change to the title or its
    // font therefore also shifts the torn edges of panels drawn later.
    drawTitleSwash(painter, QRectF(x - reach, y1 - 1, width + 2 * reach, y2 - y1 + 3), rng);
    drawWord(painter, title, Qt::white, QColor(0x5a, 0x24, 0x00), 1.8, QColor(50, 15, 0, 150));
}

// Peach paper with the torn orange sheet over it.
void drawFrame(QPainter& painter, const QRectF& sheet, Rng& rng)
{
    // The peach is the canvas ground, which stays visible because callers pass a sheet set in from
    // the picture's border.
    drawTornPanel(painter, raggedRect(sheet, rng, 1.6), FrameOrange, 10.0);
}

// A brush painter's practice square: faint border and centre cross, where the kana will stand.
void drawGuideSquare(QPainter& painter, const QRectF& square)
{
    painter.save();
    const QColor guide(0xe0, 0xb8, 0x84);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(guide, 1.0));
    painter.drawRect(square);
    QPen dashed(guide, 0.9, Qt::CustomDashLine);
    // Dash lengths count in pen widths, so 4 means 3.6 units with this pen of 0.9.
    dashed.setDashPattern({4.0, 4.0});
    painter.setPen(dashed);
    painter.drawLine(QPointF(square.center().x(), square.top() + 3),
                     QPointF(square.center().x(), square.bottom() - 3));
    painter.drawLine(QPointF(square.left() + 3, square.center().y()),
                     QPointF(square.right() - 3, square.center().y()));
    painter.restore();
}

} // namespace

QImage DrawSetupBackground(const Fonts& fonts, double scale)
{
    Canvas canvas(482, 324, scale, Peach);
    QPainter& p = canvas.painter();
    // The frame, the title and the panels draw on this generator in turn, so their order is part
    // of the look.
    Rng rng(0x5e7u);
    drawFrame(p, QRectF(4, 4, 474, 316), rng);
    drawTitle(p, fonts, 482, 15, 39, rng);

    drawTornPanel(p, panelPath(14, 56, 177, 304, rng), QColor(0xf5, 0xd4, 0xa7), 7.0);
    drawTornPanel(p, panelPath(186, 59, 414, 248, rng), Tan, 7.0);
    drawRing(p, QPointF(400, 76), 5.0);
    drawRing(p, QPointF(400, 232), 5.0);

    const QColor plate(0xd3, 0x81, 0x0c);
    drawTornPanel(p, panelPath(186, 255, 398, 303, rng, 1.0), plate, 3.0);
    // With an outline width of 0 the outline colour isn't used.
    drawWord(p, fittedText(QStringLiteral("Name:"), fonts.serifBold(40), inkBox(198, 275, 250, 287)),
             Qt::white, QColor(), 0.0, QColor(60, 20, 0, 120));

    // Two nail heads the start plaque hangs from, above and below it on the free strip.
    drawRing(p, QPointF(452, 78), 4.0);
    drawRing(p, QPointF(452, 252), 4.0);
    return canvas.finish();
}

QImage DrawStartPlaque(const Fonts& fonts, double scale)
{
    Canvas canvas(40, 135, scale, QColor(0xff, 0xb4, 0x4a));
    QPainter& p = canvas.painter();
    Rng rng(0x57a7u);
    // The plaque ends at x = 37 and y = 133 on a canvas of 40 x 135, which leaves a narrow rim for
    // its shadow.
    const QPainterPath plaque = raggedRect(QRectF(3, 2, 34, 131), rng, 0.9);
    drawSoftShape(p, plaque, QColor(90, 35, 0, 120), 1.5, 0.0, QPointF(0.8, 1.0));
    drawTornPanel(p, plaque, QColor(0xf0, 0x82, 0x00), 5.0, QColor(0x3c, 0x1c, 0x02));
    drawRing(p, QPointF(20, 11.5), 4.2);
    drawRing(p, QPointF(20, 123.5), 4.2);

    const QString word = QStringLiteral("START");
    const double letterHeight = 16.0;
    const double gap = 3.2;
    // Centres the column of letters: 5 * 16 + 4 * 3.2 = 92.8, so it starts at 21.1 and ends at
    // 113.9, between the two rings. The 5 and the 4 must follow the length of the word.
    const double top = (135.0 - (5 * letterHeight + 4 * gap)) / 2.0;
    for (int i = 0; i < word.size(); ++i) {
        QPainterPath natural;
        natural.addText(0, 0, fonts.serifBlack(100), word.mid(i, 1));
        const QRectF ink = natural.boundingRect();
        // Letters share one height but keep their own proportions, and the box is then centred on
        // x = 20, the middle of the plaque.
        const double width = ink.width() * letterHeight / ink.height();
        const QRectF box(20 - width / 2, top + i * (letterHeight + gap), width, letterHeight);
        drawWord(p, fittedText(word.mid(i, 1), fonts.serifBlack(100), box), Qt::white,
                 QColor(0x6a, 0x2a, 0x00), 0.9, QColor(40, 10, 0, 150));
    }
    return canvas.finish();
}

QImage DrawQuizBackground(const Fonts& fonts, double scale)
{
    Canvas canvas(484, 320, scale, Peach);
    QPainter& p = canvas.painter();
    Rng rng(0x912u);
    drawFrame(p, QRectF(4, 4, 476, 312), rng);
    drawTitle(p, fonts, 484, 26, 51, rng);

    drawTornPanel(p, panelPath(11, 69, 219, 290, rng), QColor(0xf4, 0xd5, 0xa6), 7.0);
    // The half-unit offset puts the border, which is 1 wide, exactly on whole pixels at scale 1:
    // the left line covers 26 to 27.
    drawGuideSquare(p, QRectF(26.5, 86.5, 187, 187));
    drawTornPanel(p, panelPath(234, 70, 457, 287, rng), QColor(0xf0, 0xc0, 0x78), 7.0);
    drawRing(p, QPointF(436, 94), 5.0);
    drawRing(p, QPointF(436, 261), 5.0);
    return canvas.finish();
}

namespace {

QImage drawVerdict(const Fonts& fonts, double scale, QSize size, const QString& word, const QRectF& box,
                   const QColor& colour, const QColor& edge)
{
    Canvas canvas(size.width(), size.height(), scale, Tan);
    QPainter& p = canvas.painter();
    const QPainterPath path = fittedText(word, fonts.serifBlack(100), box);
    // The pale glow goes under the word and its dark shadow, so the letters stand out from the tan
    // ground on all sides.
    drawSoftShape(p, path, QColor(255, 240, 200, 200), 1.6, 1.2);
    drawWord(p, path, colour, edge, 1.0, QColor(60, 30, 0, 110));
    // A gloss across the upper half of the letters.
    p.save();
    // Clipping to the letters lets the gloss be a plain rectangle. The gradient is clear from 45 %
    // of the height downward, since the last stop's colour continues beyond it.
    p.setClipPath(path);
    QLinearGradient gloss(box.topLeft(), box.bottomLeft());
    gloss.setColorAt(0.0, QColor(255, 255, 255, 90));
    gloss.setColorAt(0.45, QColor(255, 255, 255, 0));
    p.fillRect(box.adjusted(-2, -2, 2, 2), gloss);
    p.restore();
    return canvas.finish();
}

QImage drawBadge(const Fonts& fonts, double scale, const QString& letter, const QRectF& box,
                 const QColor& colour, const QColor& halo)
{
    Canvas canvas(30, 28, scale, Tan);
    QPainter& p = canvas.painter();
    const QPainterPath path = fittedText(letter, fonts.serifBlack(100), box);
    drawSoftShape(p, path, halo, 1.8, 1.4);
    // The outline is a darker shade of the letter's own colour, so a new badge needs just a
    // letter, a box and two colours.
    drawWord(p, path, colour, colour.darker(160), 0.6, QColor());
    return canvas.finish();
}

} // namespace

QImage DrawCorrectVerdict(const Fonts& fonts, double scale)
{
    // The word is stretched to fill its box exactly. About ten units stay free around it, which
    // the glow and shadow need, as they would be cut off at the canvas edge.
    return drawVerdict(fonts, scale, QSize(143, 44), QStringLiteral("Correct"), inkBox(10, 10, 130, 33),
                       QColor(0x43, 0xcd, 0x32), QColor(0x1c, 0x5e, 0x12));
}

QImage DrawMistakeVerdict(const Fonts& fonts, double scale)
{
    return drawVerdict(fonts, scale, QSize(146, 45), QStringLiteral("Mistake"), inkBox(6, 8, 136, 33),
                       QColor(0xe2, 0x17, 0x1d), QColor(0x6a, 0x06, 0x08));
}

QImage DrawHiraganaBadge(const Fonts& fonts, double scale)
{
    return drawBadge(fonts, scale, QStringLiteral("H"), inkBox(5, 4, 24, 23), QColor(0xf3, 0x3b, 0x05),
                     QColor(0xff, 0xe0, 0xa8, 230));
}

QImage DrawKatakanaBadge(const Fonts& fonts, double scale)
{
    return drawBadge(fonts, scale, QStringLiteral("K"), inkBox(5, 4, 23, 25), QColor(0x2e, 0xa3, 0x3a),
                     QColor(0xd4, 0xf5, 0xb8, 230));
}

namespace {

// The results illustration: a learner at an arcade cabinet whose screen shows a kana.
void drawArcade(QPainter& p, const Fonts& fonts, Rng& rng)
{
    // This outline is the one random part of the illustration; the figures below use fixed
    // coordinates that fit each other, so moving one usually means moving its neighbours.
    const QPainterPath panel = panelPath(238, 12, 471, 310, rng);
    drawTornPanel(p, panel, QColor(0xf3, 0x98, 0x1c), 8.0);
    p.save();
    // Rays and floor are drawn too large on purpose and cut to the torn edge by this clip.
    p.setClipPath(panel);

    // Rays from the screen.
    const QPointF hub(396, 108);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf9, 0xb2, 0x45, 150));
    // Sixteen wedges of 22.5 degrees make the circle, and the step of 2 paints every other one. At
    // a length of 400 their flat ends lie beyond the farthest panel corner, about 257 from the
    // hub.
    for (int i = 0; i < 16; i += 2) {
        const double a1 = i * M_PI / 8.0;
        const double a2 = (i + 1) * M_PI / 8.0;
        QPolygonF ray;
        ray << hub << hub + QPointF(std::cos(a1), std::sin(a1)) * 400
            << hub + QPointF(std::cos(a2), std::sin(a2)) * 400;
        p.drawPolygon(ray);
    }
    // Floor.
    QLinearGradient floor(QPointF(0, 272), QPointF(0, 310));
    floor.setColorAt(0.0, QColor(0xc8, 0x6a, 0x10));
    floor.setColorAt(1.0, QColor(0xa8, 0x52, 0x08));
    p.setBrush(floor);
    p.drawRect(QRectF(238, 276, 240, 40));
    p.setBrush(QColor(60, 20, 0, 90));
    // One wide shadow lies under both the learner and the cabinet, so it must be painted before
    // either.
    p.drawEllipse(QRectF(262, 276, 196, 16));

    const QPen ink(QColor(0x2a, 0x12, 0x06), 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);

    // Cabinet: side in depth, then the front.
    const QColor body(0x6a, 0x2c, 0x9a);
    QPolygonF side;
    // The right edge of the front lies on this polygon's left edge at x = 430; the two must keep
    // matching or a gap opens.
    side << QPointF(430, 40) << QPointF(450, 48) << QPointF(452, 284) << QPointF(430, 286);
    p.setPen(ink);
    p.setBrush(body.darker(150));
    p.drawPolygon(side);
    QPolygonF front;
    front << QPointF(352, 40) << QPointF(430, 40) << QPointF(430, 286) << QPointF(354, 286)
          << QPointF(354, 178) << QPointF(346, 152) << QPointF(354, 150);
    QLinearGradient frontTone(QPointF(352, 0), QPointF(430, 0));
    frontTone.setColorAt(0.0, body.lighter(125));
    frontTone.setColorAt(1.0, body);
    p.setBrush(frontTone);
    p.drawPolygon(front);
    // Side stripes.
    p.setPen(QPen(QColor(0xff, 0xc6, 0x2e), 2.2));
    p.drawLine(QPointF(436, 70), QPointF(437, 270));
    p.setPen(QPen(QColor(0xe8, 0x32, 0x1e), 2.2));
    p.drawLine(QPointF(442, 74), QPointF(443, 268));

    // Marquee.
    const QRectF marquee(357, 45, 68, 20);
    p.setPen(ink);
    QLinearGradient lit(marquee.topLeft(), marquee.bottomLeft());
    lit.setColorAt(0.0, QColor(0xff, 0xf0, 0x8a));
    lit.setColorAt(1.0, QColor(0xff, 0xc6, 0x1e));
    p.setBrush(lit);
    p.drawRoundedRect(marquee, 3, 3);
    const QPainterPath marqueeWord =
        fittedText(QStringLiteral("かな"), fonts.serifBlack(100), QRectF(376, 48.5, 30, 13));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xd2, 0x2a, 0x10));
    p.drawPath(marqueeWord);
    p.setBrush(QColor(0xe8, 0x32, 0x1e));
    p.drawEllipse(QPointF(364, 55), 2.2, 2.2);
    p.drawEllipse(QPointF(418, 55), 2.2, 2.2);

    // Screen with a pixel kana: the kana is drawn small and each inked cell becomes a lit block.
    const QRectF bezel(358, 70, 66, 76);
    p.setPen(ink);
    p.setBrush(QColor(0x1c, 0x10, 0x2c));
    p.drawRoundedRect(bezel, 4, 4);
    const QRectF screen = bezel.adjusted(6, 6, -6, -6);
    QRadialGradient glass(screen.center(), screen.width());
    glass.setColorAt(0.0, QColor(0x1a, 0x3a, 0x7a));
    glass.setColorAt(1.0, QColor(0x0a, 0x14, 0x38));
    p.setBrush(glass);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(screen, 3, 3);
    // The grid has a fixed size whatever the drawing scale, so the same cells light up in every
    // set. The kana fills 13 x 13 cells and leaves an empty border of one.
    QImage cells(15, 15, QImage::Format_ARGB32_Premultiplied);
    cells.fill(Qt::white);
    {
        QPainter cellPainter(&cells);
        cellPainter.setRenderHint(QPainter::Antialiasing);
        cellPainter.setPen(Qt::NoPen);
        cellPainter.setBrush(Qt::black);
        cellPainter.drawPath(fittedText(QStringLiteral("あ"), fonts.serifBlack(100), QRectF(1, 1, 13, 13)));
    }
    const double cell = 3.0;
    // Fifteen cells of 3 units are 45 wide and are centred on the 54-wide screen. They start 16
    // below its top, which leaves room for the score blocks.
    const QPointF origin(screen.center().x() - 7.5 * cell, screen.top() + 16);
    for (int y = 0; y < 15; ++y) {
        for (int x = 0; x < 15; ++x) {
            // A black cell on white falls below 110 once ink covers more than about 57 % of it;
            // lighter edge cells stay dark on the screen.
            if (qGray(cells.pixel(x, y)) < 110) {
                p.setBrush(QColor(0x6b, 0xff, 0x8a));
                // The block is 0.4 smaller than its cell, so a dark gap separates the pixels.
                p.drawRect(QRectF(origin.x() + x * cell, origin.y() + y * cell, cell - 0.4, cell - 0.4));
            }
        }
    }
    // Score blocks along the top of the screen.
    for (int i = 0; i < 5; ++i) {
        p.setBrush(i < 3 ? QColor(0xff, 0xd8, 0x3a) : QColor(0x5a, 0x6a, 0x9a));
        p.drawRect(QRectF(screen.left() + 4 + i * 5.2, screen.top() + 4, 4, 4));
    }
    // The shine is painted after the kana and the blocks, so it lies over them like a reflection
    // on glass.
    p.setBrush(QColor(255, 255, 255, 40));
    QPolygonF shine;
    shine << screen.topLeft() + QPointF(2, 2) << screen.topLeft() + QPointF(30, 2)
          << screen.topLeft() + QPointF(2, 26);
    p.drawPolygon(shine);

    // Control deck with joystick and buttons.
    QPolygonF deck;
    // The deck covers the bulge on the cabinet's front. The joystick and the buttons stand on it,
    // and the learner's arms end at them.
    deck << QPointF(354, 150) << QPointF(430, 150) << QPointF(432, 162) << QPointF(346, 164);
    p.setPen(ink);
    p.setBrush(QColor(0x2a, 0x1a, 0x4a));
    p.drawPolygon(deck);
    p.setBrush(QColor(0x4a, 0x30, 0x78));
    p.drawRect(QRectF(347, 164, 85, 12));
    p.setPen(QPen(QColor(0x22, 0x22, 0x22), 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(370, 156), QPointF(368, 145));
    p.setPen(ink);
    QRadialGradient knob(QPointF(367, 143), 4.5);
    knob.setColorAt(0.0, QColor(0xff, 0x9a, 0x8a));
    knob.setColorAt(1.0, QColor(0xd0, 0x10, 0x10));
    p.setBrush(knob);
    p.drawEllipse(QPointF(368, 144), 4.0, 4.0);
    const std::array<QColor, 3> buttons{QColor(0xff, 0xd2, 0x1e), QColor(0x3a, 0xd0, 0xe8),
                                        QColor(0xff, 0x5a, 0xb4)};
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        p.setBrush(buttons[i]);
        p.drawEllipse(QPointF(392 + static_cast<double>(i) * 10.5, 156), 3.4, 2.2);
    }

    // Coin door.
    p.setBrush(QColor(0x3c, 0x18, 0x5c));
    p.drawRoundedRect(QRectF(374, 204, 34, 44), 2, 2);
    for (int i = 0; i < 2; ++i) {
        p.setBrush(QColor(0xff, 0x8a, 0x1a));
        p.drawRect(QRectF(380 + i * 13, 212, 9, 12));
        p.setPen(QPen(QColor(0x2a, 0x12, 0x06), 1.4));
        p.drawLine(QPointF(384.5 + i * 13, 214.5), QPointF(384.5 + i * 13, 221.5));
        // The slot's line changed the pen; ink is set again for the next slot's outline and for
        // the tray below.
        p.setPen(ink);
    }
    p.setBrush(QColor(0x22, 0x10, 0x38));
    p.drawRect(QRectF(381, 234, 20, 7));

    // The learner, in profile, playing.
    const QColor skin(0xf6, 0xc8, 0x9a);
    const QColor shirt(0x22, 0x9a, 0x8c);
    const QColor jeans(0x2e, 0x4a, 0x82);
    // Far arm, to the buttons.
    p.setPen(QPen(QColor(0x2a, 0x12, 0x06), 8.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath farArm;
    farArm.moveTo(318, 140);
    farArm.quadTo(344, 160, 394, 153);
    p.drawPath(farArm);
    // A limb is the same path stroked twice: 8.4 dark, then 6.0 in skin colour leaves an edge of
    // 1.2 on each side. This arm precedes the torso, which hides its shoulder end.
    p.setPen(QPen(skin.darker(112), 6.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(farArm);
    // Legs and shoes.
    for (const double x : {292.0, 309.0}) {
        QPainterPath leg;
        leg.moveTo(x, 204);
        // The rear leg ends 1 to the right and the front leg 7; `foot` below repeats this
        // expression and must agree with it. The flat caps end at 277, hidden by the shoe, and the
        // torso covers the tops.
        leg.lineTo(x + (x > 300 ? 7 : 1), 277);
        p.setPen(QPen(QColor(0x2a, 0x12, 0x06), 13.0, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
        p.drawPath(leg);
        p.setPen(QPen(jeans, 10.4, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
        p.drawPath(leg);
        p.setPen(ink);
        p.setBrush(QColor(0xf4, 0xf4, 0xf0));
        const double foot = x + (x > 300 ? 7 : 1);
        p.drawRoundedRect(QRectF(foot - 7, 275, 19, 8), 3.5, 3.5);
        p.setBrush(QColor(0xe8, 0x32, 0x1e));
        p.drawRect(QRectF(foot - 7, 281, 19, 2));
    }
    // Torso, leaning in.
    QPainterPath torso;
    torso.moveTo(286, 130);
    torso.cubicTo(296, 120, 318, 120, 324, 134);
    torso.lineTo(322, 206);
    torso.lineTo(284, 206);
    torso.cubicTo(280, 180, 280, 150, 286, 130);
    p.setPen(ink);
    p.setBrush(shirt);
    p.drawPath(torso);
    p.setPen(QPen(shirt.lighter(140), 3.0));
    p.drawLine(QPointF(285, 172), QPointF(323, 172));
    p.setPen(ink);
    // Neck and head.
    p.setBrush(skin);
    p.drawRect(QRectF(302, 113, 9, 10));
    // The head is painted after the neck, so its lower part covers the neck's upper outline.
    p.drawEllipse(QPointF(307, 100), 16, 17);
    // Hair: a cap of dark hair with a ponytail behind.
    QPainterPath hair;
    hair.moveTo(291, 104);
    hair.cubicTo(286, 78, 320, 72, 324, 94);
    hair.cubicTo(316, 88, 304, 88, 300, 96);
    hair.cubicTo(298, 102, 296, 110, 291, 104);
    p.setBrush(QColor(0x2c, 0x18, 0x10));
    p.drawPath(hair);
    QPainterPath tail;
    tail.moveTo(292, 92);
    tail.cubicTo(278, 92, 272, 108, 278, 122);
    tail.cubicTo(282, 112, 288, 104, 294, 100);
    p.drawPath(tail);
    p.setBrush(QColor(0xe8, 0x32, 0x1e));
    p.drawEllipse(QPointF(292, 94), 2.6, 2.6);
    // Face: eye on the screen, a small smile, an ear.
    p.setBrush(QColor(0x2a, 0x12, 0x06));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(316.5, 99), 1.7, 2.2);
    p.setPen(QPen(QColor(0x8a, 0x3a, 0x1a), 1.1, Qt::SolidLine, Qt::RoundCap));
    QPainterPath smile;
    smile.moveTo(314, 108);
    smile.quadTo(318, 111, 321, 107.5);
    p.drawPath(smile);
    p.setPen(ink);
    p.setBrush(skin.darker(108));
    p.drawEllipse(QPointF(304, 102), 3.2, 4.0);
    p.setBrush(QColor(0xff, 0x9a, 0x8a, 150));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(315, 104.5), 2.6, 1.6);
    // Near arm, on the joystick.
    QPainterPath nearArm;
    nearArm.moveTo(304, 136);
    nearArm.quadTo(322, 170, 366, 148);
    p.setPen(QPen(QColor(0x2a, 0x12, 0x06), 9.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // An open path is filled between its ends when a brush is set, so the brush is switched off
    // for the curved arm.
    p.setBrush(Qt::NoBrush);
    p.drawPath(nearArm);
    p.setPen(QPen(skin, 6.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(nearArm);
    p.setPen(ink);
    p.setBrush(shirt);
    // The sleeve hides the round cap where the arm begins at (304, 136).
    p.drawEllipse(QPointF(305, 140), 7.5, 9);

    // Sparkles of joy rising from the screen.
    p.setPen(Qt::NoPen);
    const std::array<QPointF, 5> sparks{QPointF(336, 58), QPointF(346, 86), QPointF(325, 74),
                                        QPointF(262, 60), QPointF(452, 28)};
    for (std::size_t i = 0; i < sparks.size(); ++i) {
        // The sizes cycle through 3, 4 and 5. Each curve between two tips uses the star's centre
        // as its control point, which pulls the sides inward and leaves four sharp points.
        const double r = 3.0 + static_cast<double>(i % 3);
        QPainterPath star;
        star.moveTo(sparks[i] + QPointF(0, -r));
        star.quadTo(sparks[i], sparks[i] + QPointF(r, 0));
        star.quadTo(sparks[i], sparks[i] + QPointF(0, r));
        star.quadTo(sparks[i], sparks[i] + QPointF(-r, 0));
        star.quadTo(sparks[i], sparks[i] + QPointF(0, -r));
        p.setBrush(i % 2 == 0 ? QColor(0xff, 0xf4, 0xc0) : QColor(0xff, 0xff, 0xff));
        p.drawPath(star);
    }
    // Ends the clip to the panel together with the pen and brush changes made since the save.
    p.restore();
}

} // namespace

QImage DrawResultsBackground(const Fonts& fonts, double scale)
{
    Canvas canvas(484, 323, scale, QColor(0xfe, 0xcd, 0x80));
    QPainter& p = canvas.painter();
    Rng rng(0x4e5u);

    const QPainterPath plate = panelPath(14, 11, 207, 59, rng, 1.4);
    drawSoftShape(p, plate, QColor(80, 30, 0, 110), 2.0, 0.0, QPointF(1.0, 1.5));
    drawTornPanel(p, plate, QColor(0x5a, 0x2e, 0x10), 6.0, QColor(0x24, 0x10, 0x02));
    const QPainterPath completed =
        fittedText(QStringLiteral("Completed"), fonts.serifBlack(100), inkBox(26, 21, 188, 50));
    p.save();
    p.setPen(QPen(QColor(0x2a, 0x12, 0x02), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Painted by hand because drawWord takes a plain colour. The gradient runs over the rows of
    // the word's box, from 21 to 51, and the fill hides the inner half of the outline stroked
    // before it.
    QLinearGradient gold(QPointF(0, 21), QPointF(0, 51));
    gold.setColorAt(0.0, QColor(0xff, 0xea, 0x70));
    gold.setColorAt(0.55, QColor(0xff, 0xc2, 0x1e));
    gold.setColorAt(1.0, QColor(0xe8, 0x98, 0x00));
    p.drawPath(completed);
    p.setPen(Qt::NoPen);
    p.setBrush(gold);
    p.drawPath(completed);
    p.restore();

    drawTornPanel(p, panelPath(11, 70, 224, 310, rng), QColor(0xd8, 0x8c, 0x12), 6.0);
    drawRing(p, QPointF(24, 83), 5.0);
    drawRing(p, QPointF(211, 83), 5.0);
    struct Caption {
        const char* text;
        QRectF box;
    };
    // The ink must fill its box, so a caption with a descender needs a taller one: "Wrong
    // answers:" gets 15.7 and "Correct answers:" 11.7, or their letters would differ in size.
    const std::array<Caption, 5> captions{{
        {"Name:", inkBox(15, 103, 67, 114)},
        {"Questions taken:", inkBox(29, 149, 171, 165)},
        {"Correct answers:", inkBox(29, 178, 166, 189)},
        {"Wrong answers:", inkBox(28, 205, 159, 220)},
        {"Percentage:", inkBox(30, 242, 125, 257)},
    }};
    for (const Caption& caption : captions) {
        // The captions are read as Latin-1, so text outside that set needs another conversion
        // here.
        drawWord(p, fittedText(QString::fromLatin1(caption.text), fonts.serifBlack(100), caption.box),
                 QColor(0xff, 0xf2, 0xcc), QColor(), 0.0, QColor(70, 25, 0, 170));
    }

    drawArcade(p, fonts, rng);
    return canvas.finish();
}

QImage DrawAboutPicture(const Fonts& fonts, double scale)
{
    Canvas canvas(206, 226, scale, Peach);
    QPainter& p = canvas.painter();
    Rng rng(0xab0u);
    drawTornPanel(p, raggedRect(QRectF(5, 5, 196, 216), rng, 1.4), QColor(0xb2, 0x6d, 0x06), 7.0);

    const QRectF card(31, 27, 140, 86);
    drawSoftShape(
        p,
        [&] {
            QPainterPath r;
            r.addRect(card);
            return r;
        }(),
        QColor(50, 20, 0, 130), 2.0, 0.0, QPointF(1.2, 1.6));
    p.setPen(QPen(QColor(0xff, 0xc4, 0x80), 2.0));
    p.setBrush(Qt::white);
    // The pen is 2 wide, so moving the rectangle in by 1 puts the outer edge of the border on the
    // card's edge.
    p.drawRect(card.adjusted(1, 1, -1, -1));

    const QRectF first(58, 46, 40, 40);
    const QRectF second(104, 50, 40, 40);
    // A generator of its own keeps the squares in place when the panel's outline changes.
    Rng squares(0x7ea1u);
    // The two extra units around the tiles match their tilt: a tile of 40 turned by 6 degrees
    // reaches about 2 further on each side.
    scatterSquares(p, squares, card.adjusted(5, 5, -5, -5), first.united(second).adjusted(-2, -2, 2, 2), 16,
                   3.0, 6.5);
    p.save();
    // The origin moves to the tile's centre and the tile is drawn around it, so the rotation tilts
    // it on the spot.
    p.translate(first.center());
    p.rotate(-6);
    drawLetterTile(p, first.translated(-first.center()), QStringLiteral("T"), fonts.serifBlack(100),
                   QColor(0xfe, 0x8a, 0x10));
    p.restore();
    p.save();
    p.translate(second.center());
    p.rotate(5);
    drawLetterTile(p, second.translated(-second.center()), QStringLiteral("R"), fonts.serifBlack(100),
                   QColor(0xe8, 0x3c, 0x1e));
    p.restore();
    return canvas.finish();
}

QImage DrawSplashPicture(const Fonts& fonts, double scale)
{
    Canvas canvas(328, 176, scale, Qt::white);
    QPainter& p = canvas.painter();
    p.setPen(QPen(QColor(0xfe, 0x95, 0x15), 4.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    // A pen of 4 centred 2 inside the border covers the outermost 4 units exactly.
    p.drawRect(QRectF(2, 2, 324, 172));

    const double left = 38;
    const double right = 292;
    const double gap = 3;
    // Eight letters have seven gaps of 3, so each tile gets (254 - 21) / 8 = 29.125. A longer name
    // makes narrower tiles, while their height stays 27.
    const double tileWidth = (right - left - gap * (Maker.size() - 1)) / Maker.size();
    const QRectF row(left, 39, right - left, 27);
    Rng rng(0x5b1a5u);
    // One call knows only its own squares, so the three areas are kept apart: this one ends at y =
    // 94 and the side strips start at 96. Here the tile row is kept free with 3 units to spare.
    scatterSquares(p, rng, QRectF(8, 8, 312, 86), row.adjusted(-3, -3, 3, 3), 34, 3.0, 8.0);
    scatterSquares(p, rng, QRectF(8, 96, 22, 72), QRectF(), 4, 3.0, 6.0);
    scatterSquares(p, rng, QRectF(298, 96, 22, 72), QRectF(), 4, 3.0, 6.0);
    for (int i = 0; i < Maker.size(); ++i) {
        const QRectF tile(left + i * (tileWidth + gap), row.top(), tileWidth, row.height());
        const QColor colour = i % 2 == 0 ? QColor(0xfe, 0x95, 0x15) : QColor(0xf5, 0x7f, 0x0a);
        drawLetterTile(p, tile, Maker.mid(i, 1), fonts.serifBlack(100), colour);
    }
    return canvas.finish();
}

} // namespace artwork
