// The window artwork as stored: its format, and the colours of its panels and words.
#include "resources/Pictures.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTest>

namespace {

// Tests the stored artwork at three depths: the raw JPEG bytes, the decoded image and sampled
// colours. This function hands a file to readFrame, which reads the frame header without decoding,
// so format can hold the header against the decoder's result and against what
// pictures::LoadArtwork returns. The two colour tests decode through QImage and compare with near,
// whose tolerance absorbs the small shifts JPEG leaves in a colour. Each test takes its rows from
// the matching _data method, and its QFETCH lines must repeat that method's column names and
// types. A path that does not open gives an empty array, which format reports as not embedded.
QByteArray resourceBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Keeps these defaults when no frame header is found. The -1 matters: baseline is 0, so a zero
// default would let a damaged file pass as baseline.
struct FrameInfo {
    int startOfFrame = -1; // the SOFn marker's n
    int precision = 0;
    int components = 0;
    int width = 0;
    int height = 0;
};

// Walks the JPEG markers up to the first frame header.
FrameInfo readFrame(const QByteArray& jpeg)
{
    FrameInfo frame;
    // A JPEG opens with FF D8. The size is tested first, so an empty array is never indexed.
    if (jpeg.size() < 4 || quint8(jpeg[0]) != 0xFF || quint8(jpeg[1]) != 0xD8) {
        return frame;
    }
    // The opening marker has no length field, so the walk starts behind it.
    int at = 2;
    // Each turn needs four bytes: the two of the marker and the two of its length.
    while (at + 4 <= jpeg.size()) {
        if (quint8(jpeg[at]) != 0xFF) {
            return frame;
        }
        const int marker = quint8(jpeg[at + 1]);
        // The length is big-endian and counts its own two bytes but not the marker's. Bytes 00 10
        // give 16, and the step at the loop's end then moves 2 + 16 = 18 bytes to the next marker.
        const int length = quint8(jpeg[at + 2]) << 8 | quint8(jpeg[at + 3]);
        // Frame headers share the range C0 to CF with three other markers: C4 defines Huffman
        // tables, C8 is reserved and CC sets arithmetic coding conditions.
        const bool isFrame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        // The last byte read below is at + 9, hence the 10. A header cut off before that is
        // stepped over like any other segment.
        if (isFrame && at + 10 <= jpeg.size()) {
            frame.startOfFrame = marker - 0xC0;
            frame.precision = quint8(jpeg[at + 4]);
            // Height comes before width in the header. For the setup picture the bytes 01 44 give
            // 256 + 68 = 324.
            frame.height = quint8(jpeg[at + 5]) << 8 | quint8(jpeg[at + 6]);
            frame.width = quint8(jpeg[at + 7]) << 8 | quint8(jpeg[at + 8]);
            frame.components = quint8(jpeg[at + 9]);
            return frame;
        }
        // Even a length of 0 moves on by two bytes, so the loop ends on damaged input too.
        at += 2 + length;
    }
    return frame;
}

// Each channel must be within the tolerance by itself, limits included; alpha is ignored. With 8,
// #FFCC81 accepts red from 247 up and green from 196 to 212.
bool near(const QColor& a, const QColor& b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

class ArtworkTest final : public QObject {
    Q_OBJECT

private slots:
    void format_data();
    void format();
    void panelColours_data();
    void panelColours();
    void wordColours_data();
    void wordColours();
};

void ArtworkTest::format_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::newRow("splash") << QString::fromLatin1(pictures::SplashPicture) << QSize(328, 176);
    QTest::newRow("setup") << QString::fromLatin1(pictures::SetupBackground) << QSize(482, 324);
    QTest::newRow("start") << QString::fromLatin1(pictures::StartPlaque) << QSize(40, 135);
    QTest::newRow("quiz") << QString::fromLatin1(pictures::QuizBackground) << QSize(484, 320);
    QTest::newRow("correct") << QString::fromLatin1(pictures::CorrectVerdict) << QSize(143, 44);
    QTest::newRow("mistake") << QString::fromLatin1(pictures::MistakeVerdict) << QSize(146, 45);
    QTest::newRow("badge H") << QString::fromLatin1(pictures::HiraganaBadge) << QSize(30, 28);
    QTest::newRow("badge K") << QString::fromLatin1(pictures::KatakanaBadge) << QSize(30, 28);
    QTest::newRow("results") << QString::fromLatin1(pictures::ResultsBackground) << QSize(484, 323);
    QTest::newRow("about") << QString::fromLatin1(pictures::AboutPicture) << QSize(206, 226);
    QTest::newRow("chart") << QString::fromLatin1(pictures::KanaChart) << QSize(800, 596);
}

// Baseline JPEG, 8 bits, three components, at the exact size; and it decodes.
void ArtworkTest::format()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    const QByteArray bytes = resourceBytes(path);
    QVERIFY2(!bytes.isEmpty(), qPrintable(path + QLatin1String(" is not embedded")));
    const FrameInfo frame = readFrame(bytes);
    QCOMPARE(frame.startOfFrame, 0); // SOF0: baseline
    QCOMPARE(frame.precision, 8);
    QCOMPARE(frame.components, 3);
    QCOMPARE(QSize(frame.width, frame.height), size);

