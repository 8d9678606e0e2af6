// The windows on a high-density screen: run with QT_SCALE_FACTOR=2, every picture comes from its
// double-resolution drawing and lands on the screen's pixels one to one, while the windows keep
// their layout in logical pixels.
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPixmap>
#include <QPushButton>
#include <QTest>

#include "engine/KanaCatalogue.h"
#include "engine/QuizState.h"
#include "resources/Pictures.h"
#include "tests/support/StartedProgram.h"
#include "tests/support/TestMain.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"
#include "ui/windows/Unit3.h"
#include "ui/windows/Unit5.h"
#include "ui/windows/Unit6.h"
#include "ui/windows/Unit7.h"

namespace {

QImage opaque(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

// Where the two images differ inside `area`, as a message; empty when they agree.
QString firstDifference(const QImage& shown, const QImage& expected, const QRect& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (shown.pixel(x, y) != expected.pixel(x, y)) {
                return QStringLiteral("device pixel (%1, %2): #%3 shown, #%4 drawn")
                    .arg(x)
                    .arg(y)
                    .arg(shown.pixel(x, y) & 0xFFFFFF, 6, 16)
                    .arg(expected.pixel(x, y) & 0xFFFFFF, 6, 16);
            }
        }
    }
    return {};
}

} // namespace

class TestHiDpi final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void artwork_data();
    void artwork();
    void windowsKeepTheirLogicalSize_data();
    void windowsKeepTheirLogicalSize();
    void backgroundOnePixelToOne();
    void kanaFromTheFinerPicture();
    void verdictOnePixelToOne();
};

void TestHiDpi::initTestCase()
{
    if (qApp->devicePixelRatio() != 2.0)
        QFAIL("run this test with QT_SCALE_FACTOR=2: the screen's device pixel ratio is not 2");
}

void TestHiDpi::artwork_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QSize>("size");
    const auto row = [](const char* window, const char* box, const char* resource, QSize size) {
        QTest::addRow("%s %s", window, box) << QString::fromLatin1(window) << QString::fromLatin1(box)
                                            << QString::fromLatin1(resource) << size;
    };
    row("Form7", "Image1", pictures::SplashPicture, {328, 176});
    row("Form1", "Image1", pictures::SetupBackground, {482, 324});
    row("Form1", "Image2", pictures::StartPlaque, {40, 135});
    row("Form2", "Image2", pictures::QuizBackground, {484, 320});
    row("Form2", "Image3", pictures::CorrectVerdict, {143, 44});
    row("Form2", "Image4", pictures::MistakeVerdict, {146, 45});
    row("Form2", "Image5", pictures::HiraganaBadge, {30, 28});
    row("Form2", "Image6", pictures::KatakanaBadge, {30, 28});
    row("Form3", "Image1", pictures::KanaChart, {800, 596});
    row("Form5", "Image1", pictures::AboutPicture, {206, 226});
    row("Form6", "Image1", pictures::ResultsBackground, {484, 323});
}

// Each picture box holds the double-resolution drawing, at the picture's own logical size.
void TestHiDpi::artwork()
{
    QFETCH(QString, window);
    QFETCH(QString, box);
    QFETCH(QString, resource);
    QFETCH(QSize, size);

    StartedProgram run;
    // A window's pictures may be decoded no sooner than it is first shown.
    run.Window(window)->show();
    const auto* label = Control<QLabel>(run.Window(window), box);
    const QPixmap picture = label->pixmap();
    QCOMPARE(picture.devicePixelRatio(), 2.0);
    QCOMPARE(picture.size(), size * 2);
    QCOMPARE(picture.deviceIndependentSize(), QSizeF(size));
    const QImage drawn = pictures::LoadArtwork(resource.toLatin1().constData(), 2.0);
    QVERIFY(opaque(picture.toImage()) == opaque(drawn));
}

void TestHiDpi::windowsKeepTheirLogicalSize_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QSize>("client");
    QTest::newRow("splash") << "Form7" << QSize(328, 176);
    QTest::newRow("setup") << "Form1" << QSize(482, 324);
    QTest::newRow("quiz") << "Form2" << QSize(484, 320);
    QTest::newRow("help") << "Form3" << QSize(800, 596);
    QTest::newRow("about") << "Form5" << QSize(206, 226);
    QTest::newRow("results") << "Form6" << QSize(484, 323);
}

