// Draws every picture the program carries: the 142 kana pictures, the window artwork and the
// application icon, into the resources folder given with --out. The kana are the engine
// catalogue's; at scale 1 their names also go into KanaPictures.cmake, the list the resources
// are built from, so the catalogue is the one place that names them.
//
//   sorami_artwork --out <resources folder> [--scale <factor>]
//
// Everything is drawn in logical pixels times the scale factor. The set at scale 1 is the one the
// program shows on ordinary screens: kana/<name>.bmp, artwork/<name>.jpg and the icons. A set at
// another scale is what it shows on high-density screens, stored losslessly so that glyph edges
// and printed words stay sharp: kana<factor>x/<name>.png (palette PNG) and
// artwork/<name>@<factor>x.png; the icons come in their own sizes and are written at scale 1 only.
// The output depends only on the font files and fixed seeds, so two runs give identical files.

#include "tools/artwork/ChartArt.h"
#include "tools/artwork/Fonts.h"
#include "tools/artwork/IconArt.h"
#include "tools/artwork/KanaPictures.h"
#include "tools/artwork/Paint.h"
#include "tools/artwork/WindowArt.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QStringList>

#include <cstdio>
#include <exception>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {

struct Options {
    QString outDir;
    double scale = 1.0;
};

Options parseOptions(const QStringList& arguments)
{
    Options options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--out") && i + 1 < arguments.size()) {
            options.outDir = arguments[++i];
        } else if (argument == QLatin1String("--scale") && i + 1 < arguments.size()) {
            bool ok = false;
            options.scale = arguments[++i].toDouble(&ok);
            if (!ok || options.scale <= 0.0 || options.scale > 8.0) {
                throw std::runtime_error("--scale wants a factor between 0 and 8");
            }
        } else {
            throw std::runtime_error("usage: sorami_artwork --out <resources folder> [--scale <factor>]");
        }
    }
    if (options.outDir.isEmpty()) {
        throw std::runtime_error("usage: sorami_artwork --out <resources folder> [--scale <factor>]");
    }
    return options;
}

QString subfolder(const QString& root, const QString& name)
{
    QDir dir(root);
    if (!dir.mkpath(name)) {
        throw std::runtime_error("cannot create " + dir.filePath(name).toStdString());
    }
    return dir.filePath(name);
}

// "" at scale 1, "2x" at scale 2, "1.5x" at scale 1.5.
QString scaleTag(double scale) { return scale == 1.0 ? QString() : QStringLiteral("%1x").arg(scale); }

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
}

void drawAll(const Options& options)
{
    const artwork::Fonts fonts = artwork::Fonts::Load();
    const QString tag = scaleTag(options.scale);
    const bool baseSet = tag.isEmpty();

    const std::vector<artwork::KanaGlyph> glyphs = artwork::KanaGlyphs();
    if (baseSet) {
        writeFile(QDir(options.outDir).filePath(QStringLiteral("KanaPictures.cmake")),
                  artwork::KanaNamesForCMake(glyphs));
    }
    const QString kanaDir = subfolder(options.outDir, QLatin1String("kana") + tag);
    int kanaCount = 0;
    for (const artwork::KanaGlyph& glyph : glyphs) {
        const QImage picture = artwork::DrawKanaPicture(glyph, fonts, options.scale);
        if (baseSet) {
            writeFile(QDir(kanaDir).filePath(glyph.pictureName + QLatin1String(".bmp")),
                      artwork::EncodeKanaBitmap(picture));
        } else {
            writeFile(QDir(kanaDir).filePath(glyph.pictureName + QLatin1String(".png")),
                      artwork::EncodeKanaPng(picture));
        }
        ++kanaCount;
    }

    using Drawer = std::function<QImage(const artwork::Fonts&, double)>;
    struct Piece {
        const char* name;
        Drawer draw;
    };
    const Piece pieces[] = {
        {"splash", artwork::DrawSplashPicture},      {"setup", artwork::DrawSetupBackground},
        {"start", artwork::DrawStartPlaque},         {"quiz", artwork::DrawQuizBackground},
        {"correct", artwork::DrawCorrectVerdict},    {"mistake", artwork::DrawMistakeVerdict},
        {"badge_h", artwork::DrawHiraganaBadge},     {"badge_k", artwork::DrawKatakanaBadge},
        {"results", artwork::DrawResultsBackground}, {"about", artwork::DrawAboutPicture},
        {"chart", artwork::DrawKanaChart},
    };
    const QString artDir = subfolder(options.outDir, QStringLiteral("artwork"));
    for (const Piece& piece : pieces) {
        const QImage picture = piece.draw(fonts, options.scale);
        if (baseSet) {
            artwork::saveJpeg(picture,
                              QDir(artDir).filePath(QLatin1String(piece.name) + QLatin1String(".jpg")));
        } else {
            artwork::saveOpaquePng(picture,
                                   QDir(artDir).filePath(QLatin1String(piece.name) + QLatin1Char('@') + tag +
                                                         QLatin1String(".png")));
        }
    }

    int iconCount = 0;
    if (baseSet) {
        const QString iconDir = subfolder(options.outDir, QStringLiteral("icons"));
        for (const int side : {32, 48, 64, 128, 256}) {
            artwork::savePng(artwork::DrawAppIcon(fonts, side),
                             QDir(iconDir).filePath(QStringLiteral("sorami-%1.png").arg(side)));
            ++iconCount;
        }
    }
    std::printf("wrote %d kana pictures, %zu artwork pieces and %d icons%s%s into %s\n", kanaCount,
                std::size(pieces), iconCount, baseSet ? "" : " at ", qPrintable(tag),
                qPrintable(QDir(options.outDir).absolutePath()));
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    try {
        drawAll(parseOptions(QGuiApplication::arguments()));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "sorami_artwork: %s\n", error.what());
        return 1;
    }
    return 0;
}
