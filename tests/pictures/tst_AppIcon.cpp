// The program's icon at every size the desktop asks for.
#include "resources/Pictures.h"

#include <QGuiApplication>
#include <QIcon>
#include <QTest>

// Checks the embedded icon from two sides: each PNG is read straight from the resources and
// scanned pixel by pixel, then the QIcon that pictures::AppIcon returns is asked for the same
// sizes. The list of sides stands in both sizes_data and iconOffersEverySize, so a new size is
// covered only once it is added to both.
class AppIconTest final : public QObject {
    Q_OBJECT

private slots:
    void sizes_data();
    void sizes();
    void iconOffersEverySize();
};

void AppIconTest::sizes_data()
{
    QTest::addColumn<int>("side");
    for (const int side : {32, 48, 64, 128, 256}) {
        QTest::addRow("%d", side) << side;
    }
}

// Each size: exact dimensions, a transparent ground, an opaque white letter and a soft dark
// shadow (partly transparent dark pixels).
void AppIconTest::sizes()
{
    QFETCH(int, side);
    const QImage image =
        QImage(QStringLiteral(":/icons/sorami-%1.png").arg(side)).convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), QSize(side, side));
    QVERIFY(image.hasAlphaChannel());
    for (const QPoint corner :
         {QPoint(0, 0), QPoint(side - 1, 0), QPoint(0, side - 1), QPoint(side - 1, side - 1)}) {
        QCOMPARE(qAlpha(image.pixel(corner)), 0);
    }
    bool white = false;
    bool softShadow = false;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const QRgb p = image.pixel(x, y);
            white = white || (qAlpha(p) == 255 && qRed(p) > 245 && qGreen(p) > 245 && qBlue(p) > 245);
            // ARGB32 keeps colour unmultiplied by alpha, so qGray sees the shadow's own darkness
            // however faint the pixel is.
            softShadow = softShadow || (qAlpha(p) > 20 && qAlpha(p) < 200 && qGray(p) < 60);
        }
    }
    QVERIFY(white);
    QVERIFY(softShadow);
}

void AppIconTest::iconOffersEverySize()
{
    const QIcon icon = pictures::AppIcon();
    QVERIFY(!icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    for (const int side : {32, 48, 64, 128, 256}) {
        // QIcon can shrink a larger picture on request, so the pixmap check alone could pass with
        // 48 absent and 64 scaled down.
        QVERIFY2(sizes.contains(QSize(side, side)), qPrintable(QString::number(side)));
        QCOMPARE(icon.pixmap(QSize(side, side)).size(), QSize(side, side));
    }
}

QTEST_MAIN(AppIconTest)
#include "tst_AppIcon.moc"
