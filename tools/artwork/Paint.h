#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <random>

class QPainter;

namespace artwork {

// A seeded source of randomness for ragged edges and scattered squares. The engine is fully
// specified by the standard and the conversion to doubles is our own, so a drawing comes out
// the same on every machine and every run.
class Rng final {
public:
    explicit Rng(std::uint32_t seed) : m_engine(seed) {}
    double uniform(double low, double high);
    int below(int bound);

private:
    std::mt19937 m_engine;
};

// A picture being drawn: the image is `scale` times the logical size and the painter is set
// up so that every drawing call uses logical (1x) coordinates.
class Canvas final {
public:
    Canvas(int width, int height, double scale, const QColor& ground);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    QPainter& painter() { return *m_painter; }
    double scale() const { return m_scale; }
    // Ends painting and hands over the finished image.
    QImage finish();

private:
    double m_scale;
    QImage m_image;
    std::unique_ptr<QPainter> m_painter;
};

// A closed outline following `rect` with torn-paper raggedness: fine jitter of up to
// `roughness` pixels over a slow wobble, the extents measured along the middle staying put.
QPainterPath raggedRect(const QRectF& rect, Rng& rng, double roughness = 1.3);

// A torn paper panel: the fill, a faint shading just inside the edge and a thin dark outline.
// `shadeWidth` is how far (twice the depth) the shade reaches in from the edge.
void drawTornPanel(QPainter& painter, const QPainterPath& outline, const QColor& fill,
                   double shadeWidth = 9.0, const QColor& line = QColor(0x4a, 0x26, 0x06));

// The outline of `text` in `font`, scaled and moved so that its ink fills `target` exactly.
QPainterPath fittedText(const QString& text, const QFont& font, const QRectF& target);

// The outline of `text` with its ink's top-left corner at `topLeft`, at its natural size.
QPainterPath placedText(const QString& text, const QFont& font, const QPointF& topLeft);

// How the blur of a soft shape follows the drawing scale. The window artwork keeps its 1x
// spread at every scale, so its double-resolution set looks the same; the icon sizes keep the
// blur they were first drawn with: the radius times the scale, in whole device pixels.
enum class BlurScaling { SameLook, WholeDevicePixels };

// A soft glow or shadow of `shape`: the shape (widened by `spread`), blurred by `radius`
// logical pixels, in `colour`, shifted by `offset`.
void drawSoftShape(QPainter& painter, const QPainterPath& shape, const QColor& colour, double radius,
                   double spread = 0.0, const QPointF& offset = {},
                   BlurScaling scaling = BlurScaling::SameLook);

// A small metal ring like an eyelet punched through the paper.
void drawRing(QPainter& painter, const QPointF& centre, double radius);

// A rounded letter tile with a white letter.
void drawLetterTile(QPainter& painter, const QRectF& tile, const QString& letter, const QFont& font,
                    const QColor& colour);

// Small squares in orange, yellow and red, some filled and some outlined, inside `area`
// but away from `keepClear`.
void scatterSquares(QPainter& painter, Rng& rng, const QRectF& area, const QRectF& keepClear, int count,
                    double minSide, double maxSide);

// Blurs an ARGB32 premultiplied image in place (three box passes approximate a Gaussian).
void blurImage(QImage& image, int radius);
// The same with a radius of its own for each of the three box passes.
void blurImagePasses(QImage& image, const std::array<int, 3>& passRadii);
// The box passes that give a soft shape of `radius` logical pixels, drawn at `scale`, the
// spread its 1x drawing has: the same look at every scale.
std::array<int, 3> passRadiiAtScale(double radius, double scale);

// Baseline JPEG at a fixed quality (deterministic); throws on failure.
void saveJpeg(const QImage& image, const QString& path);
// PNG with alpha; throws on failure.
void savePng(const QImage& image, const QString& path);
// PNG without alpha (24-bit colour), at the smallest size zlib gives; throws on failure.
void saveOpaquePng(const QImage& image, const QString& path);

} // namespace artwork
