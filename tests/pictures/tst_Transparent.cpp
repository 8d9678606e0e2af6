#include "Pictures.h"

#include <QPainter>
#include <QTest>

#include <cstdlib>

namespace {

// The plain rule the fast path must match: every pixel whose colour, alpha aside, is that of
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

// A ground with a different colour at every pixel, in `format`, `ratio` pixels a point.
QImage patterned(QSize size, QImage::Format format, qreal ratio = 1.0)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 37) % 256, (y * 53) % 256, (x * y + 11) % 256));
    }
    image = image.convertToFormat(format);
    image.setDevicePixelRatio(ratio);
    return image;
}

// What a transparent picture box shows over `ground`, drawn the ordinary way: the ground,
// and the transparent picture painted over it.
QImage paintedOver(const QImage& picture, const QImage& ground, QPoint at)
{
    QImage shown = ground.copy(QRect(at, picture.size())).convertToFormat(QImage::Format_RGB32);
    shown.setDevicePixelRatio(1.0);
    QImage top = pictures::TransparentByBottomLeft(picture);
    top.setDevicePixelRatio(1.0);
    QPainter painter(&shown);
    painter.drawImage(0, 0, top);
    return shown;
}

} // namespace

class TransparentTest final : public QObject {
    Q_OBJECT

private slots:
    void samePixelsAsPixelPass_data();
    void samePixelsAsPixelPass();
    void kanaPicturesComeOutPremultiplied_data();
    void kanaPicturesComeOutPremultiplied();
    void nullStaysNull();
    void overGroundAsPaintedOver_data();
    void overGroundAsPaintedOver();
    void overGroundRefused_data();
    void overGroundRefused();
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

void TransparentTest::kanaPicturesComeOutPremultiplied_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::newRow("1x") << pictures::LoadKanaPicture(QStringLiteral("0SHI"));
    QTest::newRow("2x") << pictures::LoadKanaPicture2x(QStringLiteral("0SHI"));
}

void TransparentTest::kanaPicturesComeOutPremultiplied()
{
    // Both sets decode with a colour table, and come out in the format a pixmap keeps, so
    // showing them costs no further conversion.
    QFETCH(QImage, picture);
    QCOMPARE(picture.format(), QImage::Format_Indexed8);
    const QImage result = pictures::TransparentByBottomLeft(picture);
    QCOMPARE(result.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(qAlpha(result.pixel(0, result.height() - 1)), 0);
}

void TransparentTest::nullStaysNull() { QVERIFY(pictures::TransparentByBottomLeft(QImage()).isNull()); }

void TransparentTest::overGroundAsPaintedOver_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QImage>("ground");
    QTest::addColumn<QPoint>("at");
    const QImage plain = patterned(QSize(20, 12), QImage::Format_RGB32);
    QTest::newRow("indexed, key twice in the table") << indexedWithRepeatedKey() << plain << QPoint(3, 2);
    QTest::newRow("indexed, at the far corner") << indexedWithRepeatedKey() << plain << QPoint(15, 8);
    QTest::newRow("RGB32") << trueColour(QImage::Format_RGB32) << plain << QPoint(0, 0);
    QTest::newRow("ARGB32") << trueColour(QImage::Format_ARGB32) << plain << QPoint(7, 1);
    QTest::newRow("RGB888") << trueColour(QImage::Format_RGB888) << plain << QPoint(1, 9);
    QTest::newRow("ground premultiplied")
        << indexedWithRepeatedKey() << patterned(QSize(9, 9), QImage::Format_ARGB32_Premultiplied)
        << QPoint(2, 2);
    QTest::newRow("ground of three bytes a pixel")
        << indexedWithRepeatedKey() << patterned(QSize(9, 9), QImage::Format_RGB888) << QPoint(4, 5);
    const QImage quiz = pictures::LoadArtwork(pictures::QuizBackground, 1.0);
    const QImage quiz2x = pictures::LoadArtwork(pictures::QuizBackground, 2.0);
    for (const char* name : {"KA", "0KA", "0CHI", "N"}) {
        QTest::newRow(qPrintable(QStringLiteral("kana %1 on the quiz background").arg(QLatin1String(name))))
            << pictures::LoadKanaPicture(QString::fromLatin1(name)) << quiz << QPoint(30, 90);
        QTest::newRow(qPrintable(QStringLiteral("kana %1 at 2x").arg(QLatin1String(name))))
            << pictures::LoadKanaPicture2x(QString::fromLatin1(name)) << quiz2x << QPoint(60, 180);
    }
}

void TransparentTest::overGroundAsPaintedOver()
{
    QFETCH(QImage, picture);
    QFETCH(QImage, ground);
    QFETCH(QPoint, at);
    QVERIFY(!picture.isNull() && !ground.isNull());
    const QImage result = pictures::OverGroundByBottomLeft(picture, ground, at);
    QCOMPARE(result.format(), QImage::Format_RGB32);
    QCOMPARE(result.size(), picture.size());
    QCOMPARE(result.devicePixelRatio(), picture.devicePixelRatio());
    const QImage expected = paintedOver(picture, ground, at);
    const QRgb key = picture.pixel(0, picture.height() - 1) | 0xFF000000u;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb got = result.pixel(x, y);
            const QRgb want = expected.pixel(x, y);
            // The key colour and opaque colours exactly; a half-transparent colour blended
            // as the painter blends, but for rounding.
            const bool exact =
                (picture.pixel(x, y) | 0xFF000000u) == key || qAlpha(picture.pixel(x, y)) == 255;
            const int slack = exact ? 0 : 1;
            if (qAlpha(got) != 255 || std::abs(qRed(got) - qRed(want)) > slack ||
                std::abs(qGreen(got) - qGreen(want)) > slack || std::abs(qBlue(got) - qBlue(want)) > slack)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2: %3 instead of %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(got, 8, 16, QLatin1Char('0'))
                                     .arg(want, 8, 16, QLatin1Char('0'))));
        }
    }
}

void TransparentTest::overGroundRefused_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QImage>("ground");
    QTest::addColumn<QPoint>("at");
    const QImage picture = indexedWithRepeatedKey(); // 5 x 4
    const QImage ground = patterned(QSize(10, 8), QImage::Format_RGB32);
    QTest::newRow("no picture") << QImage() << ground << QPoint(0, 0);
    QTest::newRow("no ground") << picture << QImage() << QPoint(0, 0);
    QTest::newRow("sticking out right") << picture << ground << QPoint(6, 0);
    QTest::newRow("sticking out below") << picture << ground << QPoint(0, 5);
    QTest::newRow("above the ground") << picture << ground << QPoint(0, -1);
    QTest::newRow("ground of another resolution")
        << picture << patterned(QSize(10, 8), QImage::Format_RGB32, 2.0) << QPoint(0, 0);
}

void TransparentTest::overGroundRefused()
{
    QFETCH(QImage, picture);
    QFETCH(QImage, ground);
    QFETCH(QPoint, at);
    QVERIFY(pictures::OverGroundByBottomLeft(picture, ground, at).isNull());
}

QTEST_APPLESS_MAIN(TransparentTest)
#include "tst_Transparent.moc"