    QBuffer buffer;
    buffer.setData(bytes);
    // The reader opens the buffer itself. Decoding the same bytes that readFrame walked ties the
    // picture to the header just checked.
    QImageReader reader(&buffer, "jpeg");
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(image.size(), size);

    // The program loads this picture at 1x, opaque.
    const QImage loaded = pictures::LoadArtwork(path.toLatin1().constData(), 1.0);
    QCOMPARE(loaded.format(), QImage::Format_RGB32);
    QVERIFY(loaded == image);
}

void ArtworkTest::panelColours_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QColor>("colour");
    // Turns plain literals into one row. The values must be streamed in the order in which the
    // columns were added above.
    const auto row = [](const char* name, const char* path, QPoint point, const char* colour) {
        QTest::newRow(name) << QString::fromLatin1(path) << point << QColor(QString::fromLatin1(colour));
    };
    // Points count from 0 at the top left and must lie inside the picture, since pixelColor gives
    // an invalid colour outside it: the 482 x 324 setup picture allows x up to 481 and y up to
    // 323.
    row("setup: peach margin", pictures::SetupBackground, QPoint(1, 200), "#FFCC81");
    row("setup: orange frame", pictures::SetupBackground, QPoint(447, 165), "#FF9C00");
    row("setup: frame under the plaque", pictures::SetupBackground, QPoint(452, 120), "#FF9C00");
    row("setup: length panel", pictures::SetupBackground, QPoint(95, 180), "#F5D4A7");
    row("setup: options panel", pictures::SetupBackground, QPoint(300, 160), "#F1C179");
    row("setup: name plate under the name box", pictures::SetupBackground, QPoint(320, 286), "#D3810C");
    row("quiz: peach margin", pictures::QuizBackground, QPoint(1, 200), "#FFCC81");
    row("quiz: orange frame", pictures::QuizBackground, QPoint(469, 170), "#FF9C00");
    row("quiz: kana panel", pictures::QuizBackground, QPoint(60, 125), "#F4D5A6");
    row("quiz: kana panel below the picture", pictures::QuizBackground, QPoint(170, 282), "#F4D5A6");
    row("quiz: answer panel", pictures::QuizBackground, QPoint(300, 200), "#F0C078");
    row("quiz: answer panel under the badge", pictures::QuizBackground, QPoint(440, 150), "#F0C078");
    row("correct: ground", pictures::CorrectVerdict, QPoint(3, 3), "#F1C179");
    row("correct: ground lower right", pictures::CorrectVerdict, QPoint(139, 40), "#F1C179");
    row("mistake: ground", pictures::MistakeVerdict, QPoint(2, 3), "#F1C179");
    row("mistake: ground lower right", pictures::MistakeVerdict, QPoint(142, 41), "#F1C179");
    row("badge H: ground", pictures::HiraganaBadge, QPoint(1, 26), "#F1C179");
    row("badge K: ground", pictures::KatakanaBadge, QPoint(28, 1), "#F1C179");
    row("results: ground between the panels", pictures::ResultsBackground, QPoint(231, 170), "#FECD80");
    row("results: ground below", pictures::ResultsBackground, QPoint(120, 319), "#FECD80");
    row("results: ochre panel", pictures::ResultsBackground, QPoint(200, 132), "#D88C12");
    row("results: ochre panel by the close button", pictures::ResultsBackground, QPoint(205, 285), "#D88C12");
    row("about: ochre panel", pictures::AboutPicture, QPoint(100, 190), "#B26D06");
    row("about: white logo field", pictures::AboutPicture, QPoint(100, 40), "#FFFFFF");
    row("splash: orange border", pictures::SplashPicture, QPoint(1, 120), "#FE9515");
    row("splash: white under the texts", pictures::SplashPicture, QPoint(164, 140), "#FFFFFF");
    row("chart: peach ground", pictures::KanaChart, QPoint(400, 420), "#FFC88D");
    row("chart: column A header", pictures::KanaChart, QPoint(70, 46), "#F57F39");
    row("chart: column I header", pictures::KanaChart, QPoint(220, 46), "#FACD68");
    row("chart: column O header", pictures::KanaChart, QPoint(670, 46), "#F57F39");
    row("chart: first row header", pictures::KanaChart, QPoint(10, 76), "#FACD68");
    row("chart: K row header", pictures::KanaChart, QPoint(10, 106), "#F57F39");
    row("chart: last upper row header", pictures::KanaChart, QPoint(10, 398), "#FACD68");
    row("chart: G row header", pictures::KanaChart, QPoint(10, 442), "#F57F39");
    row("chart: Z row header", pictures::KanaChart, QPoint(10, 472), "#FACD68");
    row("chart: empty yi cell", pictures::KanaChart, QPoint(230, 300), "#E9AE72");
    row("chart: empty cell beside n", pictures::KanaChart, QPoint(700, 395), "#E9AE72");
    row("chart: filled cell", pictures::KanaChart, QPoint(190, 110), "#FFFFFF");
}

