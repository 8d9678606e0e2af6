#include "Pictures.h"

#include <QFile>
#include <QRegularExpression>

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
    QIcon icon;
    for (const int side : {32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/icons/sorami-%1.png").arg(side), QSize(side, side));
    }
    return icon;
}

} // namespace pictures
