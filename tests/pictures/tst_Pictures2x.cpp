// The double-resolution set that high-density screens show: every picture present, exactly twice
// the size of its 1x picture, showing the same thing, drawn sharp rather than enlarged, and
// stored compactly.
#include "resources/Pictures.h"

#include <QFile>
#include <QSet>
#include <QTest>

#include <cmath>

#include "tests/pictures/KanaNames.h"

namespace {

// Black, white and the seam's greys and near-whites of the 1x pictures' colour table.
const QSet<QRgb> kKanaColours{0x000000, 0xFFFFFF, 0xC0C0C0, 0xC0DCC0, 0x404040,
                              0x606080, 0x808080, 0xFFFBF0, 0xA0A0A4};

constexpr int kSide = 180;
constexpr int kSide2x = 360;
constexpr int kBitmapSize = 33478; // a 1x kana bitmap file

QByteArray resourceBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool isPng(const QByteArray& bytes) { return bytes.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8)); }

// The IHDR chunk follows the signature: width, height, bit depth, colour type.
int pngColourType(const QByteArray& bytes) { return bytes.size() > 25 ? quint8(bytes[25]) : -1; }

// Each 2 x 2 block of `image` averaged into one pixel, per channel.
QImage halved(const QImage& image)
{
    const QImage source = image.convertToFormat(QImage::Format_RGB32);
    QImage half(source.width() / 2, source.height() / 2, QImage::Format_RGB32);
    for (int y = 0; y < half.height(); ++y) {
        const auto* upper = reinterpret_cast<const QRgb*>(source.constScanLine(2 * y));
        const auto* lower = reinterpret_cast<const QRgb*>(source.constScanLine(2 * y + 1));
        auto* target = reinterpret_cast<QRgb*>(half.scanLine(y));
        for (int x = 0; x < half.width(); ++x) {
            const QRgb a = upper[2 * x], b = upper[2 * x + 1], c = lower[2 * x], d = lower[2 * x + 1];
            target[x] = qRgb((qRed(a) + qRed(b) + qRed(c) + qRed(d) + 2) / 4,
                             (qGreen(a) + qGreen(b) + qGreen(c) + qGreen(d) + 2) / 4,
                             (qBlue(a) + qBlue(b) + qBlue(c) + qBlue(d) + 2) / 4);
        }
    }
    return half;
}

struct Difference {
    double mean = 0.0;     // mean absolute difference, 0..255
    double farShare = 0.0; // share of pixels off by more than 48
};

// Compares grey levels: the 1x artwork is JPEG, which keeps them at full resolution.
Difference greyDifference(const QImage& first, const QImage& second)
{
    const QImage a = first.convertToFormat(QImage::Format_RGB32);
    const QImage b = second.convertToFormat(QImage::Format_RGB32);
    double sum = 0.0;
    qint64 far = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int d = qAbs(qGray(p[x]) - qGray(q[x]));
            sum += d;
            far += d > 48 ? 1 : 0;
        }
    }
    const double pixels = double(a.width()) * a.height();
    return {sum / pixels, double(far) / pixels};
}

// Compares colours, channel by channel, as a mean absolute difference 0..255.
double colourDifference(const QImage& first, const QImage& second)
{
    const QImage a = first.convertToFormat(QImage::Format_RGB32);
    const QImage b = second.convertToFormat(QImage::Format_RGB32);
    double sum = 0.0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            sum += qAbs(qRed(p[x]) - qRed(q[x])) + qAbs(qGreen(p[x]) - qGreen(q[x])) +
                   qAbs(qBlue(p[x]) - qBlue(q[x]));
        }
    }
    return sum / (3.0 * a.width() * a.height());
}

// The energy of the steps between neighbouring pixels (sum of squared differences of grey,
// across and down), per logical pixel of the picture at `scale`. A sharp drawing at twice the
// resolution has the same steps along edges twice as long: about twice the energy of the 1x
// picture. An enlargement of the 1x picture spreads each step over two pixels, which halves it.
double edgeEnergy(const QImage& image, int scale)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    double energy = 0.0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        const uchar* below = y + 1 < grey.height() ? grey.constScanLine(y + 1) : nullptr;
        for (int x = 0; x < grey.width(); ++x) {
            if (x + 1 < grey.width()) {
                const double d = double(row[x + 1]) - row[x];
                energy += d * d;
            }
            if (below) {
                const double d = double(below[x]) - row[x];
                energy += d * d;
            }
        }
    }
    return energy / (double(grey.width()) * grey.height() / (scale * scale));
}