void ArtworkTest::panelColours()
{
    QFETCH(QString, path);
    QFETCH(QPoint, point);
    QFETCH(QColor, colour);
    const QImage image(path);
    QVERIFY(!image.isNull());
    const QColor found = image.pixelColor(point);
    QVERIFY2(near(found, colour, 8), qPrintable(QStringLiteral("%1 at (%2, %3), expected %4")
                                                    .arg(found.name())
                                                    .arg(point.x())
                                                    .arg(point.y())
                                                    .arg(colour.name())));
}

void ArtworkTest::wordColours_data()
{
    QTest::addColumn<QString>("path");
    // The rectangle in which the word is expected, as x, y, width and height: (10, 10, 121, 24)
    // covers x from 10 to 130 and y from 10 to 33.
    QTest::addColumn<QRect>("box");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("Correct") << QString::fromLatin1(pictures::CorrectVerdict) << QRect(10, 10, 121, 24)
                             << QColor(0x43, 0xcd, 0x32);
    QTest::newRow("Mistake") << QString::fromLatin1(pictures::MistakeVerdict) << QRect(6, 8, 131, 26)
                             << QColor(0xe2, 0x17, 0x1d);
    QTest::newRow("H") << QString::fromLatin1(pictures::HiraganaBadge) << QRect(5, 4, 20, 20)
                       << QColor(0xf3, 0x3b, 0x05);
    QTest::newRow("K") << QString::fromLatin1(pictures::KatakanaBadge) << QRect(5, 4, 19, 22)
                       << QColor(0x2e, 0xa3, 0x3a);
}

// The printed word shows its colour inside its place and leaves the margins to the ground.
void ArtworkTest::wordColours()
{
    QFETCH(QString, path);
    QFETCH(QRect, box);
    QFETCH(QColor, colour);
    const QImage image(path);
    QVERIFY(!image.isNull());
    bool inside = false;
    // QRect's right and bottom are the last pixels inside it, hence <=. The flag in both
    // conditions ends the scan at the first match.
    for (int y = box.top(); y <= box.bottom() && !inside; ++y) {
        for (int x = box.left(); x <= box.right() && !inside; ++x) {
            // Twice the tolerance of the panels, as thin strokes lose more of their colour in a
            // JPEG than flat areas do.
            inside = near(image.pixelColor(x, y), colour, 16);
        }
    }
    QVERIFY2(inside, "the word's colour does not appear in its place");
    // Three pixels of slack on each side allow for colour blurred around the letters. For
    // "Correct" the box grows to x from 7 to 133 and y from 7 to 36.
    const QRect outside = box.adjusted(-3, -3, 3, 3);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!outside.contains(x, y) && near(image.pixelColor(x, y), colour, 16)) {
                // QFAIL returns from the test, so the message gives the first stray pixel in
                // reading order.
                QFAIL(qPrintable(QStringLiteral("word colour outside its place at (%1, %2)").arg(x).arg(y)));
            }
        }
    }
}

QTEST_GUILESS_MAIN(ArtworkTest)
#include "tst_Artwork.moc"
