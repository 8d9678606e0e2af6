/*
 * Supplies the tools the artwork is painted with: seeded randomness, a scaled canvas, torn
 * outlines, text turned into paths, soft shadows and image writers. A picture starts as a Canvas,
 * outlines from raggedRect or fittedText are painted through its painter, and finish() gives up
 * the image for saving. Soft shapes take a detour: drawSoftShape paints them on a layer in device
 * pixels, blurs it and composites it back. Callers share an Rng by reference, so one random draw
 * more or less changes what later calls with the same generator produce.
 */
#include "tools/artwork/Paint.h"

#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPathStroker>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace artwork {

double Rng::uniform(double low, double high)
{
    // The engine yields 0 to 4294967295, so the division gives a fraction from 0 up to but not
    // including 1. Between -2 and 2, a raw value of 2147483648 becomes 0.5 and the result 0.
    const double unit = static_cast<double>(m_engine()) / 4294967296.0;
    return low + (high - low) * unit;
}

int Rng::below(int bound)
{
    // A bound of zero or less counts as 1: the remainder is then 0 instead of a division by zero,
    // and one engine value is still used up.
    return static_cast<int>(m_engine() % static_cast<std::uint32_t>(std::max(1, bound)));
}

// The image is sized in device pixels, so 482 x 324 at scale 2 becomes 964 x 648, and the painter
// gets the same factor so that both agree.
Canvas::Canvas(int width, int height, double scale, const QColor& ground)
    : m_scale(scale),
      m_image(qRound(width * scale), qRound(height * scale), QImage::Format_ARGB32_Premultiplied)
{
    m_image.fill(ground);
    m_painter = std::make_unique<QPainter>(&m_image);
    m_painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                              QPainter::SmoothPixmapTransform);
    m_painter->scale(scale, scale);
}

// Defined here because the header only declares QPainter, and destroying the unique_ptr needs the
// full type. The painter is the last member, so it closes before its image goes.
Canvas::~Canvas() = default;

QImage Canvas::finish()
{
    // The painter must let go of the image before it is handed out. Afterwards painter() must not
    // be called; a second finish() returns the same image.
    if (m_painter) {
        m_painter->end();
        m_painter.reset();
    }
    return m_image;
}

// Walks the edges clockwise from the top-left corner and shifts points along each edge's normal. A
// point takes three random values in a fixed order (wobble, jitter, step), so the size of the
// rectangle affects how far the generator advances.
QPainterPath raggedRect(const QRectF& rect, Rng& rng, double roughness)
{
    const std::array<QPointF, 4> corners{rect.topLeft(), rect.topRight(), rect.bottomRight(),
                                         rect.bottomLeft()};
    // Outward normals of the four edges, in the same order.
    const std::array<QPointF, 4> normals{QPointF(0, -1), QPointF(1, 0), QPointF(0, 1), QPointF(-1, 0)};
    QPolygonF polygon;
    double slow = 0.0;
    for (std::size_t edge = 0; edge < 4; ++edge) {
        const QPointF from = corners[edge];
        const QPointF to = corners[(edge + 1) % 4];
        const double length = std::hypot(to.x() - from.x(), to.y() - from.y());
        double travelled = 0.0;
        while (travelled < length) {
            const double t = travelled / length;
            // A running average, so neighbouring points drift together. It isn't reset at a
            // corner, which lets the wobble run on round the outline.
            slow = 0.82 * slow + 0.18 * rng.uniform(-2.2, 2.2);
            const double fine = rng.uniform(-1.0, 1.0);
            // The clamp keeps a point within the roughness: fine 1 and slow 2 would give 0.55 +
            // 1.2 = 1.75, which is cut to 1.
            const double offset = roughness * std::clamp(0.55 * fine + 0.6 * slow, -1.0, 1.0);
            polygon << from + (to - from) * t + normals[edge] * offset;
            // Steps of at least 1.6 make the loop end. The far corner isn't added here, since the
            // next edge begins with it.
            travelled += rng.uniform(1.6, 3.4);
        }
    }
    QPainterPath path;
    path.addPolygon(polygon);
    path.closeSubpath();
    return path;
}

