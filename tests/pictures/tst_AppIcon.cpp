#include "Pictures.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QTest>

class AppIconTest final : public QObject {
    Q_OBJECT

private slots:
    void sizes_data();
    void sizes();
    void iconOffersEverySize();
    void sameAsAPlainIcon_data();
    void sameAsAPlainIcon();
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
        QVERIFY2(sizes.contains(QSize(side, side)), qPrintable(QString::number(side)));
        QCOMPARE(icon.pixmap(QSize(side, side)).size(), QSize(side, side));
    }
}

void AppIconTest::sameAsAPlainIcon_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QIcon::Mode>("mode");
    for (const QSize size : {QSize(16, 16), QSize(32, 32), QSize(40, 40), QSize(48, 64), QSize(64, 16),
                             QSize(100, 100), QSize(256, 256), QSize(300, 300)}) {
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
            QTest::addRow("%dx%d mode %d", size.width(), size.height(), int(mode)) << size << mode;
        }
    }
}

// The icon reads its sizes only when asked, yet gives what a QIcon holding all five files
// gives: the same file chosen, the same scaling, the same look in every mode.
void AppIconTest::sameAsAPlainIcon()
{
    QFETCH(QSize, size);
    QFETCH(QIcon::Mode, mode);
    QIcon plain;
    for (const int side : {32, 48, 64, 128, 256}) {
        plain.addFile(QStringLiteral(":/icons/sorami-%1.png").arg(side), QSize(side, side));
    }
    const QIcon icon = pictures::AppIcon();
    QCOMPARE(icon.actualSize(size, mode), plain.actualSize(size, mode));
    QCOMPARE(icon.availableSizes(mode), plain.availableSizes(mode));
    const QImage expected = plain.pixmap(size, mode).toImage();
    const QImage actual = icon.pixmap(size, mode).toImage();
    QCOMPARE(actual.size(), expected.size());
    QCOMPARE(actual.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));

    // Drawn into a rectangle, as a window decoration or a menu draws it.
    QImage drawnPlain(size, QImage::Format_ARGB32);
    drawnPlain.fill(Qt::transparent);
    QImage drawn = drawnPlain;
    {
        QPainter painter(&drawnPlain);
        plain.paint(&painter, QRect(QPoint(0, 0), size), Qt::AlignCenter, mode);
    }
    {
        QPainter painter(&drawn);
        icon.paint(&painter, QRect(QPoint(0, 0), size), Qt::AlignCenter, mode);
    }
    QCOMPARE(drawn, drawnPlain);
}

QTEST_MAIN(AppIconTest)
#include "tst_AppIcon.moc"
