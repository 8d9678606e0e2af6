// The kana pictures: one for every catalogue name, their colour table, and all distinct.
#include "resources/Pictures.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSet>
#include <QTest>

#include <array>

#include "tests/pictures/KanaNames.h"

namespace {

// Black, white and the greys, near-whites and grey-green the anti-aliased seam may use.
const QSet<int> kAllowedIndices{0, 255, 7, 8, 82, 155, 164, 246, 247};

// Checks the embedded 1x bitmaps both as raw bytes and as the images that
// pictures::LoadKanaPicture decodes. rawPicture fetches a file, read16 and read32 take its header
// apart and indexAt finds its pixels; everyName then compares each decoded pixel with
// expectedColour of the stored index, which ties file, palette and loader together. everyName only
// asks that a colour table equal KA's, while colourTable checks KA's against the definition, so
// neither test is enough alone. The byte helpers do not check bounds, so the tests compare the
// file size before using them.
constexpr int kSide = 180;
// File header, info header and 256 table entries of 4 bytes put the first pixel at byte 1078. With
// 180 x 180 pixels of one byte, the file has 1078 + 32400 = 33478 bytes.
constexpr int kPixelOffset = 14 + 40 + 1024;

// Little-endian, as BMP stores its numbers: C6 82 00 00 reads as 33478. The cast to quint8 keeps a
// byte of 0x80 or more from being sign-extended, and the one to quint32 keeps the shift by 24 out
// of the sign bit.
quint32 read32(const QByteArray& bytes, int at)
{
    return quint32(quint8(bytes[at])) | quint32(quint8(bytes[at + 1])) << 8 |
           quint32(quint8(bytes[at + 2])) << 16 | quint32(quint8(bytes[at + 3])) << 24;
}

quint16 read16(const QByteArray& bytes, int at)
{
    return quint16(quint8(bytes[at]) | quint8(bytes[at + 1]) << 8);
}

// The expected colour table, written from the palette's definition: red, green, blue.
QRgb expectedColour(int i)
{
    static const std::array<QRgb, 10> low{0x000000, 0x800000, 0x008000, 0x808000, 0x000080,
                                          0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0};
    static const std::array<QRgb, 10> high{0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00,
                                           0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    if (i < 10) {
        return low[std::size_t(i)];
    }
    if (i >= 246) {
        return high[std::size_t(i - 246)];
    }
    // Splits the index into base-8 digits: the lowest gives red and the next green, in steps of
    // 32, and the rest gives blue in steps of 64. Entry 82 has the digits 2, 2 and 1, so each
    // channel is 64, or #404040. The mask drops the opaque alpha that qRgb adds, to match the
    // table literals.
    return qRgb((i % 8) * 32, ((i / 8) % 8) * 32, (i / 64) * 64) & 0xFFFFFF;
}

// An absent file gives an empty array, which fails the callers' size checks.
QByteArray rawPicture(const QString& name)
{
    QFile file(QStringLiteral(":/kana/%1.bmp").arg(name));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

// Index of the pixel at (x, y), counted from the top row as the picture is seen.
int indexAt(const QByteArray& raw, int x, int y)
{
    // Rows are stored bottom up, so the top row starts at 1078 + 179 * 180 = 33298. BMP pads rows
    // to a multiple of 4 bytes; 180 is one already, so there is no padding to count.
    return quint8(raw[kPixelOffset + (kSide - 1 - y) * kSide + x]);
}

} // namespace

class KanaPicturesTest final : public QObject {
    Q_OBJECT

private slots:
    void embeddedPicturesAreTheCatalogues();
    void everyName_data();
    void everyName();
    void colourTable();
    void unknownNamesGiveNull_data();
    void unknownNamesGiveNull();
    void identities_data();
    void identities();
    void allPicturesDiffer();
    void decodedAnewAtEveryCall();
};

void KanaPicturesTest::everyName_data()
{
    QTest::addColumn<QString>("name");
    for (const QString& name : kananames::All()) {
        QTest::newRow(qPrintable(name)) << name;
    }
}

// One picture: resource bytes, header fields, pixel indices, corners, extent, edges, decoding.
void KanaPicturesTest::everyName()
{
    QFETCH(QString, name);
    const QByteArray raw = rawPicture(name);
    // Must come first: the reads below index without checks, and a failed QCOMPARE leaves the
    // function.
    QCOMPARE(raw.size(), 33478);

    QCOMPARE(raw.left(2), QByteArray("BM"));
    QCOMPARE(read32(raw, 2), 33478u);
    QCOMPARE(read32(raw, 10), quint32(kPixelOffset));
    const int info = 14;
    QCOMPARE(read32(raw, info + 0), 40u);
    QCOMPARE(qint32(read32(raw, info + 4)), 180);
    QCOMPARE(qint32(read32(raw, info + 8)), 180); // positive: bottom row first
    QCOMPARE(read16(raw, info + 12), quint16(1));
    QCOMPARE(read16(raw, info + 14), quint16(8));
    QCOMPARE(read32(raw, info + 16), 0u);     // no compression
    QCOMPARE(read32(raw, info + 20), 32400u); // image size
    QCOMPARE(read32(raw, info + 24), 0u);
    QCOMPARE(read32(raw, info + 28), 0u);
    QCOMPARE(read32(raw, info + 32), 0u); // all 256 colours
    QCOMPARE(read32(raw, info + 36), 0u);
    // The colour table is the shared one (checked entry by entry in colourTable).
    static const QByteArray table = rawPicture(QStringLiteral("KA")).mid(54, 1024);
    QCOMPARE(raw.mid(54, 1024), table);

    // The bounds start inverted, so the first inked pixel sets all four. A blank picture leaves
    // them so, but the check on black stops it before they are used.
    int left = kSide, right = -1, top = kSide, bottom = -1, black = 0, seam = 0;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const int index = indexAt(raw, x, y);
            if (!kAllowedIndices.contains(index)) {
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) uses entry %3").arg(x).arg(y).arg(index)));
            }
            if (index == 255) {
                continue;
            }
            index == 0 ? ++black : ++seam;
            left = qMin(left, x);
            right = qMax(right, x);
            top = qMin(top, y);
            bottom = qMax(bottom, y);
        }
    }
    // A glyph of solid black with a thin seam, not a grey smudge.
    QVERIFY(black > 0);
    QVERIFY2(seam < black, "the anti-aliasing seam outweighs the glyph");
    for (const QPoint corner : {QPoint(0, 0), QPoint(179, 0), QPoint(0, 179), QPoint(179, 179)}) {
        QCOMPARE(indexAt(raw, corner.x(), corner.y()), 255);
    }
    // Both ends are inked pixels, hence the + 1: ink from 20 to 159 is 140 wide.
    const int extent = qMax(right - left + 1, bottom - top + 1);
    QVERIFY2(extent >= 131 && extent <= 180, qPrintable(QStringLiteral("extent %1").arg(extent)));
    // Fails both for a glyph that touches an edge unasked and for one that stops short of its
    // edge. Touching two gives a text such as "left top", which EdgeDrawnTo never returns.
    QCOMPARE(kananames::EdgesReached(left, top, right, bottom, kSide), kananames::EdgeDrawnTo(name));

    // The lookup decodes exactly these pixels, the right way up.
    const QImage picture = pictures::LoadKanaPicture(name);
    QCOMPARE(picture.size(), QSize(180, 180));
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            if ((picture.pixel(x, y) & 0xFFFFFF) != expectedColour(indexAt(raw, x, y))) {
                QFAIL(qPrintable(
                    QStringLiteral("decoded pixel (%1, %2) differs from the stored one").arg(x).arg(y)));
            }
        }
    }
    QCOMPARE(picture.pixelColor(0, 179), QColor(Qt::white)); // the transparent colour
}