// The layers depend on their order: the fibre stroke is 3 wide and goes first, so that an opaque
// fill covers its inner half and leaves 1.5 showing outside the edge.
void drawTornPanel(QPainter& painter, const QPainterPath& outline, const QColor& fill, double shadeWidth,
                   const QColor& line)
{
    painter.save();
    // Torn paper shows its pale fibres just outside the coloured face.
    QColor fibre = fill.lighter(135);
    fibre.setAlpha(150);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(fibre, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(outline);

    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(outline);

    // A little shade just inside the edge lifts the panel off the paper beneath.
    painter.setClipPath(outline, Qt::IntersectClip);
    QColor shade = fill.darker(118);
    shade.setAlpha(110);
    painter.setBrush(Qt::NoBrush);
    // Both shade strokes are centred on the outline and clipped to its inside, so half of each
    // shows. With a shadeWidth of 9 they reach about 2.5 and 4.5 inward, and their overlap is
    // darkest at the edge.
    painter.setPen(QPen(shade, shadeWidth * 0.55, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(outline);
    shade.setAlpha(70);
    painter.setPen(QPen(shade, shadeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(outline);
    // The clip comes off so that the line shows on both sides of the edge; restore() brings back a
    // clip the caller had.
    painter.setClipping(false);

    painter.setPen(QPen(line, 0.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(outline);
    painter.restore();
}

// The transform applies its last call first: the ink's corner moves to the origin, is scaled, then
// moves to the target. The axes scale separately, so ink of 200 x 50 fitted into 100 x 50 is
// squeezed to half its width. The text must have ink in both directions, because both sizes are
// divisors.
QPainterPath fittedText(const QString& text, const QFont& font, const QRectF& target)
{
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF ink = path.boundingRect();
    QTransform transform;
    transform.translate(target.left(), target.top());
    transform.scale(target.width() / ink.width(), target.height() / ink.height());
    transform.translate(-ink.left(), -ink.top());
    return transform.map(path);
}

QPainterPath placedText(const QString& text, const QFont& font, const QPointF& topLeft)
{
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF ink = path.boundingRect();
    return path.translated(topLeft - ink.topLeft());
}

// Tries sets of three radii and keeps the one whose summed variance is nearest the target. Radius
// 5 at scale 2 has a 1x pass radius of 2, so the target is 3 * 2 * 4 = 24; the limit is 5, and {3,
// 5, 5} meets it with 4 + 10 + 10.
std::array<int, 3> passRadiiAtScale(double radius, double scale)
{
    // A box pass of radius r spreads a point with a variance of r (r + 1) / 3 pixels squared; the
    // three passes add up. The 1x blur is coarse (whole pixels), so at another scale the passes are
    // chosen to give its spread times the scale squared, the nearest that whole radii allow.
    const auto variance = [](int r) { return r * (r + 1) / 3.0; };
    const int passRadius1x = std::max(1, std::max(1, qRound(radius)) / 2);
    const double target = 3.0 * variance(passRadius1x) * scale * scale;
    std::array<int, 3> best{1, 1, 1};
    double bestError = std::abs(3.0 * variance(1) - target);
    const int limit = std::max(1, static_cast<int>(std::ceil(passRadius1x * scale)) + 1);
    for (int a = 1; a <= limit; ++a) {
        for (int b = a; b <= limit; ++b) {
            for (int c = b; c <= limit; ++c) {
                const double error = std::abs(variance(a) + variance(b) + variance(c) - target);
                // The small margin keeps rounding noise from replacing a set with an equally good
                // one, so the first found stays.
                if (error < bestError - 1e-9) {
                    best = {a, b, c};
                    bestError = error;
                }
            }
        }
    }
    return best;
}

void drawSoftShape(QPainter& painter, const QPainterPath& shape, const QColor& colour, double radius,
                   double spread, const QPointF& offset, BlurScaling scaling)
{
    const QPaintDevice* device = painter.device();
    QImage layer(device->width(), device->height(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    const QTransform transform = painter.transform();
    {
        // The enclosing block ends this painter before the blur replaces and rewrites the layer.
        QPainter layerPainter(&layer);
        layerPainter.setRenderHint(QPainter::Antialiasing);
        layerPainter.setTransform(transform);
        layerPainter.translate(offset);
        layerPainter.setBrush(colour);
        if (spread > 0.0) {
            // Half of a pen falls outside the path, so a spread of 1.2 needs a pen 2.4 wide.
            layerPainter.setPen(QPen(colour, 2.0 * spread, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        } else {
            layerPainter.setPen(Qt::NoPen);
        }
        layerPainter.drawPath(shape);
    }
    // The determinant is the factor for areas, so its root is the factor for lengths: 4 gives 2. A
    // rotation doesn't change it.
    const double scale = std::sqrt(std::abs(transform.determinant()));
    if (scale == 1.0 || scaling == BlurScaling::WholeDevicePixels) {
        blurImage(layer, std::max(1, qRound(radius * scale)));
    } else {
        blurImagePasses(layer, passRadiiAtScale(radius, scale));
    }
    painter.save();
    // The layer is already in device pixels; with the transform still set it would be scaled and
    // placed twice.
    painter.resetTransform();
    painter.drawImage(0, 0, layer);
    painter.restore();
}

void drawRing(QPainter& painter, const QPointF& centre, double radius)
{
    painter.save();
    drawSoftShape(
        painter,
        [&] {
            QPainterPath disc;
            disc.addEllipse(centre, radius, radius);
            return disc;
        }(),
        QColor(60, 25, 0, 120), radius * 0.35, 0.0, QPointF(0.6, 0.9));
    QRadialGradient metal(centre - QPointF(radius * 0.35, radius * 0.35), radius * 1.6);
    metal.setColorAt(0.0, QColor(0xff, 0xe2, 0x9a));
    metal.setColorAt(0.5, QColor(0xf2, 0x9a, 0x22));
    metal.setColorAt(1.0, QColor(0xb0, 0x5a, 0x08));
    painter.setBrush(metal);
    painter.setPen(QPen(QColor(0x5a, 0x2c, 0x04), 0.8));
    painter.drawEllipse(centre, radius, radius);
    const double hole = radius * 0.46;
    // The metal's light centre lies up and left, the hole's down and right. This reversal makes
    // the hole look sunk.
    QRadialGradient inside(centre + QPointF(hole * 0.3, hole * 0.3), hole * 1.4);
    inside.setColorAt(0.0, QColor(0x8a, 0x4a, 0x0c));
    inside.setColorAt(1.0, QColor(0x4a, 0x22, 0x02));
    painter.setBrush(inside);
    painter.setPen(QPen(QColor(0x5a, 0x2c, 0x04), 0.6));
    painter.drawEllipse(centre, hole, hole);
    painter.restore();
}

void drawLetterTile(QPainter& painter, const QRectF& tile, const QString& letter, const QFont& font,
                    const QColor& colour)
{
    painter.save();
    const double corner = std::min(tile.width(), tile.height()) * 0.22;
    QPainterPath body;
    body.addRoundedRect(tile, corner, corner);
    drawSoftShape(painter, body, QColor(90, 40, 0, 110), 1.4, 0.0, QPointF(0.8, 1.2));
    QLinearGradient face(tile.topLeft(), tile.bottomLeft());
    face.setColorAt(0.0, colour.lighter(118));
    face.setColorAt(1.0, colour.darker(108));
    painter.setBrush(face);
    painter.setPen(QPen(colour.darker(150), 0.8));
    painter.drawPath(body);

    // A letter of 60 % of the tile's height, centred on its ink.
    QPainterPath glyph;
    glyph.addText(0, 0, font, letter);
    const QRectF ink = glyph.boundingRect();
    // One factor from the height serves both axes, so the letter keeps its proportions: a tile 40
    // high gets a letter 24 high.
    const double factor = tile.height() * 0.6 / ink.height();
    QTransform transform;
    transform.translate(tile.center().x(), tile.center().y());
    transform.scale(factor, factor);
    transform.translate(-ink.center().x(), -ink.center().y());
    const QPainterPath placed = transform.map(glyph);
    painter.setPen(Qt::NoPen);
    painter.setBrush(
        QColor(colour.darker(170).red(), colour.darker(170).green(), colour.darker(170).blue(), 130));
    painter.drawPath(placed.translated(0.5, 0.7));
    painter.setBrush(Qt::white);
    painter.drawPath(placed);
    painter.restore();
}

// Places squares by trial and rejection. The limit of 60 tries per wanted square ends the loop
// when the area is full, so fewer than `count` may appear. The area must be larger than maxSide
// both ways.
void scatterSquares(QPainter& painter, Rng& rng, const QRectF& area, const QRectF& keepClear, int count,
                    double minSide, double maxSide)
{
    static const std::array<QColor, 5> colours{QColor(0xfe, 0x95, 0x15), QColor(0xff, 0xc8, 0x1e),
                                               QColor(0xe8, 0x32, 0x1e), QColor(0xff, 0x7a, 0x10),
                                               QColor(0xf6, 0xb0, 0x00)};
    std::vector<QRectF> placed;
    painter.save();
    int attempts = 0;
    while (static_cast<int>(placed.size()) < count && attempts < count * 60) {
        ++attempts;
        const double side = rng.uniform(minSide, maxSide);
        const QRectF square(rng.uniform(area.left(), area.right() - side),
                            rng.uniform(area.top(), area.bottom() - side), side, side);
        // The margin leaves room for the later rotation: a square of side 5 gets 4 on each side,
        // while turning it by 28 degrees pushes its corners out by less than 1. An empty keepClear
        // intersects nothing and so reserves nothing.
        const double margin = side * 0.6 + 1.0;
        if (square.adjusted(-margin, -margin, margin, margin).intersects(keepClear)) {
            continue;
        }
        const bool crowded = std::any_of(placed.begin(), placed.end(), [&](const QRectF& other) {
            return square.adjusted(-3, -3, 3, 3).intersects(other);
        });
        if (crowded) {
            continue;
        }
        placed.push_back(square);
        const QColor colour = colours[static_cast<std::size_t>(rng.below(static_cast<int>(colours.size())))];
        const bool filled = rng.below(2) == 0;
        painter.save();
        painter.translate(square.center());
        painter.rotate(rng.uniform(-28.0, 28.0));
        const QRectF local(-side / 2, -side / 2, side, side);
        if (filled) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
        } else {
            painter.setPen(
                QPen(colour, std::max(1.0, side * 0.16), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            painter.setBrush(Qt::NoBrush);
        }
        // The inset is half the pen, so an outlined square is as big as a filled one: side 10 has
        // a pen of 1.6 and an inset of 0.8.
        painter.drawRect(filled ? local
                                : local.adjusted(side * 0.08, side * 0.08, -side * 0.08, -side * 0.08));
        painter.restore();
    }
    painter.restore();
}

namespace {

// Averages along rows or columns with a running sum, so the cost per pixel doesn't grow with the
// radius. Positions beyond an end read the end pixel, which keeps the divisor constant.
void boxPass(std::vector<std::array<int, 4>>& pixels, int width, int height, int radius, bool horizontal)
{
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    std::vector<std::array<int, 4>> line(static_cast<std::size_t>(length));
    const int window = 2 * radius + 1;
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> std::array<int, 4>& {
            const int clamped = std::clamp(i, 0, length - 1);
            const int index = horizontal ? l * width + clamped : clamped * width + l;
            return pixels[static_cast<std::size_t>(index)];
        };
        std::array<int, 4> sum{0, 0, 0, 0};
        for (int i = -radius; i <= radius; ++i) {
            for (std::size_t c = 0; c < 4; ++c) {
                sum[c] += at(i)[c];
            }
        }
        for (int i = 0; i < length; ++i) {
            for (std::size_t c = 0; c < 4; ++c) {
                // Adding half the window rounds to the nearest value: a sum of 8 over 3 pixels
                // gives 3. Results wait in `line` because the running sum still needs the old
                // pixels behind it.
                line[static_cast<std::size_t>(i)][c] = (sum[c] + window / 2) / window;
                sum[c] += at(i + radius + 1)[c] - at(i - radius)[c];
            }
        }
        for (int i = 0; i < length; ++i) {
            at(i) = line[static_cast<std::size_t>(i)];
        }
    }
}

} // namespace

void blurImage(QImage& image, int radius)
{
    if (radius <= 0) {
        return;
    }
    // The radius is split over the passes: 5 gives three passes of 2, and 1 still gives passes of
    // 1.
    const int passRadius = std::max(1, radius / 2);
    blurImagePasses(image, {passRadius, passRadius, passRadius});
}

void blurImagePasses(QImage& image, const std::array<int, 3>& passRadii)
{
    // Premultiplied colour is averaged by its coverage, so transparent pixels don't bleed their
    // colour into the edge.
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = image.width();
    const int height = image.height();
    std::vector<std::array<int, 4>> pixels(static_cast<std::size_t>(width) *
                                           static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb p = row[x];
            pixels[static_cast<std::size_t>(y * width + x)] = {qRed(p), qGreen(p), qBlue(p), qAlpha(p)};
        }
    }
    for (const int passRadius : passRadii) {
        boxPass(pixels, width, height, passRadius, true);
        boxPass(pixels, width, height, passRadius, false);
    }
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const auto& p = pixels[static_cast<std::size_t>(y * width + x)];
            const int alpha = p[3];
            // A premultiplied colour may not exceed its alpha; the minimum upholds that rule for
            // the packed pixel.
            row[x] = qRgba(std::min(p[0], alpha), std::min(p[1], alpha), std::min(p[2], alpha), alpha);
        }
    }
}

void saveJpeg(const QImage& image, const QString& path)
{
    QImageWriter writer(path, "jpeg");
    writer.setQuality(92);
    writer.setOptimizedWrite(false);
    writer.setProgressiveScanWrite(false);
    if (!writer.write(image.convertToFormat(QImage::Format_RGB32))) {
        throw std::runtime_error("cannot write " + path.toStdString() + ": " +
                                 writer.errorString().toStdString());
    }
}

void savePng(const QImage& image, const QString& path)
{
    QImageWriter writer(path, "png");
    writer.setQuality(0); // for PNG: the smallest file (zlib level 9)
    if (!writer.write(image.convertToFormat(QImage::Format_ARGB32))) {
        throw std::runtime_error("cannot write " + path.toStdString() + ": " +
                                 writer.errorString().toStdString());
    }
}

void saveOpaquePng(const QImage& image, const QString& path)
{
    QImageWriter writer(path, "png");
    writer.setQuality(0); // for PNG: zlib level 9
    if (!writer.write(image.convertToFormat(QImage::Format_RGB32))) {
        throw std::runtime_error("cannot write " + path.toStdString() + ": " +
                                 writer.errorString().toStdString());
    }
}

} // namespace artwork