// The step energy of `image` split by where the step lies: inside an aligned 2 x 2 block or
// between two blocks. A drawing at the finer grid has steps everywhere; the 1x picture with each
// pixel doubled has none inside the blocks.
struct BlockSteps {
    double inside = 0.0;
    double between = 0.0;
};

BlockSteps blockSteps(const QImage& image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    BlockSteps steps;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        const uchar* below = y + 1 < grey.height() ? grey.constScanLine(y + 1) : nullptr;
        for (int x = 0; x < grey.width(); ++x) {
            if (x + 1 < grey.width()) {
                const double d = double(row[x + 1]) - row[x];
                (x % 2 == 0 ? steps.inside : steps.between) += d * d;
            }
            if (below) {
                const double d = double(below[x]) - row[x];
                (y % 2 == 0 ? steps.inside : steps.between) += d * d;
            }
        }
    }
    return steps;
}

struct ArtworkPiece {
    const char* name;
    const char* path;
    QSize size;
};

const ArtworkPiece kArtwork[] = {
    {"splash", pictures::SplashPicture, {328, 176}},      {"setup", pictures::SetupBackground, {482, 324}},
    {"start", pictures::StartPlaque, {40, 135}},          {"quiz", pictures::QuizBackground, {484, 320}},
    {"correct", pictures::CorrectVerdict, {143, 44}},     {"mistake", pictures::MistakeVerdict, {146, 45}},
    {"badge H", pictures::HiraganaBadge, {30, 28}},       {"badge K", pictures::KatakanaBadge, {30, 28}},
    {"results", pictures::ResultsBackground, {484, 323}}, {"about", pictures::AboutPicture, {206, 226}},
    {"chart", pictures::KanaChart, {800, 596}},
};

} // namespace

class Pictures2xTest final : public QObject {
    Q_OBJECT

private slots:
    void embedded2xPicturesAreTheCatalogues();
    void kana_data();
    void kana();
    void kanaUnknownNamesGiveNull_data();
    void kanaUnknownNamesGiveNull();
    void kanaForRatio_data();
    void kanaForRatio();
    void artwork_data();
    void artwork();
    void artworkForRatio_data();
    void artworkForRatio();
    void artworkWithout2xFallsBack();
    void artworkPath_data();
    void artworkPath();
};

void Pictures2xTest::kana_data()
{
    QTest::addColumn<QString>("name");
    for (const QString& name : kananames::All()) {
        QTest::newRow(qPrintable(name)) << name;
    }
}