void KanaPicturesTest::colourTable()
{
    const QByteArray raw = rawPicture(QStringLiteral("KA"));
    QCOMPARE(raw.size(), 33478);
    for (int i = 0; i < 256; ++i) {
        const int at = 54 + i * 4;
        // A table entry is stored as blue, green, red and a reserved byte, so red is at + 2.
        const QRgb stored = qRgb(quint8(raw[at + 2]), quint8(raw[at + 1]), quint8(raw[at])) & 0xFFFFFF;
        QCOMPARE(stored, expectedColour(i));
        QCOMPARE(int(raw[at + 3]), 0);
    }
    // Spot checks against the named static colours.
    QCOMPARE(expectedColour(7), QRgb(0xC0C0C0));
    QCOMPARE(expectedColour(246), QRgb(0xFFFBF0));
    QCOMPARE(expectedColour(247), QRgb(0xA0A0A4));
    QCOMPARE(expectedColour(82), QRgb(0x404040));
    // 155 has the digits 3, 3 and 2, giving 96, 96 and 128.
    QCOMPARE(expectedColour(155), QRgb(0x606080));
}

void KanaPicturesTest::unknownNamesGiveNull_data()
{
    QTest::addColumn<QString>("name");
    // Most rows are near misses of a real name, so a lookup that ignored case, trimmed spaces or
    // dropped an extension would be caught.
    QTest::newRow("empty") << QString();
    QTest::newRow("lower case") << QStringLiteral("ka");
    QTest::newRow("no such sound") << QStringLiteral("0XA");
    QTest::newRow("with extension") << QStringLiteral("KA.bmp");
    QTest::newRow("path") << QStringLiteral("../artwork/splash");
    QTest::newRow("leading space") << QStringLiteral(" KA");
    QTest::newRow("too long") << QStringLiteral("0CHIX");
    QTest::newRow("two zeros") << QStringLiteral("00KA");
}

