#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include "engine/KanaCatalogue.h"
#include "tools/artwork/KanaEdges.h"

// The picture names the tests go through come from the engine's catalogue, so a test over
// every picture also proves that the embedded pictures and the catalogue agree; which glyphs
// run into an edge comes from the table the artwork program draws them by.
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

// The edges a glyph reaches in a picture `side` pixels square, its ink running from (left, top)
// to (right, bottom): "left", "top", "right", "bottom" in that order, or "" when it keeps clear.
inline QString EdgesReached(int left, int top, int right, int bottom, int side)
{
    QStringList edges;
    if (left == 0)
        edges << QStringLiteral("left");
    if (top == 0)
        edges << QStringLiteral("top");
    if (right == side - 1)
        edges << QStringLiteral("right");
    if (bottom == side - 1)
        edges << QStringLiteral("bottom");
    return edges.join(QLatin1Char(' '));
}

// The edge the artwork runs the named picture's glyph into, in EdgesReached's words: "" for all
// but the few glyphs drawn a little larger.
inline QString EdgeDrawnTo(const QString& name)
{
    switch (artwork::EdgeOf(name.toStdString())) {
    case artwork::Edge::Left: return QStringLiteral("left");
    case artwork::Edge::Top: return QStringLiteral("top");
    case artwork::Edge::Right: return QStringLiteral("right");
    case artwork::Edge::Bottom: return QStringLiteral("bottom");
    case artwork::Edge::None: break;
    }
    return QString();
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