void Pictures2xTest::kana()
{
    QFETCH(QString, name);

    // Stored as a palette PNG, smaller than the 1x bitmap it doubles.
    const QByteArray raw = resourceBytes(QStringLiteral(":/kana2x/%1.png").arg(name));
    QVERIFY2(isPng(raw), "not embedded as PNG");
    QCOMPARE(pngColourType(raw), 3);
    QVERIFY2(raw.size() < kBitmapSize / 4, qPrintable(QStringLiteral("%1 bytes").arg(raw.size())));

    const QImage picture = pictures::LoadKanaPicture2x(name);
    QCOMPARE(picture.size(), QSize(kSide2x, kSide2x));
    QCOMPARE(picture.devicePixelRatio(), 2.0);
    QCOMPARE(picture.deviceIndependentSize(), QSizeF(kSide, kSide));

    // One uniform white ground, the colour of the bottom-left pixel, and a black glyph with a
    // seam in the 1x pictures' greys.
    for (const QPoint corner : {QPoint(0, 0), QPoint(359, 0), QPoint(0, 359), QPoint(359, 359)}) {
        QCOMPARE(picture.pixelColor(corner), QColor(Qt::white));
    }
    int left = kSide2x, right = -1, top = kSide2x, bottom = -1, black = 0, seam = 0;
    for (int y = 0; y < kSide2x; ++y) {
        for (int x = 0; x < kSide2x; ++x) {
            const QRgb colour = picture.pixel(x, y) & 0xFFFFFF;
            if (!kKanaColours.contains(colour)) {
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is #%3").arg(x).arg(y).arg(colour, 6, 16)));
            }
            if (colour == 0xFFFFFF) {
                continue;
            }
            colour == 0 ? ++black : ++seam;
            left = qMin(left, x);
            right = qMax(right, x);
            top = qMin(top, y);
            bottom = qMax(bottom, y);
        }
    }
    const int extent = qMax(right - left + 1, bottom - top + 1);
    QVERIFY2(extent >= 2 * 131 && extent <= kSide2x, qPrintable(QStringLiteral("extent %1").arg(extent)));
    QCOMPARE(kananames::EdgesReached(left, top, right, bottom, kSide2x), kananames::EdgeDrawnTo(name));

    // The same glyph as the 1x picture: halved, it matches it but for the anti-aliasing.
    const QImage picture1x = pictures::LoadKanaPicture(name);
    const Difference difference = greyDifference(halved(picture), picture1x);
    QVERIFY2(difference.mean < 4.0 && difference.farShare < 0.01,
             qPrintable(QStringLiteral("mean %1, far %2").arg(difference.mean).arg(difference.farShare)));

    // Drawn at the finer grid, not enlarged: the seam stays one pixel wide along an outline twice
    // as long, so it grows about twice, where an enlargement's grows four times.
    int seam1x = 0;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const QRgb colour = picture1x.pixel(x, y) & 0xFFFFFF;
            seam1x += colour != 0 && colour != 0xFFFFFF ? 1 : 0;
        }
    }
    QVERIFY(black > seam);
    QVERIFY2(seam < 3 * seam1x, qPrintable(QStringLiteral("seam %1 at 2x, %2 at 1x").arg(seam).arg(seam1x)));
}

void Pictures2xTest::kanaUnknownNamesGiveNull_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << QString();
    QTest::newRow("lower case") << QStringLiteral("ka");
    QTest::newRow("no such sound") << QStringLiteral("0XA");
    QTest::newRow("with extension") << QStringLiteral("KA.png");
    QTest::newRow("path") << QStringLiteral("../kana/KA");
    QTest::newRow("too long") << QStringLiteral("0CHIX");
}

void Pictures2xTest::kanaUnknownNamesGiveNull()
{
    QFETCH(QString, name);
    QVERIFY(pictures::LoadKanaPicture2x(name).isNull());
    QVERIFY(pictures::LoadKanaPictureFor(name, 2.0).isNull());
    QVERIFY(pictures::LoadKanaPictureFor(name, 1.0).isNull());
}

void Pictures2xTest::kanaForRatio_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("side");
    QTest::newRow("1") << qreal(1.0) << kSide;
    QTest::newRow("below 1") << qreal(0.75) << kSide;
    QTest::newRow("1.25") << qreal(1.25) << kSide2x;
    QTest::newRow("2") << qreal(2.0) << kSide2x;
    QTest::newRow("3") << qreal(3.0) << kSide2x;
}

// Every ratio gets a picture covering the same 180 x 180 logical pixels; above 1 the finer one.
void Pictures2xTest::kanaForRatio()
{
    QFETCH(qreal, ratio);
    QFETCH(int, side);
    const QImage picture = pictures::LoadKanaPictureFor(QStringLiteral("0KA"), ratio);
    QCOMPARE(picture.size(), QSize(side, side));
    QCOMPARE(picture.deviceIndependentSize(), QSizeF(kSide, kSide));
    const QImage expected = side == kSide ? pictures::LoadKanaPicture(QStringLiteral("0KA"))
                                          : pictures::LoadKanaPicture2x(QStringLiteral("0KA"));
    QVERIFY(picture == expected);
}

void Pictures2xTest::artwork_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    for (const ArtworkPiece& piece : kArtwork) {
        QTest::newRow(piece.name) << QString::fromLatin1(piece.path) << piece.size;
    }
}

