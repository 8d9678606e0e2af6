#pragma once

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QString>
#include <QStringList>

#include "KanaCatalogue.h"

// The picture names the tests go through come from the engine's catalogue, so a test over
// every picture also proves that the embedded pictures and the catalogue agree.
namespace kananames {

// Every picture name of the catalogue, in index order (katakana first).
inline const QStringList& All()
{
    static const QStringList names = [] {
        QStringList all;
        for (int index = sorami::KatakanaFirst; index <= sorami::HiraganaLast; ++index)
            all << QString::fromStdString(sorami::PictureName(index));
        return all;
    }();
    return names;
}

// The six glyphs drawn a little larger, into an edge of their picture.
inline const QSet<QString>& EdgeTouching()
{
    static const QSet<QString> names{QStringLiteral("0BA"), QStringLiteral("0CHI"), QStringLiteral("0NE"),
                                     QStringLiteral("0PA"), QStringLiteral("DU"),   QStringLiteral("RI")};
    return names;
}

// The catalogue's names in sorted order.
inline QStringList Sorted()
{
    QStringList names = All();
    names.sort();
    return names;
}

// The pictures embedded under the resource folder `folder`, sorted: the name of each file of
// kind `suffix`, the whole file name of any other (so a stray file shows in a comparison).
inline QStringList Embedded(const QString& folder, const QString& suffix)
{
    QStringList names;
    for (const QString& file : QDir(folder).entryList(QDir::Files)) {
        const QFileInfo info(file);
        names << (info.suffix() == suffix ? info.completeBaseName() : file);
    }
    names.sort();
    return names;
}

} // namespace kananames
