#pragma once

#include <QFont>
#include <QString>

namespace artwork {

// The typefaces the artwork is drawn with. They are loaded from the font files of Debian
// packages by path, so a drawing never depends on which other fonts a machine happens to have.
class Fonts final {
public:
    // Loads every font file; throws std::runtime_error naming the first file that is missing
    // or unreadable (and the Debian package that provides it).
    static Fonts Load();

    // Noto Serif CJK JP Black: the kana pictures and the bold serif words.
    QFont serifBlack(double pixelSize) const;
    // Noto Serif CJK JP Bold: the kana of the chart, where the heavier cut clogs.
    QFont serifBold(double pixelSize) const;
    // Kouzan brush font: the hand-brushed capitals of the title banner.
    QFont brush(double pixelSize) const;
    // DejaVu Sans (Bold when asked): plain captions and the chart's romaji.
    QFont sans(double pixelSize, bool bold = false) const;

private:
    Fonts() = default;

    QString m_serifFamily;
    QString m_brushFamily;
    QString m_sansFamily;
};

} // namespace artwork
