// Each speed piece of the program against the plain Qt way of doing the same: the learner
// must not be able to tell which one ran.
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QTest>

#include "resources/Pictures.h"
#include "tests/support/TestMain.h"
#include "ui/FastPaths.h"
#include "ui/Startup.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"
#include "ui/windows/Unit3.h"
#include "ui/windows/Unit5.h"
#include "ui/windows/Unit6.h"
#include "ui/windows/Unit7.h"

class TestFastPaths final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void appIconAsPlain_data();
    void appIconAsPlain();
    void windowsAsPlain();
};

namespace {

// The windows as they stand once the program has started, in the order built, each with
// its window icon at the size a taskbar asks for.
struct StartedLook {
    bool builtWithinStart = false;
    QList<QImage> windows;
    QList<QImage> icons;
};

StartedLook startedLook()
{
    StartedLook look;
    Program program;
    program.Start(*qApp);
    look.builtWithinStart = program.Started();
    if (!QTest::qWaitFor([&program] { return program.Started(); }, 5000))
        return look;
    const WindowSet& set = program.Windows();
    for (QWidget* window : {static_cast<QWidget*>(set.Form7), static_cast<QWidget*>(set.Form1),
                            static_cast<QWidget*>(set.Form2), static_cast<QWidget*>(set.Form3),
                            static_cast<QWidget*>(set.Form5), static_cast<QWidget*>(set.Form6)}) {
        look.windows << window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        look.icons
            << window->windowIcon().pixmap(QSize(48, 48)).toImage().convertToFormat(QImage::Format_ARGB32);
    }
    program.Finish();
    return look;
}

} // namespace

void TestFastPaths::init() { fast::SetEnabled(true); }

void TestFastPaths::cleanup() { fast::SetEnabled(true); }

void TestFastPaths::appIconAsPlain_data()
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
void TestFastPaths::appIconAsPlain()
{
    QFETCH(QSize, size);
    QFETCH(QIcon::Mode, mode);
    const QIcon plain = pictures::AppIcon();
    const QIcon icon = fast::AppIcon();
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

// Started either way, the program has the same windows with the same pixels and icons; only
// when the windows after the splash window are built differs.
void TestFastPaths::windowsAsPlain()
{
    fast::SetEnabled(false);
    const StartedLook plain = startedLook();
    fast::SetEnabled(true);
    const StartedLook fast = startedLook();

    QVERIFY(plain.builtWithinStart);
    QVERIFY(!fast.builtWithinStart);
    QCOMPARE(plain.windows.size(), 6);
    QCOMPARE(fast.windows.size(), plain.windows.size());
    for (qsizetype i = 0; i < plain.windows.size(); ++i) {
        QVERIFY(!plain.windows[i].isNull());
        QVERIFY2(fast.windows[i] == plain.windows[i], qPrintable(QStringLiteral("window %1").arg(i)));
        QVERIFY(!plain.icons[i].isNull());
        QVERIFY2(fast.icons[i] == plain.icons[i], qPrintable(QStringLiteral("icon of window %1").arg(i)));
    }
}

SORAMI_TEST_MAIN(TestFastPaths)
#include "tst_fastpaths.moc"
