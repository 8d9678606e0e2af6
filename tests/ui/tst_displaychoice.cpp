// The choice of window system from the environment the program starts in.
#include <QTest>

#include "ui/desktop/DisplayChoice.h"

// Feeds display::Choose sets of three environment values and compares the answer with the expected
// Choice. The metatype declaration lets that enum travel as a test data column.
Q_DECLARE_METATYPE(display::Choice)

class TestDisplayChoice final : public QObject {
    Q_OBJECT

private slots:
    void choose_data();
    void choose();
};

void TestDisplayChoice::choose_data()
{
    QTest::addColumn<QByteArray>("platform");
    QTest::addColumn<QByteArray>("wayland");
    QTest::addColumn<QByteArray>("x11");
    QTest::addColumn<display::Choice>("choice");

    using display::Choice;
    QTest::newRow("X11 desktop") << QByteArray() << QByteArray() << QByteArray(":0") << Choice::AsGiven;
    // Both displays are present and no platform is named: the one combination here that expects
    // PreferX11.
    QTest::newRow("Wayland with XWayland")
        << QByteArray() << QByteArray("wayland-0") << QByteArray(":0") << Choice::PreferX11;
    QTest::newRow("Wayland alone") << QByteArray() << QByteArray("wayland-0") << QByteArray()
                                   << Choice::AsGiven;
    QTest::newRow("nothing") << QByteArray() << QByteArray() << QByteArray() << Choice::NoDisplay;
    // Same displays as in the XWayland row, but a named platform turns the answer into AsGiven.
    QTest::newRow("user chose Wayland")
        << QByteArray("wayland") << QByteArray("wayland-0") << QByteArray(":0") << Choice::AsGiven;
    // Without the platform name this would be the "nothing" row and give NoDisplay.
    QTest::newRow("user chose a platform without a display")
        << QByteArray("offscreen") << QByteArray() << QByteArray() << Choice::AsGiven;
}

void TestDisplayChoice::choose()
{
    QFETCH(QByteArray, platform);
    QFETCH(QByteArray, wayland);
    QFETCH(QByteArray, x11);
    QFETCH(display::Choice, choice);
    QCOMPARE(display::Choose({platform, wayland, x11}), choice);
}

QTEST_APPLESS_MAIN(TestDisplayChoice)
#include "tst_displaychoice.moc"
