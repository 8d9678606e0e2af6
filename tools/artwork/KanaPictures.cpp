/*
 * Turns the engine's kana catalogue into finished picture files. KanaGlyphs pairs each catalogue
 * name with its character and checks the tables against each other; DrawKanaPicture renders one
 * such pair as an 8-bit indexed image and checks the result; the two encoders turn that image into
 * BMP or PNG bytes. Drawing and encoding are tied together by KanaColourTable: the encoders take
 * their colours from it rather than from the image, so they must be given images whose pixel
 * values are positions in that table. Any mismatch or failed check is thrown as
 * std::runtime_error.
 */
#include "tools/artwork/KanaPictures.h"

#include "engine/KanaCatalogue.h"
#include "tools/artwork/Fonts.h"
#include "tools/artwork/KanaEdges.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>

namespace artwork {
namespace {

// The name is the catalogue's picture name for the hiragana; the katakana picture has the same
// name behind one extra leading character, so "0BA" and "BA" both lead to the entry BA.
struct Sound {
    const char* name;
    const char* katakana;
    const char* hiragana;
};

// The characters of every sound. Which pictures there are, and in what order, is the engine
// catalogue's; this table only says what each of its sounds looks like.
constexpr std::array<Sound, sorami::SoundCount> Sounds{{
    {"A", "ア", "あ"},  {"BA", "バ", "ば"},  {"BE", "ベ", "べ"},  {"BI", "ビ", "び"},  {"BO", "ボ", "ぼ"},
    {"BU", "ブ", "ぶ"}, {"CHI", "チ", "ち"}, {"DA", "ダ", "だ"},  {"DE", "デ", "で"},  {"DI", "ヂ", "ぢ"},
    {"DO", "ド", "ど"}, {"DU", "ヅ", "づ"},  {"E", "エ", "え"},   {"FU", "フ", "ふ"},  {"GA", "ガ", "が"},
    {"GE", "ゲ", "げ"}, {"GI", "ギ", "ぎ"},  {"GO", "ゴ", "ご"},  {"GU", "グ", "ぐ"},  {"HA", "ハ", "は"},
    {"HE", "ヘ", "へ"}, {"HI", "ヒ", "ひ"},  {"HO", "ホ", "ほ"},  {"I", "イ", "い"},   {"YA", "ヤ", "や"},
    {"YO", "ヨ", "よ"}, {"YU", "ユ", "ゆ"},  {"JI", "ジ", "じ"},  {"KA", "カ", "か"},  {"KE", "ケ", "け"},
    {"KI", "キ", "き"}, {"KO", "コ", "こ"},  {"KU", "ク", "く"},  {"MA", "マ", "ま"},  {"ME", "メ", "め"},
    {"MI", "ミ", "み"}, {"MO", "モ", "も"},  {"MU", "ム", "む"},  {"N", "ン", "ん"},   {"NA", "ナ", "な"},
    {"NE", "ネ", "ね"}, {"NI", "ニ", "に"},  {"NO", "ノ", "の"},  {"NU", "ヌ", "ぬ"},  {"O", "オ", "お"},
    {"PA", "パ", "ぱ"}, {"PE", "ペ", "ぺ"},  {"PI", "ピ", "ぴ"},  {"PO", "ポ", "ぽ"},  {"PU", "プ", "ぷ"},
    {"RA", "ラ", "ら"}, {"RE", "レ", "れ"},  {"RI", "リ", "り"},  {"RO", "ロ", "ろ"},  {"RU", "ル", "る"},
    {"SA", "サ", "さ"}, {"SE", "セ", "せ"},  {"SHI", "シ", "し"}, {"SO", "ソ", "そ"},  {"SU", "ス", "す"},
    {"TA", "タ", "た"}, {"TE", "テ", "て"},  {"TO", "ト", "と"},  {"TSU", "ツ", "つ"}, {"U", "ウ", "う"},
    {"WA", "ワ", "わ"}, {"WO", "ヲ", "を"},  {"ZA", "ザ", "ざ"},  {"ZE", "ゼ", "ぜ"},  {"ZO", "ゾ", "ぞ"},
    {"ZU", "ズ", "ず"},
}};

// Picture side in pixels at scale 1; a scale of 2 gives 360.
constexpr int Side = 180;
// The three blocks in front of the pixels of an 8-bit BMP: together 14 + 40 + 1024 = 1078 bytes.
constexpr std::size_t FileHeaderSize = 14;
constexpr std::size_t InfoHeaderSize = 40;
constexpr std::size_t ColourTableSize = 256 * 4;

// The seam between black ink and white paper uses the neutral entries of the table, darkest first.
struct Shade {
    int level;
    unsigned char index;
};
// Each index must hold its grey level in KanaColourTable, so the two change together. Index 82,
// for example, is red 2 * 32, green 2 * 32 and blue 1 * 64, which is grey 64. Index 255 is pure
// white, and DrawKanaPicture treats every other index as ink.
constexpr std::array<Shade, 7> Shades{{
    {0, 0},
    {64, 82},
    {128, 164},
    {161, 247},
    {192, 7},
    {250, 246},
    {255, 255},
}};

// Picks the nearest shade. The comparison is strict, so a tie stays with the darker one: level 32
// is as far from 0 as from 64 and becomes black. Near white, 252 goes to the tint at 250 while 253
// already counts as white paper.
unsigned char indexForLevel(int level)
{
    const Shade* best = &Shades.front();
    for (const Shade& shade : Shades) {
        if (std::abs(shade.level - level) < std::abs(best->level - level)) {
            best = &shade;
        }
    }
    return best->index;
}

void put16(QByteArray& bytes, std::size_t at, unsigned value)
{
    bytes[static_cast<qsizetype>(at)] = static_cast<char>(value & 0xffu);
    bytes[static_cast<qsizetype>(at + 1)] = static_cast<char>((value >> 8) & 0xffu);
}

// Stores the low half first, as BMP requires little-endian numbers: 0x01020304 becomes the bytes
// 04 03 02 01. The array must already be long enough.
void put32(QByteArray& bytes, std::size_t at, unsigned value)
{
    put16(bytes, at, value & 0xffffu);
    put16(bytes, at + 2, (value >> 16) & 0xffffu);
}

} // namespace

// Returns the glyphs in catalogue order. The loop runs straight from the first katakana to the
// last hiragana, so it relies on the two scripts having adjoining index ranges in that order.
std::vector<KanaGlyph> KanaGlyphs()
{
    std::array<int, Sounds.size()> uses{};
    std::vector<KanaGlyph> glyphs;
    glyphs.reserve(sorami::KanaCount);
    for (int index = sorami::KatakanaFirst; index <= sorami::HiraganaLast; ++index) {
        const std::string name = sorami::PictureName(index);
        const bool katakana = sorami::ScriptOf(index) == sorami::KanaScript::Katakana;
        // The view points into name, which lives until the end of this pass. Only katakana names
        // lose their first character.
        const std::string_view sound = katakana ? std::string_view(name).substr(1) : std::string_view(name);
        const auto found = std::find_if(Sounds.begin(), Sounds.end(),
                                        [&](const Sound& entry) { return sound == entry.name; });
        if (found == Sounds.end()) {
            throw std::runtime_error("the catalogue's picture " + name + " has no kana to draw");
        }
        ++uses[static_cast<std::size_t>(found - Sounds.begin())];
        glyphs.push_back(
            {QString::fromStdString(name), QString::fromUtf8(katakana ? found->katakana : found->hiragana)});
    }
    for (std::size_t i = 0; i < Sounds.size(); ++i) {
        // Each sound needs one katakana and one hiragana picture. A count other than two reveals a
        // sound that the catalogue lacks or repeats, which the lookup above cannot notice.
        if (uses[i] != 2) {
            throw std::runtime_error(std::string("the sound ") + Sounds[i].name + " has " +
                                     std::to_string(uses[i]) + " pictures in the catalogue, not two");
        }
    }
    // EdgeOf answers None for a name it does not know, so a misspelt entry in EdgeRunners would
    // simply have no effect; this check makes it an error.
    for (const EdgeRunner& runner : EdgeRunners) {
        const bool known = std::any_of(glyphs.begin(), glyphs.end(), [&](const KanaGlyph& glyph) {
            return glyph.pictureName.toStdString() == runner.pictureName;
        });
        if (!known) {
            throw std::runtime_error("the edge-running picture " + std::string(runner.pictureName) +
                                     " is not in the catalogue");
        }
    }
    return glyphs;
}

// Writes one name per line in the order of the glyphs, so the list follows the catalogue. The
// closing parenthesis ends the set() command opened in the header text.
QByteArray KanaNamesForCMake(const std::vector<KanaGlyph>& glyphs)
{
    QByteArray text =
        "# Written by the artwork program (tools/artwork) from the engine's kana catalogue, as the\n"
        "# pictures in kana/ and kana2x/ are: draw them again rather than edit this list.\n"
        "set(SORAMI_KANA_NAMES\n";
    for (const KanaGlyph& glyph : glyphs) {
        text += "    " + glyph.pictureName.toLatin1() + '\n';
    }
    text += ")\n";
    return text;
}

// Entries are 0xRRGGBB without alpha; code that builds a QRgb from them has to add 0xff000000 to
// make the colour opaque.
std::vector<unsigned int> KanaColourTable()
{
    // The twenty static colours of the system palette keep their places at both ends.
    static constexpr std::array<unsigned int, 10> low{0x000000, 0x800000, 0x008000, 0x808000, 0x000080,
                                                      0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0};
    static constexpr std::array<unsigned int, 10> high{0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00,
                                                       0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    std::vector<unsigned int> table(256);
    for (unsigned i = 0; i < 256; ++i) {
        if (i < 10) {
            table[i] = low[i];
        } else if (i >= 246) {
            table[i] = high[i - 246];
        } else {
            // Between the two ends the index itself encodes the colour: the low three bits give
            // red and the next three green, in steps of 32, and the top two give blue in steps of
            // 64. Index 164 is 4, 4 and 2, which makes the grey 128.
            const unsigned red = (i % 8) * 32;
            const unsigned green = ((i / 8) % 8) * 32;
            const unsigned blue = (i / 64) * 64;
            table[i] = (red << 16) | (green << 8) | blue;
        }
    }
    return table;
}

// Takes the outline of the character, scales and places it, paints it black on white, then maps
// each pixel to the nearest shade of the colour table. The checks at the end reject a picture
// whose glyph is too small or reaches an edge it should keep clear of.
QImage DrawKanaPicture(const KanaGlyph& glyph, const Fonts& fonts, double scale)
{
    const int side = qRound(Side * scale);
    const Edge edge = EdgeOf(glyph.pictureName.toStdString());

    QPainterPath path;
    path.addText(0, 0, fonts.serifBlack(1000), glyph.character);
    const QRectF ink = path.boundingRect();
    // An outline without ink would make the scale factor below a division by zero.
    if (ink.isEmpty()) {
        throw std::runtime_error("no glyph for picture " + glyph.pictureName.toStdString());
    }
    // Large, as a brush would fill the sheet; the edge-runners a little larger still.
    const double longest = (edge == Edge::None ? 150.0 : 158.0) * scale;
    // The longer side decides, so the glyph keeps its proportions. Ink of 900 by 750 at scale 1
    // gets the factor 150 / 900 and becomes 150 by 125, centred at (15, 27.5).
    const double factor = longest / std::max(ink.width(), ink.height());
    const QSizeF size = ink.size() * factor;
    QPointF topLeft((side - size.width()) / 2.0, (side - size.height()) / 2.0);
    // Pushes an edge-runner slightly past its border so that the outermost pixels really receive
    // ink, as the edge check below demands. Only the coordinate across that edge changes; the
    // other stays centred.
    const double overshoot = 0.6 * scale;
    switch (edge) {
    case Edge::Left: topLeft.setX(-overshoot); break;
    case Edge::Top: topLeft.setY(-overshoot); break;
    case Edge::Right: topLeft.setX(side - size.width() + overshoot); break;
    case Edge::Bottom: topLeft.setY(side - size.height() + overshoot); break;
    case Edge::None: break;
    }
    // Applied to points from the last call to the first: ink corner to the origin, scale, then
    // move to topLeft.
    QTransform transform;
    transform.translate(topLeft.x(), topLeft.y());
    transform.scale(factor, factor);
    transform.translate(-ink.left(), -ink.top());

    QImage grey(side, side, QImage::Format_ARGB32_Premultiplied);
    grey.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels of grey are read.
        QPainter painter(&grey);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawPath(transform.map(path));
    }

    QImage indexed(side, side, QImage::Format_Indexed8);
    QList<QRgb> colours;
    for (unsigned int entry : KanaColourTable()) {
        colours << (0xff000000u | entry);
    }
    indexed.setColorTable(colours);
    // Starting values for an empty box. If no pixel turns out as ink they stay as they are, the
    // extent comes out as -side, and the size check rejects the picture.
    int left = side, right = -1, top = side, bottom = -1;
    for (int y = 0; y < side; ++y) {
        const auto* source = reinterpret_cast<const QRgb*>(grey.constScanLine(y));
        uchar* target = indexed.scanLine(y);
        for (int x = 0; x < side; ++x) {
            const unsigned char index = indexForLevel(qGray(source[x]));
            target[x] = index;
            if (index != 255) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }

    const std::string name = glyph.pictureName.toStdString();
    const int extent = std::max(right - left + 1, bottom - top + 1);
    // At scale 1 the longer side of the ink must span 131 to 180 pixels; an ordinary glyph is
    // drawn at about 150.
    if (extent < qRound(131 * scale) || extent > side) {
        throw std::runtime_error("picture " + name + ": glyph extent " + std::to_string(extent) +
                                 " out of range");
    }
    for (const QPoint corner :
         {QPoint(0, 0), QPoint(side - 1, 0), QPoint(0, side - 1), QPoint(side - 1, side - 1)}) {
        if (indexed.pixelIndex(corner) != 255) {
            throw std::runtime_error("picture " + name + ": a corner is not white");
        }
    }
    const bool touches = left == 0 || top == 0 || right == side - 1 || bottom == side - 1;
    // Throws when exactly one of the two holds: a glyph at an edge without being listed for one,
    // or a listed glyph that stays clear of all four.
    if ((edge != Edge::None) != touches) {
        throw std::runtime_error("picture " + name +
                                 (touches ? ": glyph runs into an edge" : ": glyph misses its edge"));
    }
    return indexed;
}

// Builds the file in one zero-filled array, so the bytes that are not written, such as reserved
// fields and row padding, are 0. A picture of 180 by 180 gives 1078 + 32400 = 33478 bytes.
QByteArray EncodeKanaBitmap(const QImage& indexed)
{
    const auto width = static_cast<unsigned>(indexed.width());
    const auto height = static_cast<unsigned>(indexed.height());
    // BMP rows are padded to a multiple of four bytes: 180 stays 180, while 181 would become 184.
    const unsigned rowSize = (width + 3u) & ~3u;
    const unsigned imageSize = rowSize * height;
    const std::size_t pixelOffset = FileHeaderSize + InfoHeaderSize + ColourTableSize;
    QByteArray bytes(static_cast<qsizetype>(pixelOffset + imageSize), '\0');

    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(bytes, 2, static_cast<unsigned>(bytes.size()));
    put32(bytes, 10, static_cast<unsigned>(pixelOffset));

    const std::size_t info = FileHeaderSize;
    put32(bytes, info + 0, InfoHeaderSize);
    put32(bytes, info + 4, width);
    put32(bytes, info + 8, height); // positive: bottom row first
    put16(bytes, info + 12, 1);     // planes
    put16(bytes, info + 14, 8);     // bits per pixel
    put32(bytes, info + 16, 0);     // no compression
    put32(bytes, info + 20, imageSize);
    // Resolution, colours used and important colours stay 0.

    const std::vector<unsigned int> table = KanaColourTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        // Each entry takes four bytes in the order blue, green, red, and the fourth stays 0.
        const std::size_t at = FileHeaderSize + InfoHeaderSize + i * 4;
        bytes[static_cast<qsizetype>(at)] = static_cast<char>(table[i] & 0xffu);             // blue
        bytes[static_cast<qsizetype>(at + 1)] = static_cast<char>((table[i] >> 8) & 0xffu);  // green
        bytes[static_cast<qsizetype>(at + 2)] = static_cast<char>((table[i] >> 16) & 0xffu); // red
    }
    for (unsigned row = 0; row < height; ++row) {
        const uchar* source = indexed.constScanLine(static_cast<int>(height - 1 - row));
        std::copy(source, source + width,
                  bytes.begin() + static_cast<qsizetype>(pixelOffset + row * rowSize));
    }
    return bytes;
}

// Renumbers the pixels so that the PNG palette carries only the colours in use, at most the seven
// of Shades for a picture from DrawKanaPicture, instead of all 256.
QByteArray EncodeKanaPng(const QImage& indexed)
{
    std::array<bool, 256> used{};
    for (int y = 0; y < indexed.height(); ++y) {
        const uchar* row = indexed.constScanLine(y);
        for (int x = 0; x < indexed.width(); ++x) {
            used[row[x]] = true;
        }
    }
    std::array<uchar, 256> packed{};
    QList<QRgb> colours;
    const std::vector<unsigned int> table = KanaColourTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (used[i]) {
            // The size before the append is the position the colour is about to take. If 0, 164
            // and 255 are used, they become 0, 1 and 2. Unused entries keep 0, which is never
            // looked up because the same pixels were counted above.
            packed[i] = static_cast<uchar>(colours.size());
            colours << (0xff000000u | table[i]);
        }
    }
    QImage compact(indexed.size(), QImage::Format_Indexed8);
    compact.setColorTable(colours);
    for (int y = 0; y < indexed.height(); ++y) {
        const uchar* source = indexed.constScanLine(y);
        uchar* target = compact.scanLine(y);
        for (int x = 0; x < indexed.width(); ++x) {
            target[x] = packed[source[x]];
        }
    }

    QByteArray bytes;
    // The buffer writes straight into bytes and must be open before the writer uses it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(0); // for PNG: zlib level 9
    if (!writer.write(compact)) {
        throw std::runtime_error("cannot encode a kana picture as PNG: " +
                                 writer.errorString().toStdString());
    }
    return bytes;
}

} // namespace artwork
