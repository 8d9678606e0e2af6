// The about window: its texts and their room, its place beside its opener, and its clicks.
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QUrl>
#include <QWindow>

#include <memory>

#include "tests/support/StartedProgram.h"
#include "tests/support/TestMain.h"
#include "ui/common/HomePages.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"
#include "ui/windows/Unit5.h"

// Drives the running program to check the about window: how it is laid out, where it opens, which
// clicks close it and which links it follows. Around each test or data row, init starts a fresh
// program with a recorder in place of the browser, and cleanup takes both away. The layout tests
// read the labels without opening the window. The others open it from the setup or quiz window's
// menu and wait until it is active. They then read the lock from Form1 and Form2, both disabled
// while it is open and enabled once it closes.
class TestAbout final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowAtCreation();
    void texts_data();
    void texts();
    void textsStayInsideTheWindow();
    void textsNarrowedNoMoreThanNeeded();
    void placedByItsOpener_data();
    void placedByItsOpener();
    void clicks_data();
    void clicks();
    void linksOpenTheirPages_data();
    void linksOpenTheirPages();
    void desktopCloseUnlocks();

private:
    QLabel* label(const QString& name);

    std::unique_ptr<StartedProgram> m_run;
    // The pages the program asked to open since init, in order; a failed opening is listed too.
    QList<QUrl> m_opened;
    // What the recorder reports back to the program: false plays a desktop where no browser came
    // up.
    bool m_openerResult = true;
};

// Qt Test runs this before every data row as well, so no window state or recorded page passes from
// one row to the next. The recorder is set before the program starts, so no page can reach a real
// browser.
void TestAbout::init()
{
    m_opened.clear();
    m_openerResult = true;
    // The lambda reads m_openerResult when a link is clicked, so a test can still change the
    // answer after init.
    homepages::SetOpener([this](const QUrl& url) {
        m_opened << url;
        return m_openerResult;
    });
    m_run = std::make_unique<StartedProgram>();
    QVERIFY(m_run->ReachSetup());
}

// The program goes first, so the recorder stays in place until its windows have finished. The
// recorder holds `this` and is dropped before the test object can go away.
void TestAbout::cleanup()
{
    m_run.reset();
    homepages::SetOpener({});
}

// A missing label throws MissingControl, which ends the run. The failure is reported at this line,
// not the caller's, because the default location is taken where Control is called.
QLabel* TestAbout::label(const QString& name) { return Control<QLabel>(m_run->Form5(), name); }

void TestAbout::windowAtCreation()
{
    TForm5* form5 = m_run->Form5();
    QVERIFY(form5->isHidden());
    QVERIFY(form5->isEnabled());
    QCOMPARE(form5->windowTitle(), QStringLiteral(":::Sorami [About]:::"));
    QCOMPARE(form5->size(), QSize(206, 226));
    QCOMPARE(form5->pos(), QPoint(682, 457));
    QVERIFY(form5->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(!(form5->windowFlags() & Qt::WindowStaysOnTopHint));
    // The same window is opened again and again, so closing it must not delete it.
    QVERIFY(!form5->testAttribute(Qt::WA_DeleteOnClose));
    QLabel* image1 = m_run->AboutPicture();
    QCOMPARE(image1->geometry(), QRect(0, 0, 206, 226));
    // The picture may be decoded no sooner than the window is first shown.
    form5->show();
    QCOMPARE(image1->pixmap().size(), QSize(206, 226));
}

// Qt Test calls the _data functions before init, so the rows hold plain values and cannot ask
// m_run for anything.
void TestAbout::texts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("bold");
    // Stands for both marks of a link: the underline and the pointing hand.
    QTest::addColumn<bool>("link");
    QTest::addColumn<QColor>("colour");

    const QColor white(0xFF, 0xFF, 0xFF);
    QTest::newRow("Label1") << "Label1"
                            << "" << QPoint(24, 120) << 10 << false << false << white;
    QTest::newRow("Label2") << "Label2"
                            << "Sorami homepage:" << QPoint(16, 144) << 8 << false << false << white;
    QTest::newRow("Label5") << "Label5"
                            << "sorami.example" << QPoint(116, 144) << 8 << true << true << white;
    QTest::newRow("Label3") << "Label3"
                            << "Tarvinel homepage:" << QPoint(16, 168) << 8 << false << false << white;
    QTest::newRow("Label6") << "Label6"
                            << "Here" << QPoint(147, 168) << 8 << true << true << white;
    QTest::newRow("Label4") << "Label4"
                            << "::[Click to close]::" << QPoint(48, 200) << 8 << false << false
                            << QColor(0xFF, 0xFF, 0x00);
}

