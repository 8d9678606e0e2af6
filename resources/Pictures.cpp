#include "Pictures.h"

#include <QFile>
#include <QRegularExpression>

namespace pictures {

QImage LoadKanaPicture(const QString& pictureName)
{
    // Picture names are one to four capitals or digits; anything else (a path, a wildcard)
    // must not reach the resource system.
    static const QRegularExpression validName(QStringLiteral("^[0-9A-Z]{1,4}$"));
    if (!validName.match(pictureName).hasMatch()) {
        return {};
    }
    QFile file(QStringLiteral(":/kana/%1.bmp").arg(pictureName));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QImage picture;
    if (!picture.loadFromData(file.readAll(), "BMP")) {
        return {};
    }
    return picture;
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