void KanaPicturesTest::unknownNamesGiveNull()
{
    QFETCH(QString, name);
    QVERIFY(pictures::LoadKanaPicture(name).isNull());
}

void KanaPicturesTest::identities_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    // A leading 0 marks the katakana name. The pairs sound or look alike, so a picture stored
    // under the wrong name would be easy to overlook.
    QTest::newRow("ya: katakana / hiragana") << QStringLiteral("0YA") << QStringLiteral("YA");
    QTest::newRow("ji: katakana / hiragana") << QStringLiteral("0JI") << QStringLiteral("JI");
    QTest::newRow("ji / di") << QStringLiteral("JI") << QStringLiteral("DI");
    QTest::newRow("zu / du") << QStringLiteral("ZU") << QStringLiteral("DU");
    QTest::newRow("o / wo") << QStringLiteral("O") << QStringLiteral("WO");
    QTest::newRow("ka / ga") << QStringLiteral("KA") << QStringLiteral("GA");
    QTest::newRow("ba / pa") << QStringLiteral("0BA") << QStringLiteral("0PA");
    QTest::newRow("shi / tsu") << QStringLiteral("0SHI") << QStringLiteral("0TSU");
    QTest::newRow("so / n") << QStringLiteral("0SO") << QStringLiteral("0N");
}

void KanaPicturesTest::identities()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    const QImage a = pictures::LoadKanaPicture(first);
    const QImage b = pictures::LoadKanaPicture(second);
    // A null image differs from a real one, so without these two checks a missing picture would
    // pass as distinct.
    QVERIFY(!a.isNull());
    QVERIFY(!b.isNull());
    QVERIFY(a != b);
}

void KanaPicturesTest::allPicturesDiffer()
{
    // Maps the digest of the pixel bytes to the first name that had it, so a failure can name
    // both. Headers are left out, which makes this a comparison of drawings alone.
    QHash<QByteArray, QString> seen;
    for (const QString& name : kananames::All()) {
        const QByteArray digest =
            QCryptographicHash::hash(rawPicture(name).mid(kPixelOffset), QCryptographicHash::Sha256);
        QVERIFY2(!seen.contains(digest), qPrintable(name + QLatin1String(" repeats ") + seen.value(digest)));
        seen.insert(digest, name);
    }
}

void KanaPicturesTest::decodedAnewAtEveryCall()
{
    QImage first = pictures::LoadKanaPicture(QStringLiteral("0KA"));
    QVERIFY(!first.isNull());
    // Overwrites the first result, so that pixels shared with the next call would show there as a
    // lost white corner.
    first.fill(0);
    const QImage second = pictures::LoadKanaPicture(QStringLiteral("0KA"));
    QCOMPARE(second.pixelColor(0, 0), QColor(Qt::white));
    QVERIFY(second != first);
}

// The pictures embedded in the program are exactly the catalogue's: none missing, none extra.
void KanaPicturesTest::embeddedPicturesAreTheCatalogues()
{
    // Both lists are sorted, because the catalogue's index order need not be the folder's.
    QCOMPARE(kananames::Embedded(QStringLiteral(":/kana"), QStringLiteral("bmp")), kananames::Sorted());
}

// The tests use only files and QImage, so they run without an application object.
QTEST_APPLESS_MAIN(KanaPicturesTest)
#include "tst_KanaPictures.moc"
