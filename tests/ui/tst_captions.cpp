// Captions against the artwork at one screen scale (run once per QT_SCALE_FACTOR): the
// captions of the setup window's buttons stay on the panels they stand on, and no text of
// any window is wider or taller than the room its control gives it.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTest>

#include <cmath>

#include "tests/support/StartedProgram.h"
#include "tests/support/TestMain.h"
#include "ui/common/WindowLook.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"
#include "ui/windows/Unit3.h"
#include "ui/windows/Unit5.h"
#include "ui/windows/Unit6.h"
#include "ui/windows/Unit7.h"

class TestCaptions final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void captionOnItsPanel_data();
    void captionOnItsPanel();
    void noTextCut_data();
    void noTextCut();

private:
    std::unique_ptr<StartedProgram> m_run;
};

namespace {

// The part of a radio button or check box its caption is drawn in.
QRect captionArea(const QAbstractButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const bool radio = qobject_cast<const QRadioButton*>(button) != nullptr;
    return button->style()->subElementRect(
        radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option, button);
}

QImage grabbed(QWidget* widget) { return widget->grab().toImage().convertToFormat(QImage::Format_RGB32); }

} // namespace

void TestCaptions::initTestCase()
{
    m_run = std::make_unique<StartedProgram>();
    QVERIFY(m_run->ReachSetup());
    qInfo("screen scale %.2f", m_run->Form1()->devicePixelRatioF());
}

void TestCaptions::cleanupTestCase() { m_run.reset(); }

void TestCaptions::captionOnItsPanel_data()
{
    QTest::addColumn<QString>("button");
    for (const char* name :
         {"RadioButton1", "RadioButton2", "RadioButton3", "RadioButton4", "RadioButton5", "RadioButton6",
          "RadioButton7", "CheckBox3", "CheckBox4", "CheckBox5", "CheckBox6"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// The caption's ink is what changes in the window when its text is made invisible. Along every
// row of it, the panel's edge is the first column, going right from where the caption starts,
// at which the background picture turns from the panel's face to its dark outline (or the
// frame beyond): every ink pixel lies left of it.
void TestCaptions::captionOnItsPanel()
{
    QFETCH(QString, button);
    auto* control = Control<QAbstractButton>(m_run->Form1(), button);
    QWidget* client = control->parentWidget();
    const auto* image1 = m_run->SetupBackground();
    const QImage picture = image1->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal pictureRatio = image1->pixmap().devicePixelRatio();

    const QImage shown = grabbed(client);
    const qreal scale = client->grab().devicePixelRatio();
    const QPalette kept = control->palette();
    look::SetTextColour(control, Qt::transparent);
    const QImage without = grabbed(client);
    control->setPalette(kept);

    const QRect area = captionArea(control).translated(control->pos());
    const QRect device(QPoint(int(std::floor(control->x() * scale)), int(std::floor(control->y() * scale))),
                       QPoint(int(std::ceil((control->x() + control->width()) * scale)) - 1,
                              int(std::ceil((control->y() + control->height()) * scale)) - 1));
    const int startColumn = int(std::ceil(area.left() * pictureRatio));
    int inkPixels = 0;
    for (int y = device.top(); y <= device.bottom() && y < shown.height(); ++y) {
        const int row = std::min(int((y + 0.5) / scale * pictureRatio), picture.height() - 1);
        // The panel's face at the caption's start; its outline and the frame are far darker in blue.
        const int face = qBlue(picture.pixel(startColumn, row));
        int edge = startColumn;
        while (edge < picture.width() && qBlue(picture.pixel(edge, row)) * 10 >= face * 6)
            ++edge;
        const qreal edgeX = edge / pictureRatio;
        for (int x = device.left(); x <= device.right() && x < shown.width(); ++x) {
            if (shown.pixel(x, y) == without.pixel(x, y))
                continue;
            ++inkPixels;
            const qreal inkRight = (x + 1) / scale;
            if (inkRight > edgeX + 1e-9) {
                QFAIL(qPrintable(
                    QStringLiteral("\"%1\" ink at device pixel (%2, %3), logical x %4, runs past the "
                                   "panel's edge at logical x %5")
                        .arg(control->text())
                        .arg(x)
                        .arg(y)
                        .arg(inkRight, 0, 'f', 2)
                        .arg(edgeX, 0, 'f', 2)));
            }
        }
    }
    // A caption that drew nothing would pass the loop above without being looked at.
    QVERIFY2(inkPixels > 0, "the caption left no ink to measure");
}

void TestCaptions::noTextCut_data()
{
    QTest::addColumn<QString>("window");
    for (const char* name : {"Form7", "Form1", "Form2", "Form3", "Form5", "Form6"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// A control clips what it draws to itself: a caption wider or taller than the room its control
// gives it is cut. Measured at the screen's scale, with the font each control draws in, in the
// whole pixels Qt sizes text boxes by.
void TestCaptions::noTextCut()
{
    QFETCH(QString, window);
    QWidget* form = m_run->Window(window);
    QStringList cut;
    for (QWidget* widget : form->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(form))
            continue;
        const QFontMetrics metrics(widget->font(), widget);
        QString text;
        QRect room;
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            text = button->text();
            if (auto* push = qobject_cast<QPushButton*>(button)) {
                QStyleOptionButton option;
                option.initFrom(push);
                option.text = text;
                room = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push);
            } else {
                room = captionArea(button);
            }
        } else if (auto* label = qobject_cast<QLabel*>(widget); label && label->pixmap().isNull()) {
            text = label->text();
            room = label->contentsRect();
        }
        if (text.isEmpty())
            continue;
        const int width = metrics.horizontalAdvance(text);
        if (width > room.width() || metrics.height() > widget->height())
            cut << QStringLiteral("%1 \"%2\": %3 x %4 in %5 x %6")
                       .arg(widget->objectName(), text)
                       .arg(width)
                       .arg(metrics.height())
                       .arg(room.width())
                       .arg(widget->height());
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
}

SORAMI_TEST_MAIN(TestCaptions)
#include "tst_captions.moc"