// The client area is the background's logical size, as on an ordinary screen.
void TestHiDpi::windowsKeepTheirLogicalSize()
{
    QFETCH(QString, window);
    QFETCH(QSize, client);
    StartedProgram run;
    QWidget* form = run.Window(window);
    auto* mainWindow = qobject_cast<QMainWindow*>(form);
    QCOMPARE(mainWindow ? mainWindow->centralWidget()->size() : form->size(), client);
    QCOMPARE(Control<QWidget>(form, window == QLatin1String("Form2") ? QStringLiteral("Image2")
                                                                     : QStringLiteral("Image1"))
                 ->geometry(),
             QRect(QPoint(0, 0), client));
    if (window == QLatin1String("Form1"))
        QCOMPARE(run.StartPlaque()->geometry(), QRect(432, 96, 40, 135));
    if (window == QLatin1String("Form2"))
        QCOMPARE(run.CorrectVerdict()->geometry(), QRect(272, 184, 145, 41));
}

// The quiz window as the screen gets it: its title band is the double-resolution background's,
// pixel for pixel, with no scaling in between.
void TestHiDpi::backgroundOnePixelToOne()
{
    StartedProgram run;
    QVERIFY(run.ReachSetup());
    QVERIFY(run.StartQuiz(1));
    const QImage shown = opaque(run.Form2()->centralWidget()->grab().toImage());
    QCOMPARE(shown.size(), QSize(968, 640));
    const QImage drawn = opaque(pictures::LoadArtwork(pictures::QuizBackground, 2.0));
    const QString difference = firstDifference(shown, drawn, QRect(0, 0, 968, 60));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// The kana comes from the 360 x 360 picture, keyed by its bottom-left pixel, over the panel:
// every glyph pixel of the finer picture reaches the screen, every background pixel shows the
// panel behind.
void TestHiDpi::kanaFromTheFinerPicture()
{
    StartedProgram run;
    QVERIFY(run.ReachSetup());
    QVERIFY(run.StartQuiz(1));
    auto* kana = run.KanaPicture();
    for (int question = 0; question < 3; ++question) {
        QCOMPARE(kana->geometry(), QRect(30, 90, 180, 180));
        const QPixmap picture = kana->pixmap();
        QCOMPARE(picture.devicePixelRatio(), 2.0);
        QCOMPARE(picture.size(), QSize(360, 360));

        const QString name = QString::fromStdString(sorami::PictureName(run.State().CurrentIndex));
        const QImage source = pictures::LoadKanaPicture2x(name);
        const QImage background = opaque(pictures::LoadArtwork(pictures::QuizBackground, 2.0));
        const QImage shown = opaque(run.Form2()->centralWidget()->grab().toImage());
        const QRgb key = source.pixel(0, source.height() - 1) | 0xFF000000u;
        int glyph = 0;
        for (int y = 0; y < source.height(); ++y) {
            for (int x = 0; x < source.width(); ++x) {
                const QRgb colour = source.pixel(x, y) | 0xFF000000u;
                const QRgb expected = colour == key ? background.pixel(60 + x, 180 + y) : colour;
                if (shown.pixel(60 + x, 180 + y) != expected) {
                    QFAIL(qPrintable(QStringLiteral("%1: kana pixel (%2, %3) shows #%4, not #%5")
                                         .arg(name)
                                         .arg(x)
                                         .arg(y)
                                         .arg(shown.pixel(60 + x, 180 + y) & 0xFFFFFF, 6, 16)
                                         .arg(expected & 0xFFFFFF, 6, 16)));
                }
                glyph += colour == key ? 0 : 1;
            }
        }
        QVERIFY(glyph > 0);

        // Next question: a wrong answer, then NEXT.
        auto* answerBox = run.AnswerBox();
        answerBox->setText(QStringLiteral("xx"));
        QTest::mouseClick(run.CheckButton(), Qt::LeftButton);
        QTest::mouseClick(run.NextButton(), Qt::LeftButton);
    }
}

// The verdict's printed word reaches the screen from its finer drawing, one pixel to one.
void TestHiDpi::verdictOnePixelToOne()
{
    StartedProgram run;
    QVERIFY(run.ReachSetup());
    QVERIFY(run.StartQuiz(1));
    run.AnswerBox()->setText(QStringLiteral("xx"));
    QTest::mouseClick(run.CheckButton(), Qt::LeftButton);
    auto* mistake = run.MistakeVerdict();
    QVERIFY(mistake->isVisible());

    const QImage shown = opaque(run.Form2()->centralWidget()->grab().toImage());
    const QImage word = opaque(pictures::LoadArtwork(pictures::MistakeVerdict, 2.0));
    // The box (282, 185, 137 x 49) cuts the picture's rightmost columns off; compare what it shows.
    const QImage shownWord = shown.copy(QRect(2 * 282, 2 * 185, 2 * 137, 2 * 45));
    const QString difference = firstDifference(shownWord, word, QRect(0, 0, 2 * 137, 2 * 45));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

SORAMI_TEST_MAIN(TestHiDpi)
#include "tst_hidpi.moc"
