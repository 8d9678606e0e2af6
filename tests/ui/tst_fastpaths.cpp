// Each speed piece of the program against the plain Qt way of doing the same: the learner
// must not be able to tell which one ran.
#include <QApplication>
#include <QBackingStore>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>

#include <iterator>
#include <map>
#include <utility>

#include "resources/Pictures.h"
#include "tests/support/TestMain.h"
#include "ui/FastPaths.h"
#include "ui/Startup.h"
#include "ui/common/HomePages.h"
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
    void firstAppIconAsItsFile_data();
    void firstAppIconAsItsFile();
    void windowsAsPlain();
    void splashTextsInFirstFrame();
    void artworkAtFirstShowing_data();
    void artworkAtFirstShowing();
    void artworkLetGoWhileHidden_data();
    void artworkLetGoWhileHidden();
};

namespace {

// The windows as they stand once the program has started, in the order built, each with
// its window icon: the sizes it offers and its picture at each of them.
struct StartedLook {
    bool builtWithinStart = false;
    QList<QImage> windows;
    QList<QList<QSize>> iconSizes;
    QList<QList<QImage>> icons;
};

QList<QImage> iconPictures(const QIcon& icon)
{
    QList<QImage> pictures;
    for (const int side : pictures::AppIconSides)
        pictures << icon.pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32);
    return pictures;
}

// What an icon gives for `size` in `mode`: the size it would choose, and its pixmap as such and
// drawn into a rectangle, as a window decoration or a menu draws it.
void compareIcons(const QIcon& icon, const QIcon& expected, QSize size, QIcon::Mode mode)
{
    QCOMPARE(icon.actualSize(size, mode), expected.actualSize(size, mode));
    QCOMPARE(icon.availableSizes(mode), expected.availableSizes(mode));
    const QImage wanted = expected.pixmap(size, mode).toImage();
    const QImage actual = icon.pixmap(size, mode).toImage();
    QCOMPARE(actual.size(), wanted.size());
    QCOMPARE(actual.convertToFormat(QImage::Format_ARGB32), wanted.convertToFormat(QImage::Format_ARGB32));

    QImage drawnExpected(size, QImage::Format_ARGB32);
    drawnExpected.fill(Qt::transparent);
    QImage drawn = drawnExpected;
    {
        QPainter painter(&drawnExpected);
        expected.paint(&painter, QRect(QPoint(0, 0), size), Qt::AlignCenter, mode);
    }
    {
        QPainter painter(&drawn);
        icon.paint(&painter, QRect(QPoint(0, 0), size), Qt::AlignCenter, mode);
    }
    QCOMPARE(drawn, drawnExpected);
}

// Notes whether a picture box holds its picture when it is first painted.
class FirstPaintProbe final : public QObject {
public:
    explicit FirstPaintProbe(QLabel* box) : QObject(box) { box->installEventFilter(this); }

    bool painted = false;
    QImage picture;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            picture = static_cast<QLabel*>(watched)->pixmap().toImage();
        }
        return QObject::eventFilter(watched, event);
    }
};

// Notes the text of each label of the splash window as it is first painted.
class FirstLabelPaints final : public QObject {
public:
    std::map<QString, QString> texts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->parent() != nullptr &&
            watched->parent()->objectName() == QLatin1String("Form7")) {
            if (auto* label = qobject_cast<QLabel*>(watched); label && !texts.count(label->objectName()))
                texts[label->objectName()] = label->text();
        }
        return QObject::eventFilter(watched, event);
    }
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
        look.iconSizes << window->windowIcon().availableSizes();
        look.icons << iconPictures(window->windowIcon());
    }
    program.Finish();
    return look;
}

} // namespace

void TestFastPaths::init() { fast::SetEnabled(true); }

void TestFastPaths::cleanup() { fast::SetEnabled(true); }

void TestFastPaths::firstAppIconAsItsFile_data()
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

// The icon the splash window is created with gives the window system the one file of the size a
// taskbar shows, as a QIcon holding that file alone would, whatever size is asked for.
void TestFastPaths::firstAppIconAsItsFile()
{
    QFETCH(QSize, size);
    QFETCH(QIcon::Mode, mode);
    QIcon oneFile;
    oneFile.addFile(pictures::AppIconPath(48), QSize(48, 48));
    compareIcons(fast::FirstAppIcon(), oneFile, size, mode);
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
        QCOMPARE(plain.iconSizes[i].size(), qsizetype(std::size(pictures::AppIconSides)));
        QVERIFY2(fast.iconSizes[i] == plain.iconSizes[i],
                 qPrintable(QStringLiteral("icon sizes of window %1").arg(i)));
        for (qsizetype side = 0; side < plain.icons[i].size(); ++side) {
            QVERIFY(!plain.icons[i][side].isNull());
            QVERIFY2(
                fast.icons[i][side] == plain.icons[i][side],
                qPrintable(
                    QStringLiteral("icon of window %1, size %2").arg(i).arg(pictures::AppIconSides[side])));
        }
    }
}

