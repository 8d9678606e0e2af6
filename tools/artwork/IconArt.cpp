/*
 * Draws a slanted letter S with a soft shadow beneath it on a transparent square.
 */
#include "tools/artwork/IconArt.h"

#include "tools/artwork/Fonts.h"
#include "tools/artwork/Paint.h"

#include <QPainter>

namespace artwork {

QImage DrawAppIcon(const Fonts& fonts, int side)
{
    // Drawn on a 32-unit grid and scaled, so every size is the same picture.
    const double scale = side / 32.0;
    Canvas canvas(32, 32, scale, Qt::transparent);
    QPainter& p = canvas.painter();

    QPainterPath natural;
    natural.addText(0, 0, fonts.sans(100, true), QStringLiteral("S"));
    const QRectF ink = natural.boundingRect();
    const double factor = 25.0 / ink.height();
    // Points pass through these calls from last to first: centre, scale to 25 units tall, slant,
    // place. With y pointing down, the shear moves the top, at -12.5, right by 3 units and the
    // bottom left by 3.
    QTransform t;
    t.translate(16.0, 15.0);
    t.shear(-0.24, 0.0);
    t.scale(factor, factor);
    t.translate(-ink.center().x(), -ink.center().y());
    const QPainterPath letter = t.map(natural);

    drawSoftShape(p, letter, QColor(0, 0, 0, 200), 1.6, 0.9, QPointF(1.2, 1.6),
                  BlurScaling::WholeDevicePixels);
    p.setPen(QPen(QColor(0x30, 0x30, 0x30, 200), 0.7));
    p.setBrush(Qt::white);
    p.drawPath(letter);
    return canvas.finish();
}

} // namespace artwork
