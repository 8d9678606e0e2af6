/*
 * Decodes pictures embedded as Qt resources into QImages and works out which drawing suits a
 * screen's pixel ratio. Kana names are checked before they become a resource path, while artwork
 * paths are used as given. Both routes end in one decoder that reports failure as a null image,
 * which the artwork loader uses to fall back to the 1x drawing. Nothing is kept between calls.
 */
#include "resources/Pictures.h"

#include <QFile>
#include <QList>

#include <algorithm>

namespace pictures {
namespace {

// Picture names are one to four capitals or digits; anything else (a path, a wildcard)
// must not reach the resource system.
bool isPictureName(const QString& pictureName)
{
    if (pictureName.isEmpty() || pictureName.size() > 4)
        return false;
    return std::all_of(pictureName.cbegin(), pictureName.cend(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
               (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    });
}

QImage decodeResource(const QString& path, const char* format)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QImage picture;
    // The result can go unchecked because data that fails to decode leaves the picture null, the
    // same answer as a file that does not open.
    picture.loadFromData(file.readAll(), format);
    return picture;
}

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
    // Forcing alpha to opaque here and in the comparisons below makes the match depend on red,
    // green and blue alone.
    const QRgb key = picture.pixel(0, picture.height() - 1) | 0xFF000000u;

    if (picture.format() == QImage::Format_Indexed8) {
        // Every pixel refers to a table entry, so clearing the entries of the key colour
        // clears exactly the pixels of it, whichever entries they use.
        QImage image = picture;
        // This is a copy of the table, so the edits take effect only through setColorTable, which
        // also detaches the image from the caller's picture.
        QList<QRgb> table = image.colorTable();
        for (QRgb& entry : table) {
            if ((entry | 0xFF000000u) == key)
                entry = qRgba(0, 0, 0, 0);
        }
        image.setColorTable(table);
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
    // For ":/artwork/quiz.jpg" the dot is at 14 and the last slash at 9, so the extension goes. A
    // dot inside a folder name, or no dot (-1), cuts nothing.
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
    // Without a format name Qt detects the type from the data.
    return decodeResource(QString::fromLatin1(resourcePath), nullptr);
}

QString AppIconPath(int side) { return QStringLiteral(":/icons/sorami-%1.png").arg(side); }

QIcon AppIcon()
{
    QIcon icon;
    for (const int side : AppIconSides)
        icon.addFile(AppIconPath(side), QSize(side, side));
    return icon;
}

} // namespace pictures