void Pictures2xTest::artwork()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    const QByteArray latin = path.toLatin1();

    const QByteArray raw = resourceBytes(pictures::Artwork2xPath(latin.constData()));
    QVERIFY2(isPng(raw), "not embedded as PNG");
    QCOMPARE(pngColourType(raw), 2); // colour without alpha: the pictures are opaque

    const QImage picture = pictures::LoadArtwork(latin.constData(), 2.0);
    QCOMPARE(picture.size(), size * 2);
    QCOMPARE(picture.devicePixelRatio(), 2.0);
    QCOMPARE(picture.deviceIndependentSize(), QSizeF(size));

    // Halved it is the 1x picture, but for the 1x picture's JPEG noise and its softer edges;
    // colours are compared a step coarser, where JPEG keeps them.
    const QImage picture1x(path);
    QCOMPARE(picture1x.size(), size);
    const Difference difference = greyDifference(halved(picture), picture1x);
    QVERIFY2(
        difference.mean < 4.0 && difference.farShare < 0.01,
        qPrintable(QStringLiteral("grey: mean %1, far %2").arg(difference.mean).arg(difference.farShare)));
    const QSize even(size.width() & ~1, size.height() & ~1);
    const double colours = colourDifference(halved(halved(picture).copy(QRect(QPoint(), even))),
                                            halved(picture1x.copy(QRect(QPoint(), even))));
    QVERIFY2(colours < 8.0, qPrintable(QStringLiteral("colours: mean %1").arg(colours)));

    // Sharp: its outlines and printed words carry the steps of a drawing at the finer grid.
    const double energy = edgeEnergy(picture, 2);
    const double energy1x = edgeEnergy(picture1x, 1);
    QVERIFY2(energy > 1.4 * energy1x,
             qPrintable(QStringLiteral("edge energy %1 at 2x, %2 at 1x").arg(energy).arg(energy1x)));
    const BlockSteps steps = blockSteps(picture);
    QVERIFY2(steps.inside > 0.5 * steps.between,
             qPrintable(
                 QStringLiteral("steps inside blocks %1, between %2").arg(steps.inside).arg(steps.between)));
}

void Pictures2xTest::artworkForRatio_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<bool>("fine");
    QTest::newRow("1") << qreal(1.0) << false;
    QTest::newRow("below 1") << qreal(0.5) << false;
    QTest::newRow("1.5") << qreal(1.5) << true;
    QTest::newRow("2") << qreal(2.0) << true;
    QTest::newRow("4") << qreal(4.0) << true;
}

void Pictures2xTest::artworkForRatio()
{
    QFETCH(qreal, ratio);
    QFETCH(bool, fine);
    const QImage picture = pictures::LoadArtwork(pictures::QuizBackground, ratio);
    QCOMPARE(picture.deviceIndependentSize(), QSizeF(484, 320));
    QCOMPARE(picture.devicePixelRatio(), fine ? 2.0 : 1.0);
    if (!fine) {
        QVERIFY(picture == QImage(QString::fromLatin1(pictures::QuizBackground)));
    }
}

// A picture with no double-resolution drawing still shows, at its own size.
void Pictures2xTest::artworkWithout2xFallsBack()
{
    const QImage icon = pictures::LoadArtwork(":/icons/sorami-32.png", 2.0);
    QCOMPARE(icon.size(), QSize(32, 32));
    QCOMPARE(icon.devicePixelRatio(), 1.0);
    QVERIFY(pictures::LoadArtwork(":/artwork/nothing.jpg", 2.0).isNull());
}

void Pictures2xTest::artworkPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("path2x");
    QTest::newRow("jpeg") << QStringLiteral(":/artwork/quiz.jpg") << QStringLiteral(":/artwork/quiz@2x.png");
    QTest::newRow("with an underscore")
        << QStringLiteral(":/artwork/badge_h.jpg") << QStringLiteral(":/artwork/badge_h@2x.png");
    QTest::newRow("no extension") << QStringLiteral(":/artwork/quiz")
                                  << QStringLiteral(":/artwork/quiz@2x.png");
    QTest::newRow("dot in a folder") << QStringLiteral(":/art.work/quiz")
                                     << QStringLiteral(":/art.work/quiz@2x.png");
}

void Pictures2xTest::artworkPath()
{
    QFETCH(QString, path);
    QFETCH(QString, path2x);
    QCOMPARE(pictures::Artwork2xPath(path.toLatin1().constData()), path2x);
}

// The pictures embedded in the program are exactly the catalogue's: none missing, none extra.
void Pictures2xTest::embedded2xPicturesAreTheCatalogues()
{
    QCOMPARE(kananames::Embedded(QStringLiteral(":/kana2x"), QStringLiteral("png")), kananames::Sorted());
}

QTEST_APPLESS_MAIN(Pictures2xTest)
#include "tst_Pictures2x.moc"
