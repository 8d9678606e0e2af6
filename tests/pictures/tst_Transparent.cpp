// The see-through background of the pictures, against the rule applied pixel by pixel.
#include "resources/Pictures.h"

#include <QTest>

#include <cstdlib>

namespace {

// The rule, pixel by pixel: every pixel whose colour, alpha aside, is that of
// the bottom-left pixel becomes qRgba(0, 0, 0, 0); every other pixel keeps its ARGB value.
QImage byPixelPass(const QImage& picture)
{
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = image.pixel(0, image.height() - 1) | 0xFF000000u;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) | 0xFF000000u) == key)
                image.setPixel(x, y, 0);
        }
    }
    return image;
}

// An indexed picture whose table holds the key colour twice (once with another alpha byte),
// a near-key colour that must stay and a half-transparent colour that must keep its alpha.
QImage indexedWithRepeatedKey()
{
    QImage image(5, 4, QImage::Format_Indexed8);
    image.setColorTable({qRgb(0xFF, 0xFB, 0xF0), qRgb(0, 0, 0), qRgba(0xFF, 0xFB, 0xF0, 0x80),
                         qRgb(0xFF, 0xFB, 0xF1), qRgba(0x80, 0x40, 0x20, 0x60)});
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, uint((x + 2 * y) % 5));
    }
    image.setPixel(0, image.height() - 1, 0);
    return image;
}

QImage trueColour(QImage::Format format)
{
    QImage image(6, 3, format);
    image.fill(qRgb(0x20, 0x40, 0x60));
    image.setPixelColor(1, 1, QColor(0, 0, 0));
    image.setPixelColor(2, 0, QColor(0x20, 0x40, 0x61));
    image.setPixelColor(5, 2, QColor(0xFF, 0xFF, 0xFF));
    return image;
}

void compareArgb(const QImage& actual, const QImage& expected)
{
    QCOMPARE(actual.size(), expected.size());
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            if (actual.pixel(x, y) != expected.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2: %3 instead of %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(actual.pixel(x, y), 8, 16, QLatin1Char('0'))
                                     .arg(expected.pixel(x, y), 8, 16, QLatin1Char('0'))));
        }
    }
}

} // namespace

class TransparentTest final : public QObject {
    Q_OBJECT

private slots:
    void samePixelsAsPixelPass_data();
    void samePixelsAsPixelPass();
    void nullStaysNull();
};

void TransparentTest::samePixelsAsPixelPass_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::newRow("indexed, key twice in the table") << indexedWithRepeatedKey();
    QTest::newRow("RGB32") << trueColour(QImage::Format_RGB32);
    QTest::newRow("ARGB32") << trueColour(QImage::Format_ARGB32);
    QTest::newRow("RGB888") << trueColour(QImage::Format_RGB888);
    QTest::newRow("one pixel") << QImage(1, 1, QImage::Format_RGB32);
    for (const char* name : {"KA", "0KA", "0CHI", "RI", "N"}) {
        QTest::newRow(qPrintable(QStringLiteral("kana %1").arg(QLatin1String(name))))
            << pictures::LoadKanaPicture(QString::fromLatin1(name));
        QTest::newRow(qPrintable(QStringLiteral("kana %1 at 2x").arg(QLatin1String(name))))
            << pictures::LoadKanaPicture2x(QString::fromLatin1(name));
    }
}

void TransparentTest::samePixelsAsPixelPass()
{
    QFETCH(QImage, picture);
    QVERIFY(!picture.isNull());
    const QImage result = pictures::TransparentByBottomLeft(picture);
    QCOMPARE(result.devicePixelRatio(), picture.devicePixelRatio());
    QVERIFY(result.hasAlphaChannel());
    compareArgb(result.convertToFormat(QImage::Format_ARGB32), byPixelPass(picture));
    // The source picture is left as it was.
    QCOMPARE(qAlpha(picture.pixel(0, picture.height() - 1)) == 0, false);
}

void TransparentTest::nullStaysNull() { QVERIFY(pictures::TransparentByBottomLeft(QImage()).isNull()); }

QTEST_APPLESS_MAIN(TransparentTest)
#include "tst_Transparent.moc"
