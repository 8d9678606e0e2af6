#include "Pictures.h"

#include <QFile>
#include <QIconEngine>
#include <QList>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <iterator>

namespace pictures {
namespace {

// Picture names are one to four capitals or digits; anything else (a path, a wildcard)
// must not reach the resource system.
bool isPictureName(const QString& pictureName)
{
    static const QRegularExpression validName(QStringLiteral("^[0-9A-Z]{1,4}$"));
    return validName.match(pictureName).hasMatch();
}

QImage decodeResource(const QString& path, const char* format)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QImage picture;
    if (!picture.loadFromData(file.readAll(), format)) {
        return {};
    }
    return picture;
}

constexpr int IconSides[] = {32, 48, 64, 128, 256};

// The application icon, each size read from its file the first time something asks for
// it. A plain QIcon given the five files decodes all of them at once, at start-up, though
// a desktop may never ask for more than one or two. Pixmaps come from a QIcon holding the
// sizes read so far, so scaling and the disabled, active and selected looks are Qt's own.
class AppIconEngine final : public QIconEngine {
public:
    AppIconEngine() = default;

    QIconEngine* clone() const override { return new AppIconEngine(*this); }
    QString key() const override { return QStringLiteral("SoramiAppIcon"); }
    bool isNull() override { return false; }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        QList<QSize> sizes;
        if (mode == QIcon::Normal && state == QIcon::Off) {
            for (const int side : IconSides)
                sizes.append(QSize(side, side));
        }
        return sizes;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min({bestSide(size), size.width(), size.height()});
        return QSize(std::max(side, 0), std::max(side, 0));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        if (size.isEmpty())
            return {};
        const int side = bestSide(size);
        if (!m_read.contains(side)) {
            m_decoded.addFile(QStringLiteral(":/icons/sorami-%1.png").arg(side), QSize(side, side));
            m_read.append(side);
        }
        // The sizes read so far include the best one for `size`, so the held icon picks the
        // same file a QIcon holding all five would. `size` is in device pixels already.
        return m_decoded.pixmap(size, 1.0, mode, state);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
        drawn.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, drawn);
    }

private:
    // The smallest size with at least the area asked for; the largest when none has. This is
    // the choice a QIcon makes among the sizes it holds.
    static int bestSide(const QSize& size)
    {
        const qint64 asked = qint64(size.width()) * size.height();
        for (const int side : IconSides) {
            if (qint64(side) * side >= asked)
                return side;
        }
        return IconSides[std::size(IconSides) - 1];
    }

    QIcon m_decoded;
    QList<int> m_read;
};

} // namespace

QImage LoadKanaPicture(const QString& pictureName)
{
    if (!isPictureName(pictureName)) {
        return {};
    }
    return decodeResource(QStringLiteral(":/kana/%1.bmp").arg(pictureName), "BMP");
}

QImage LoadKanaPicture2x(const QString& pictureName)
{
    if (!isPictureName(pictureName)) {
        return {};
    }
    QImage picture = decodeResource(QStringLiteral(":/kana2x/%1.png").arg(pictureName), "PNG");
    picture.setDevicePixelRatio(2.0);
    return picture;
}

QImage LoadKanaPictureFor(const QString& pictureName, qreal devicePixelRatio)
{
    return devicePixelRatio > 1.0 ? LoadKanaPicture2x(pictureName) : LoadKanaPicture(pictureName);
}

QImage TransparentByBottomLeft(const QImage& picture)
{
    if (picture.isNull())
        return {};
    const QRgb key = picture.pixel(0, picture.height() - 1) | 0xFF000000u;

    if (picture.format() == QImage::Format_Indexed8) {
        // Every pixel refers to a table entry, so clearing the entries of the key colour
        // clears exactly the pixels of it, whichever entries they use. The pixels are looked
        // up straight into the premultiplied format a pixmap keeps, so turning the result
        // into a pixmap copies nothing and converts nothing.
        // A table of its own on the stack: the compiler knows no pixel written can change it.
        std::array<QRgb, 256> colours{};
        const QList<QRgb> table = picture.colorTable();
        for (qsizetype i = 0; i < std::min<qsizetype>(table.size(), 256); ++i) {
            const QRgb entry = table[i];
            colours[std::size_t(i)] = (entry | 0xFF000000u) == key ? qRgba(0, 0, 0, 0) : qPremultiply(entry);
        }
        QImage image(picture.size(), QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return {};
        image.setDevicePixelRatio(picture.devicePixelRatio());
        const int width = picture.width();
        const int height = picture.height();
        const qsizetype inStride = picture.bytesPerLine();
        const qsizetype outStride = image.bytesPerLine();
        const uchar* in = picture.constBits();
        uchar* out = image.bits();
        for (int y = 0; y < height; ++y, in += inStride, out += outStride) {
            auto* line = reinterpret_cast<QRgb*>(out);
            for (int x = 0; x < width; ++x)
                line[x] = colours[in[x]];
        }
        return image;
    }

    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const int width = image.width();
    const int height = image.height();
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if ((line[x] | 0xFF000000u) == key)
                line[x] = 0;
        }
    }
    return image;
}

QString Artwork2xPath(const char* resourcePath)
{
    QString path = QString::fromLatin1(resourcePath);
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot > path.lastIndexOf(QLatin1Char('/'))) {
        path.truncate(dot);
    }
    return path + QLatin1String("@2x.png");
}

QImage LoadArtwork(const char* resourcePath, qreal devicePixelRatio)
{
    if (devicePixelRatio > 1.0) {
        QImage picture = decodeResource(Artwork2xPath(resourcePath), "PNG");
        if (!picture.isNull()) {
            picture.setDevicePixelRatio(2.0);
            return picture;
        }
    }
    return decodeResource(QString::fromLatin1(resourcePath), nullptr);
}

QIcon AppIcon()
{
    return QIcon(new AppIconEngine);
}

} // namespace pictures
