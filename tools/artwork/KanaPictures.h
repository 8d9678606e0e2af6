#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <vector>

namespace artwork {

class Fonts;

struct KanaGlyph {
    QString pictureName; // "KA", "0KA", ...
    QString character;   // the kana the picture shows
};

// The engine catalogue's 142 kana pictures in its index order, each with the character it shows.
// Throws std::runtime_error when the catalogue and this program's characters or edge-runners
// disagree: a picture without a character, a sound without both its pictures, an unknown name.
std::vector<KanaGlyph> KanaGlyphs();

// The list of picture names the resources are built from (resources/KanaPictures.cmake).
QByteArray KanaNamesForCMake(const std::vector<KanaGlyph>& glyphs);

// The 256-entry colour table every kana picture shares (0xAARRGGBB, alpha 0).
std::vector<unsigned int> KanaColourTable();

// Draws one kana picture as colour-table indices (scale 1 gives the 180 x 180 picture).
// Throws std::runtime_error when the glyph breaks a rule of the set (size, white corners).
QImage DrawKanaPicture(const KanaGlyph& glyph, const Fonts& fonts, double scale);

// A complete .bmp file (file header, information header, colour table, pixels bottom row first).
QByteArray EncodeKanaBitmap(const QImage& indexed);

// A palette PNG at the smallest size zlib gives, for the sets drawn at a higher scale. The
// palette keeps only the entries the picture uses (a handful), in table order, so the file
// carries no 768-byte table of unused colours; the colours stay those of the shared table.
QByteArray EncodeKanaPng(const QImage& indexed);

} // namespace artwork