void TestAbout::texts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QPoint, at);
    QFETCH(int, points);
    QFETCH(bool, bold);
    QFETCH(bool, link);
    QFETCH(QColor, colour);

    QLabel* l = label(name);
    QCOMPARE(l->text(), text);
    QCOMPARE(l->pos(), at);
    // The expected family depends on the installed fonts, so the row holds on machines with and
    // without Verdana.
    QCOMPARE(l->font().family(), VerdanaFamily());
    QCOMPARE(l->font().pointSize(), points);
    QCOMPARE(l->font().bold(), bold);
    QCOMPARE(l->font().underline(), link);
    // The colour group is named because the window is not open here and the palette's current
    // group might differ.
    QCOMPARE(l->palette().color(QPalette::Active, QPalette::WindowText), colour);
    QVERIFY(!l->autoFillBackground());
    QCOMPARE(l->cursor().shape(), link ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TestAbout::textsStayInsideTheWindow()
{
    // Each text is shown whole, inside the window, and clear of its neighbour
    // on the same line.
    const QRect window(QPoint(0, 0), m_run->Form5()->size());
    for (const char* name : {"Label2", "Label5", "Label3", "Label6", "Label4"}) {
        QLabel* l = label(name);
        const int needed = QFontMetrics(l->font()).horizontalAdvance(l->text());
        QVERIFY2(l->width() >= needed, name);
        QVERIFY2(window.contains(l->geometry()), name);
    }
    // right() is the last column inside the label, so touching neighbours pass: with the link at x
    // 116, the caption may reach column 115.
    QVERIFY(m_run->AboutProgramCaption()->geometry().right() < m_run->AboutProgramLink()->x());
    QVERIFY(m_run->AboutMakerCaption()->geometry().right() < m_run->AboutMakerLink()->x());
}

void TestAbout::textsNarrowedNoMoreThanNeeded()
{
    // A text that had to be narrowed takes the widest stretch, in whole percent, that still
    // fits its room; one percent wider would not fit. The narrowest allowed is 75 %.
    const struct {
        const char* name;
        // The right limit of the text in window coordinates, not a width: Label2 starts at x 16,
        // so its room is 114 - 16 = 98 pixels.
        int right;
    } rooms[] = {{"Label2", 114}, {"Label5", 196}, {"Label3", 145}, {"Label6", 196}, {"Label4", 196}};
    for (const auto& [name, right] : rooms) {
        QLabel* l = label(name);
        const int room = right - l->x();
        const QFont font = l->font();
        const int stretch = font.stretch();
        // Either value means the text was not narrowed, so it only has to fit as it is.
        if (stretch == QFont::AnyStretch || stretch == 100) {
            QVERIFY2(QFontMetrics(font).horizontalAdvance(l->text()) <= room, name);
            continue;
        }
        QVERIFY2(stretch >= 75 && stretch < 100, name);
        QFont wider = font;
        wider.setStretch(stretch + 1);
        QVERIFY2(QFontMetrics(wider).horizontalAdvance(l->text()) > room, name);
        // At 75 the text may still be too wide, as no narrower stretch is allowed, so the fit is
        // asked only above that. At 90, for example, 90 must fit and 91 must not.
        if (stretch > 75)
            QVERIFY2(QFontMetrics(font).horizontalAdvance(l->text()) <= room, name);
    }
}

void TestAbout::placedByItsOpener_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QPoint>("openerAt");
    QTest::newRow("setup window") << "setup" << QPoint(100, 70);
    QTest::newRow("setup window elsewhere") << "setup" << QPoint(10, 300);
    QTest::newRow("quiz window") << "quiz" << QPoint(240, 130);
}

