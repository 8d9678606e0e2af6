// The windows keep the light palette their artwork was drawn for, whatever palette the desktop
// hands the program: a dark palette in place before the start reaches no control, menu or window.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleFactory>
#include <QTest>

#include <map>
#include <memory>

#include "tests/support/StartedProgram.h"
#include "tests/support/TestMain.h"
#include "ui/common/WindowLook.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"
#include "ui/windows/Unit3.h"
#include "ui/windows/Unit5.h"
#include "ui/windows/Unit6.h"
#include "ui/windows/Unit7.h"

class TestLightPalette final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void everyRoleOfEveryGroupSet();
    void darkDesktopPaletteChangesNoPixel();
    void sharedPicturesKeepEachControlsLook_data();
    void sharedPicturesKeepEachControlsLook();
};

namespace {

// A dark desktop's palette, as a dark GTK or KDE theme gives it: light text on dark grounds.
QPalette darkDesktop()
{
    QPalette dark(QColor(0xee, 0xee, 0xee), QColor(0x35, 0x35, 0x35), QColor(0x50, 0x50, 0x50),
                  QColor(0x20, 0x20, 0x20), QColor(0x2a, 0x2a, 0x2a), QColor(0xff, 0xff, 0xff),
                  QColor(0xff, 0xff, 0xff), QColor(0x2d, 0x2d, 0x2d), QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Highlight, QColor(0x15, 0x53, 0x9e));
    dark.setColor(QPalette::PlaceholderText, QColor(0x90, 0x90, 0x90));
    return dark;
}

// Every window and every menu of the menu bars, drawn as they are at the start (menus as they
// look when opened), by name.
std::map<QString, QImage> pictures(const StartedProgram& run)
{
    std::map<QString, QImage> out;
    const std::pair<const char*, QWidget*> windows[] = {{"splash", run.Form7()}, {"setup", run.Form1()},
                                                        {"quiz", run.Form2()},   {"help", run.Form3()},
                                                        {"about", run.Form5()},  {"results", run.Form6()}};
    for (const auto& [name, window] : windows) {
        out[QString::fromLatin1(name)] = window->grab().toImage();
        if (auto* main = qobject_cast<QMainWindow*>(window)) {
            for (QMenu* menu : main->menuBar()->findChildren<QMenu*>()) {
                menu->ensurePolished();
                menu->adjustSize();
                out[QStringLiteral("%1 %2").arg(QString::fromLatin1(name), menu->objectName())] =
                    menu->grab().toImage();
            }
        }
    }
    return out;
}

// A control of the kinds the windows have, made alone.
std::unique_ptr<QWidget> control(const QString& kind, bool enabled, QStyle* style)
{
    std::unique_ptr<QWidget> made;
    if (kind == QLatin1String("edit box"))
        made = std::make_unique<QLineEdit>(QStringLiteral("20"));
    else if (kind == QLatin1String("push button"))
        made = std::make_unique<QPushButton>(QStringLiteral(">> NEXT >>"));
    else if (kind == QLatin1String("check box"))
        made = std::make_unique<QCheckBox>(QStringLiteral("Hiragana"));
    else
        made = std::make_unique<QRadioButton>(QStringLiteral("Custom:"));
    if (style)
        made->setStyle(style);
    made->setEnabled(enabled);
    made->resize(120, 28);
    return made;
}

} // namespace

void TestLightPalette::initTestCase()
{
    // A text cursor that blinks would make two pictures of the same window differ.
    QApplication::setCursorFlashTime(0);
}

// The application palette is resolved against the desktop's: a role left unset would come from
// a dark desktop theme.
void TestLightPalette::everyRoleOfEveryGroupSet()
{
    StartedProgram run;
    const QPalette light = look::LightPalette();
    const QPalette used = QApplication::palette();
    for (int group = 0; group < int(QPalette::NColorGroups); ++group) {
        for (int role = 0; role < int(QPalette::NColorRoles); ++role) {
            const auto g = QPalette::ColorGroup(group);
            const auto r = QPalette::ColorRole(role);
            const QByteArray where = QByteArray::number(group) + "/" + QByteArray::number(role);
            QVERIFY2(light.isBrushSet(g, r), where.constData());
            QVERIFY2(used.brush(g, r) == light.brush(g, r), where.constData());
        }
    }
    // Light grounds under dark text, as the artwork was drawn for.
    for (const auto& [ground, text] :
         {std::pair{QPalette::Window, QPalette::WindowText}, std::pair{QPalette::Base, QPalette::Text},
          std::pair{QPalette::Button, QPalette::ButtonText}}) {
        QVERIFY(used.color(ground).lightness() > 200);
        QVERIFY(used.color(text).lightness() < 60);
    }
}

void TestLightPalette::darkDesktopPaletteChangesNoPixel()
{
    std::map<QString, QImage> plain;
    {
        StartedProgram run;
        QVERIFY(run.ReachSetup());
        plain = pictures(run);
    }
    const QPalette before = QApplication::palette();
    QApplication::setPalette(darkDesktop());
    std::map<QString, QImage> dark;
    {
        StartedProgram run;
        QVERIFY(run.ReachSetup());
        dark = pictures(run);
    }
    QApplication::setPalette(before);

    QCOMPARE(dark.size(), plain.size());
    for (const auto& [name, image] : plain) {
        const QImage& other = dark.at(name);
        QVERIFY2(image.size() == other.size(), qPrintable(name));
        int differing = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                differing += image.pixel(x, y) != other.pixel(x, y);
        QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1: %2 pixels differ").arg(name).arg(differing)));
    }
}

void TestLightPalette::sharedPicturesKeepEachControlsLook_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("enabled");
    for (const char* kind : {"edit box", "push button", "check box", "radio button"}) {
        QTest::addRow("%s, enabled", kind) << QString::fromLatin1(kind) << true;
        QTest::addRow("%s, disabled", kind) << QString::fromLatin1(kind) << false;
    }
}

// The program's style hands the platform style one palette for controls of the same colours, so
// that what it drew of one serves the next; each control is still drawn in its own state: a
// disabled control after an enabled one looks disabled, as the platform style alone draws it.
void TestLightPalette::sharedPicturesKeepEachControlsLook()
{
    QFETCH(QString, kind);
    QFETCH(bool, enabled);
    StartedProgram run;
    auto* program = qobject_cast<QProxyStyle*>(QApplication::style());
    QVERIFY(program != nullptr);
    const std::unique_ptr<QStyle> platform(QStyleFactory::create(program->baseStyle()->name()));
    QVERIFY(platform != nullptr);
    // The other state drawn first, so the palette the style keeps was met in it.
    control(kind, !enabled, nullptr)->grab();
    const QImage drawn = control(kind, enabled, nullptr)->grab().toImage();
    const QImage plain = control(kind, enabled, platform.get())->grab().toImage();
    QCOMPARE(drawn, plain);
}

SORAMI_TEST_MAIN(TestLightPalette)
#include "tst_lightpalette.moc"
