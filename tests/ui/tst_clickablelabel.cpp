// The label that pictures and links are made of: which mouse gestures are a
// click, and how assistive technology sees and presses it.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include "tests/support/TestMain.h"
#include "ui/common/ClickableLabel.h"

namespace {

// A label in a shown window, so mouse events reach it as they would on screen.
struct Shown {
    QWidget window;
    ClickableLabel* label = new ClickableLabel(&window);
    QSignalSpy clicks{label, &ClickableLabel::clicked};

    Shown()
    {
        window.resize(200, 100);
        label->setGeometry(10, 10, 80, 30);
        label->setText(QStringLiteral("Here"));
        window.show();
    }
};

} // namespace

class TestClickableLabel final : public QObject {
    Q_OBJECT

private slots:
    void gestures_data();
    void gestures();
    void disabledLabelIgnoresClicks();
    void roleMakesItPressable_data();
    void roleMakesItPressable();
    void withoutRoleItStaysPlainText();
};

void TestClickableLabel::gestures_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QPoint>("releaseAt");
    QTest::addColumn<int>("clicks");

    const QPoint inside(40, 15);
    QTest::newRow("left, released inside") << int(Qt::LeftButton) << inside << 1;
    QTest::newRow("left, dragged out before release") << int(Qt::LeftButton) << QPoint(120, 15) << 0;
    QTest::newRow("left, released on its last pixel") << int(Qt::LeftButton) << QPoint(79, 29) << 1;
    QTest::newRow("left, released just past its edge") << int(Qt::LeftButton) << QPoint(80, 29) << 0;
    QTest::newRow("right button") << int(Qt::RightButton) << inside << 0;
    QTest::newRow("middle button") << int(Qt::MiddleButton) << inside << 0;
}

void TestClickableLabel::gestures()
{
    QFETCH(int, button);
    QFETCH(QPoint, releaseAt);
    QFETCH(int, clicks);

    Shown shown;
    const auto mouseButton = Qt::MouseButton(button);
    QTest::mousePress(shown.label, mouseButton, {}, QPoint(40, 15));
    // The label has the mouse grabbed while the button is down, so the release
    // reaches it wherever it happens.
    QTest::mouseRelease(shown.label, mouseButton, {}, releaseAt);
    QCOMPARE(shown.clicks.count(), clicks);
}

void TestClickableLabel::disabledLabelIgnoresClicks()
{
    Shown shown;
    shown.window.setEnabled(false);
    QTest::mouseClick(shown.label, Qt::LeftButton, {}, QPoint(40, 15));
    shown.label->click();
    QCOMPARE(shown.clicks.count(), 0);

    shown.window.setEnabled(true);
    shown.label->click();
    QCOMPARE(shown.clicks.count(), 1);
}

void TestClickableLabel::roleMakesItPressable_data()
{
    QTest::addColumn<int>("role");
    QTest::newRow("button") << int(QAccessible::Button);
    QTest::newRow("link") << int(QAccessible::Link);
}

void TestClickableLabel::roleMakesItPressable()
{
    QFETCH(int, role);

    Shown shown;
    // Asked before the role is given, as setting a text may already make Qt do;
    // the role must still win afterwards.
    QAccessibleInterface* before = QAccessible::queryAccessibleInterface(shown.label);
    QVERIFY(before);
    QVERIFY(int(before->role()) != role);

    shown.label->setAccessibleRole(QAccessible::Role(role));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(shown.label);
    QVERIFY(iface);
    QCOMPARE(int(iface->role()), role);
    QAccessibleActionInterface* actions = iface->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));

    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(shown.clicks.count(), 1);
    shown.window.setEnabled(false);
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(shown.clicks.count(), 1);
}

void TestClickableLabel::withoutRoleItStaysPlainText()
{
    Shown shown;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(shown.label);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::StaticText);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Here"));
}

SORAMI_TEST_MAIN(TestClickableLabel)
#include "tst_clickablelabel.moc"
