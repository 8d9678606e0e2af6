#pragma once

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

} // namespace kananames