void TestAbout::placedByItsOpener()
{
    QFETCH(QString, from);
    QFETCH(QPoint, openerAt);

    TForm5* form5 = m_run->Form5();
    if (from == QLatin1String("quiz")) {
        QVERIFY(m_run->StartNamedQuiz(QStringLiteral("Aiko"), 10));
        m_run->Form2()->move(openerAt);
        m_run->ChooseMenuItem(m_run->Form2(), QStringLiteral("About..."));
    } else {
        m_run->Form1()->move(openerAt);
        m_run->ChooseMenuItem(m_run->Form1(), QStringLiteral("About..."));
    }
    QVERIFY(QTest::qWaitForWindowActive(form5));
    // An opener at (100, 70) puts the window at (250, 150).
    QCOMPARE(form5->pos(), openerAt + QPoint(150, 80));
    QVERIFY(!m_run->Form1()->isEnabled());
    // Both windows are locked whichever of them was the opener.
    QVERIFY(!m_run->Form2()->isEnabled());

    // Placed anew at every opening.
    QTest::mouseClick(m_run->AboutCloseText(), Qt::LeftButton);
    QVERIFY(form5->isHidden());
    // The lock must be gone before the second opening, since ChooseMenuItem fails on a locked
    // window.
    QVERIFY(m_run->Form1()->isEnabled());
    QVERIFY(m_run->Form2()->isEnabled());
    // The casts give both branches one type; the two form pointers have none in common.
    QWidget* opener = from == QLatin1String("quiz") ? static_cast<QWidget*>(m_run->Form2())
                                                    : static_cast<QWidget*>(m_run->Form1());
    opener->move(openerAt + QPoint(25, 15));
    if (from == QLatin1String("quiz"))
        m_run->ChooseMenuItem(m_run->Form2(), QStringLiteral("About..."));
    else
        m_run->ChooseMenuItem(m_run->Form1(), QStringLiteral("About..."));
    QVERIFY(QTest::qWaitForWindowActive(form5));
    // The first offset plus the opener's move: 150 + 25 and 80 + 15. A position kept from the
    // first opening would fail here.
    QCOMPARE(form5->pos(), openerAt + QPoint(175, 95));
}

void TestAbout::clicks_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QPoint>("at"); // within the target; (-1, -1) for its centre
    QTest::addColumn<bool>("closes");

    QTest::newRow("picture, on the logo") << "Image1" << QPoint(100, 60) << true;
    QTest::newRow("picture, below the texts") << "Image1" << QPoint(100, 220) << true;
    // The picture starts at the window's corner, so its points are window points: y 160 lies
    // between the lines that start at 144 and 168.
    QTest::newRow("picture, between two lines") << "Image1" << QPoint(60, 160) << true;
    QTest::newRow("close text") << "Label4" << QPoint(-1, -1) << true;
    QTest::newRow("empty top line") << "Label1" << QPoint(-1, -1) << false;
    // Label1 sits at (24, 120), so this is (184, 128) in the window. The row also shows that the
    // empty label reaches that far and keeps the click from the picture.
    QTest::newRow("empty top line, its right end") << "Label1" << QPoint(160, 8) << false;
    QTest::newRow("program homepage caption") << "Label2" << QPoint(-1, -1) << false;
    QTest::newRow("maker homepage caption") << "Label3" << QPoint(-1, -1) << false;
}