// The splash window's texts are written after its showing is asked for in the fast way, before
// it in the plain way: either way its first frame has them.
void TestFastPaths::splashTextsInFirstFrame()
{
    for (const bool on : {false, true}) {
        fast::SetEnabled(on);
        FirstLabelPaints painted;
        qApp->installEventFilter(&painted);
        Program program;
        program.Start(*qApp);
        QVERIFY(QTest::qWaitFor([&program] { return program.Started(); }, 5000));
        QVERIFY(QTest::qWaitFor(
            [&painted] {
                return painted.texts.count(QStringLiteral("Label1")) &&
                       painted.texts.count(QStringLiteral("Label2"));
            },
            5000));
        qApp->removeEventFilter(&painted);
        QCOMPARE(painted.texts[QStringLiteral("Label1")], QStringLiteral("Developed by Tarvinel"));
        QCOMPARE(painted.texts[QStringLiteral("Label2")], homepages::MakerAddress);
        program.Finish();
    }
}

namespace {

// The rows of the artwork cases: a window, by the number of its unit, and its largest picture box.
void addArtworkRows()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<QString>("boxName");
    QTest::newRow("setup") << 1 << QStringLiteral("Image1");
    QTest::newRow("quiz") << 2 << QStringLiteral("Image2");
    QTest::newRow("help") << 3 << QStringLiteral("Image1");
    QTest::newRow("about") << 5 << QStringLiteral("Image1");
    QTest::newRow("results") << 6 << QStringLiteral("Image1");
}

// Starts `program` and gives the picture box `boxName` of its window of unit `unit` (the
// number in the window's name); none where the program does not start or the window has no
// such box.
QLabel* startedBox(Program& program, int unit, const QString& boxName)
{
    program.Start(*qApp);
    if (!QTest::qWaitFor([&program] { return program.Started(); }, 5000))
        return nullptr;
    const WindowSet& set = program.Windows();
    QWidget* const windows[] = {nullptr, set.Form1, set.Form2, set.Form3,
                                nullptr, set.Form5, set.Form6, set.Form7};
    return windows[unit] ? windows[unit]->findChild<QLabel*>(boxName) : nullptr;
}

} // namespace

void TestFastPaths::artworkAtFirstShowing_data() { addArtworkRows(); }

// The windows hold their pictures undecoded until they are first shown (the plain way decodes
// them as they are built); either way the picture is in its box before the box is first painted,
// and it is the same picture.
void TestFastPaths::artworkAtFirstShowing()
{
    QFETCH(int, window);
    QFETCH(QString, boxName);
    QImage plainPicture;
    for (const bool on : {false, true}) {
        fast::SetEnabled(on);
        Program program;
        QLabel* box = startedBox(program, window, boxName);
        QVERIFY(box != nullptr);
        QWidget* shown = box->window();
        QCOMPARE(box->pixmap().isNull(), on);

        const auto* probe = new FirstPaintProbe(box);
        shown->show();
        QVERIFY(QTest::qWaitFor([probe] { return probe->painted; }, 5000));
        QVERIFY(!probe->picture.isNull());
        if (on)
            QVERIFY(probe->picture == plainPicture);
        else
            plainPicture = probe->picture;
        program.Finish();
    }
}

void TestFastPaths::artworkLetGoWhileHidden_data()
{
    addArtworkRows();
    // Shown from the start, the splash window is the one that is hidden for good.
    QTest::newRow("splash") << 7 << QStringLiteral("Image1");
}

// A hidden window lets its pictures and its frame buffer go (the plain way keeps both); shown
// again, it is drawn whole, with the same pictures, into a frame buffer of its full size.
void TestFastPaths::artworkLetGoWhileHidden()
{
    QFETCH(int, window);
    QFETCH(QString, boxName);
    // A text cursor that blinks would draw the same window two ways.
    const int flashTime = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    const auto restoreFlash = qScopeGuard([flashTime] { QApplication::setCursorFlashTime(flashTime); });
    for (const bool on : {false, true}) {
        fast::SetEnabled(on);
        Program program;
        QLabel* box = startedBox(program, window, boxName);
        QVERIFY(box != nullptr);
        QWidget* shown = box->window();

        // Shows the window, and gives what its frame buffer holds once it has been painted and made
        // active, beside the window drawn anew at that moment.
        const auto showAndGrab = [shown, box] {
            const auto* probe = new FirstPaintProbe(box);
            shown->show();
            if (!QTest::qWaitFor([probe] { return probe->painted; }, 5000) ||
                !QTest::qWaitForWindowActive(shown))
                return std::pair<QImage, QImage>();
            QCoreApplication::processEvents();
            return std::pair(shown->screen()->grabWindow(shown->winId()).toImage(),
                             shown->grab().toImage().convertToFormat(QImage::Format_RGB32));
        };
        // The splash window is up from the start: it is drawn from its next showing.
        shown->hide();
        const auto [first, firstDrawn] = showAndGrab();
        QCOMPARE(first.size(), shown->size());
        QVERIFY(first == firstDrawn);

        shown->hide();
        QCOMPARE(box->pixmap().isNull(), on);
        QCOMPARE(shown->backingStore()->size() == shown->size(), !on);

        const auto [again, againDrawn] = showAndGrab();
        QVERIFY(!box->pixmap().isNull());
        QCOMPARE(again.size(), shown->size());
        QVERIFY(again == againDrawn);
        program.Finish();
    }
}

SORAMI_TEST_MAIN(TestFastPaths)
#include "tst_fastpaths.moc"
