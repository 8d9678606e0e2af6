/*
 * Registers a fixed set of font files with Qt and hands out fonts built from the family names
 * those files report. Loading has to come first: the constructor is private, so a caller starts
 * from Load, which throws unless every file could be registered. Qt needs its GUI application
 * object to exist before fonts are loaded.
 */
#include "tools/artwork/Fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QStringList>

#include <stdexcept>

namespace artwork {
namespace {

struct FontFile {
    const char* path;
    const char* package;
};

constexpr FontFile SerifBlack{"/usr/share/fonts/opentype/noto/NotoSerifCJK-Black.ttc",
                              "fonts-noto-cjk-extra"};
constexpr FontFile SerifBold{"/usr/share/fonts/opentype/noto/NotoSerifCJK-Bold.ttc", "fonts-noto-cjk"};
constexpr FontFile Brush{"/usr/share/fonts/truetype/kouzan-mouhitsu/kouzan-mouhitsu.ttf",
                         "fonts-kouzan-mouhitsu"};
constexpr FontFile Sans{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "fonts-dejavu-core"};
constexpr FontFile SansBold{"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "fonts-dejavu-core"};

// Returns the family name to ask Qt for. A font collection can hold several families, so the
// caller may demand one by name and gets an exception if it is absent; without a demand the first
// family is taken.
QString loadFamily(const FontFile& file, const QString& wanted = {})
{
    const QString path = QString::fromUtf8(file.path);
    if (!QFile::exists(path)) {
        throw std::runtime_error(std::string("font file missing: ") + file.path +
                                 " (install the Debian package " + file.package + ")");
    }
    const int id = QFontDatabase::addApplicationFont(path);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    // Qt reports a file it cannot load with an id of -1.
    if (id < 0 || families.isEmpty()) {
        throw std::runtime_error(std::string("font file unreadable: ") + file.path);
    }
    if (!wanted.isEmpty()) {
        if (!families.contains(wanted)) {
            throw std::runtime_error(std::string("font file ") + file.path + " lacks the family " +
                                     wanted.toStdString());
        }
        return wanted;
    }
    return families.first();
}

QFont makeFont(const QString& family, double pixelSize, QFont::Weight weight)
{
    QFont font(family);
    // Qt takes whole pixel sizes above zero, so 20.6 becomes 21 and 0.4 becomes 1.
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setWeight(weight);
    font.setHintingPreference(QFont::PreferNoHinting);
    // NoFontMerging stops Qt from filling a missing character from some other installed font.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoFontMerging));
    font.setKerning(true);
    return font;
}

} // namespace

Fonts Fonts::Load()
{
    Fonts fonts;
    const QString japanese = QStringLiteral("Noto Serif CJK JP");
    fonts.m_serifFamily = loadFamily(SerifBlack, japanese);
    // The name is dropped because both cuts share one family; registering the file is what lets
    // serifBold find a real Bold by weight.
    loadFamily(SerifBold, japanese);
    fonts.m_brushFamily = loadFamily(Brush);
    fonts.m_sansFamily = loadFamily(Sans);
    loadFamily(SansBold);
    return fonts;
}

QFont Fonts::serifBlack(double pixelSize) const { return makeFont(m_serifFamily, pixelSize, QFont::Black); }
QFont Fonts::serifBold(double pixelSize) const { return makeFont(m_serifFamily, pixelSize, QFont::Bold); }
QFont Fonts::brush(double pixelSize) const { return makeFont(m_brushFamily, pixelSize, QFont::Normal); }
QFont Fonts::sans(double pixelSize, bool bold) const
{
    return makeFont(m_sansFamily, pixelSize, bold ? QFont::Bold : QFont::Normal);
}

} // namespace artwork