void TestAbout::clicks()
{
    QFETCH(QString, target);
    QFETCH(QPoint, at);
    QFETCH(bool, closes);

    TForm5* form5 = m_run->Form5();
    // Turns null if the window is deleted, so the click's effect can be checked before form5 is
    // used again.
    QPointer<TForm5> alive(form5);
    m_run->ChooseMenuItem(m_run->Form1(), QStringLiteral("About..."));
    QVERIFY(QTest::qWaitForWindowActive(form5));

    QLabel* l = label(target);
    const QPoint point = at == QPoint(-1, -1) ? l->rect().center() : at;
    // The click goes to whatever lies on top at that point, as a real one does.
    QWidget* hit = form5->childAt(l->mapTo(form5, point));
    // Must hold before the click: `point` is in the label's coordinates and would mean another
    // spot on any other widget.
    QCOMPARE(hit, static_cast<QWidget*>(l));
    QTest::mouseClick(hit, Qt::LeftButton, {}, point);

    QVERIFY(alive);
    QCOMPARE(form5->isHidden(), closes);
    // One flag covers window and lock: a click that does not close must leave both openers
    // disabled.
    QCOMPARE(m_run->Form1()->isEnabled(), closes);
    QCOMPARE(m_run->Form2()->isEnabled(), closes);
    QVERIFY(m_opened.isEmpty());
}

void TestAbout::linksOpenTheirPages_data()
{
    QTest::addColumn<QString>("link");
    // Compared whole, with scheme and closing slash, which the label's own text does not show.
    QTest::addColumn<QUrl>("page");
    QTest::addColumn<bool>("opens");

    QTest::newRow("program homepage") << "Label5" << QUrl(QStringLiteral("https://sorami.example/")) << true;
    QTest::newRow("maker homepage") << "Label6" << QUrl(QStringLiteral("https://tarvinel.example/")) << true;
    QTest::newRow("program homepage, no browser")
        << "Label5" << QUrl(QStringLiteral("https://sorami.example/")) << false;
    QTest::newRow("maker homepage, no browser")
        << "Label6" << QUrl(QStringLiteral("https://tarvinel.example/")) << false;
}

void TestAbout::linksOpenTheirPages()
{
    QFETCH(QString, link);
    QFETCH(QUrl, page);
    QFETCH(bool, opens);

    // Set after init, which puts it back to true, and before the click that reads it.
    m_openerResult = opens;
    TForm5* form5 = m_run->Form5();
    m_run->ChooseMenuItem(m_run->Form1(), QStringLiteral("About..."));
    QVERIFY(QTest::qWaitForWindowActive(form5));

    QTest::mouseClick(label(link), Qt::LeftButton);
    // Exactly one entry, so a click that opened the page twice would fail.
    QCOMPARE(m_opened, QList<QUrl>{page});
    // Whether or not a browser came up, the window stays and the lock holds.
    QVERIFY(form5->isVisible());
    QVERIFY(!m_run->Form1()->isEnabled());
    QVERIFY(!m_run->Form2()->isEnabled());
    QCOMPARE(m_run->VisibleWindows(), QStringLiteral("Form1 Form5"));

    // A right click on a link opens nothing.
    QTest::mouseClick(label(link), Qt::RightButton);
    QCOMPARE(m_opened.size(), 1);
}

void TestAbout::desktopCloseUnlocks()
{
    TForm5* form5 = m_run->Form5();
    QVERIFY(m_run->StartNamedQuiz(QStringLiteral("Aiko"), 10));
    m_run->ChooseMenuItem(m_run->Form2(), QStringLiteral("About..."));
    QVERIFY(QTest::qWaitForWindowActive(form5));
    QVERIFY(!m_run->Form1()->isEnabled());
    QVERIFY(!m_run->Form2()->isEnabled());

    // The desktop's close command reaches the window as a close request.
    QVERIFY(form5->windowHandle()->close());
    QVERIFY(form5->isHidden());
    QVERIFY(m_run->Form1()->isEnabled());
    QVERIFY(m_run->Form2()->isEnabled());
    // The setup window is unlocked but stays hidden, as the quiz has taken its place.
    QCOMPARE(m_run->VisibleWindows(), QStringLiteral("Form2"));
}

// One TestAbout serves the whole run, so a new field that tests change needs its reset in init.
SORAMI_TEST_MAIN(TestAbout)
#include "tst_about.moc"
