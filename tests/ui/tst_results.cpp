// The results window: the figures of a finished quiz, its place, and how it closes.
#include <QApplication>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "engine/QuizState.h"
#include "tests/support/StartedProgram.h"
#include "tests/support/TestMain.h"
#include "ui/common/WindowLook.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"
#include "ui/windows/Unit6.h"

// Plays quizzes through a running program and checks what the results window then shows, where it
// stands and what closing it leaves behind. Qt Test calls init before each data row and cleanup
// after it, so a row starts with a new program at the setup window and inherits no moved window or
// typed name. Apart from windowAtCreation, the tests start a quiz from Form1, finish it with
// chosen counts of right and wrong answers, and then read Form6. The helpers reach the window
// through m_run, so they work only between init and cleanup.
class TestResults final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowAtCreation();
    void figures_data();
    void figures();
    void placement_data();
    void placement();
    void closing_data();
    void closing();
    void onlyTheButtonTakesFocus();
    void secondQuizShowsNewFigures();
    void longNameStaysOnItsPanel_data();
    void longNameStaysOnItsPanel();

private:
    QLabel* label(const char* name);
    QPushButton* button();

    // Owned here and replaced for each row. Widget pointers taken from it must not be kept past
    // cleanup.
    std::unique_ptr<StartedProgram> m_run;
};

void TestResults::init()
{
    m_run = std::make_unique<StartedProgram>();
    // A failed check in init makes Qt Test skip the test body, so the tests can rely on the setup
    // window having been reached.
    QVERIFY(m_run->ReachSetup());
}

void TestResults::cleanup() { m_run.reset(); }

QLabel* TestResults::label(const char* name)
{
    return Control<QLabel>(m_run->Form6(), QString::fromLatin1(name));
}

QPushButton* TestResults::button() { return m_run->ResultsClose(); }

// Checks the window before any quiz has been finished, so the texts and sizes here are the ones it
// is built with. The order matters: the hidden state has to be read before the show() near the
// end.
void TestResults::windowAtCreation()
{
    TForm6* form6 = m_run->Form6();
    QVERIFY(form6->isHidden());
    QVERIFY(!form6->isEnabled());
    QCOMPARE(form6->windowTitle(), QStringLiteral(":::Sorami [Hiragana and Katakana]:::"));
    QCOMPARE(form6->size(), QSize(484, 323));
    // With this attribute set, Qt would delete the window when it closes, and the next quiz in the
    // same run would have no window to show its results in.
    QVERIFY(!form6->testAttribute(Qt::WA_DeleteOnClose));

    QLabel* image1 = m_run->ResultsBackground();
    QCOMPARE(image1->geometry(), QRect(0, 0, 484, 323));

    QPushButton* button1 = button();
    QCOMPARE(button1->text(), QStringLiteral(":::::[Close]:::::"));
    QCOMPARE(button1->geometry(), QRect(40, 272, 145, 25));
    QCOMPARE(button1->font().family(), VerdanaFamily());
    QCOMPARE(button1->font().pointSize(), 8);
    QVERIFY(!button1->font().bold());
    // A focused push button answers Enter and Return only while it is auto-default or default;
    // Space clicks it either way. The "enter" and "return" rows of closing() depend on this.
    QVERIFY(button1->autoDefault());

    const struct {
        const char* name;
        QPoint at;
        const char* text;
    } figures[] = {{"Label1", {72, 100}, "Tarvinel"},
                   {"Label2", {176, 147}, "999"},
                   {"Label3", {177, 175}, "333"},
                   {"Label4", {177, 203}, "666"},
                   {"Label5", {132, 240}, "33%"}};
    for (const auto& figure : figures) {
        QLabel* l = label(figure.name);
        QCOMPARE(l->pos(), figure.at);
        QCOMPARE(l->text(), QString::fromLatin1(figure.text));
        QCOMPARE(l->font().family(), VerdanaFamily());
        QCOMPARE(l->font().pointSize(), 12);
        QVERIFY(l->font().bold());
        QCOMPARE(l->palette().color(QPalette::Active, QPalette::WindowText), QColor(Qt::white));
        // The labels lie over the background picture, and a filled background would cover it with
        // a plain rectangle behind the text.
        QVERIFY(!l->autoFillBackground());
    }

    // The picture may be decoded no sooner than the window is first shown.
    form6->show();
    QVERIFY(!image1->pixmap().isNull());
    // Measured in device-independent pixels, so the check holds on a dense screen too: at a ratio
    // of 2, a pixmap of 968 by 646 pixels still counts as 484 by 323.
    QCOMPARE(image1->pixmap().deviceIndependentSize().toSize(), QSize(484, 323));
}

void TestResults::figures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("correct");
    QTest::addColumn<int>("wrong");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("seven of ten") << "Aiko" << 10 << 7 << 3 << QStringList{"Aiko", "10", "7", "3", "70%"};
    QTest::newRow("all right") << "Ken" << 10 << 10 << 0 << QStringList{"Ken", "10", "10", "0", "100%"};
    QTest::newRow("all wrong") << "Ken" << 10 << 0 << 10 << QStringList{"Ken", "10", "0", "10", "0%"};
    // 1 of 8 is 12.5%, exactly between two whole numbers, and goes to the even one, 12. The next
    // row's 3 of 8 is 37.5% and goes up to 38. Rounding halves always up would give 13 in the
    // first row, and cutting off the fraction would give 37 in the second, so the two rows
    // together pin the rule.
    QTest::newRow("one of eight, halfway to even")
        << "Mei" << 8 << 1 << 7 << QStringList{"Mei", "8", "1", "7", "12%"};
    QTest::newRow("three of eight, halfway to even")
        << "Mei" << 8 << 3 << 5 << QStringList{"Mei", "8", "3", "5", "38%"};
    QTest::newRow("empty name") << "" << 25 << 20 << 5 << QStringList{"", "25", "20", "5", "80%"};
    // Too wide for the panel at the figures' size: drawn smaller (longNameStaysOnItsPanel).
    QTest::newRow("long name") << "Wwwwwwwwwwwwww" << 999 << 999 << 0
                               << QStringList{"Wwwwwwwwwwwwww", "999", "999", "0", "100%"};
}

void TestResults::figures()
{
    QFETCH(QString, name);
    QFETCH(int, length);
    QFETCH(int, correct);
    QFETCH(int, wrong);
    QFETCH(QStringList, shown);

    QVERIFY(m_run->StartNamedQuiz(name, length));
    QVERIFY(m_run->FinishQuiz(correct, wrong));

    const char* names[] = {"Label1", "Label2", "Label3", "Label4", "Label5"};
    const QPoint places[] = {{72, 100}, {176, 147}, {177, 175}, {177, 203}, {132, 240}};
    for (int i = 0; i < 5; ++i) {
        QLabel* l = label(names[i]);
        // The expected texts stand in the order of the labels: name, length, right, wrong,
        // percentage.
        QCOMPARE(l->text(), shown[i]);
        // Left-aligned at its place, as wide as its text; a name drawn smaller stands on the
        // line a name of the figures' size stands on.
        QFont figuresFont = l->font();
        // Only the size is changed in a copy of the label's own font, so family and weight stay
        // the same and the two ascents can be compared.
        figuresFont.setPointSize(12);
        QCOMPARE(l->x(), places[i].x());
        // Compares baselines, not top edges. A smaller font has a smaller ascent, so its label
        // must sit lower by the difference: with ascents of 16 and 11, for example, the top moves
        // down by 5.
        QCOMPARE(l->y() + l->fontMetrics().ascent(), places[i].y() + QFontMetrics(figuresFont).ascent());
        if (l->font().pointSizeF() == 12)
            QCOMPARE(l->pos(), places[i]);
        QCOMPARE(l->size(), l->sizeHint());
        QVERIFY(l->isVisible());
    }
}

void TestResults::placement_data()
{
    QTest::addColumn<QPoint>("setupAt");
    QTest::addColumn<QPoint>("quizMovedTo");

    QTest::newRow("quiz window not moved") << QPoint(120, 90) << QPoint(120, 90);
    QTest::newRow("quiz window moved by the learner") << QPoint(120, 90) << QPoint(313, 217);
    QTest::newRow("quiz window moved to the corner") << QPoint(60, 40) << QPoint(0, 0);
}

void TestResults::placement()
{
    QFETCH(QPoint, setupAt);
    QFETCH(QPoint, quizMovedTo);

    // The setup window must be moved before the quiz starts, because the quiz window takes its
    // position from it at that moment.
    m_run->Form1()->move(setupAt);
    QVERIFY(m_run->StartNamedQuiz(QStringLiteral("Aiko"), 10));
    QCOMPARE(m_run->Form2()->pos(), setupAt);
    // From here the two positions differ in the second and third rows: with the setup window at
    // (120, 90) and the quiz window dragged to (313, 217), the results must open at (313, 217) and
    // the setup window return to (120, 90).
    m_run->Form2()->move(quizMovedTo);

    QVERIFY(m_run->FinishQuiz(6, 4));
    QCOMPARE(m_run->Form6()->pos(), quizMovedTo);

    QTest::mouseClick(button(), Qt::LeftButton);
    QVERIFY(m_run->Form6()->isHidden());
    // The setup window comes back where the quiz began, not where it ended.
    QCOMPARE(m_run->Form1()->pos(), setupAt);
}

void TestResults::closing_data()
{
    QTest::addColumn<QString>("how");

    QTest::newRow("Close button clicked") << "click";
    QTest::newRow("title-bar close") << "close";
    QTest::newRow("Enter") << "enter";
    QTest::newRow("Return") << "return";
    QTest::newRow("Space") << "space";
}

void TestResults::closing()
{
    QFETCH(QString, how);

    m_run->Form1()->move(150, 110);
    QVERIFY(m_run->StartNamedQuiz(QStringLiteral("Aiko"), 10));
    QVERIFY(m_run->FinishQuiz(7, 3));
    TForm6* form6 = m_run->Form6();
    // Turns null if the window is deleted, so a window destroyed by closing fails the check below
    // before form6 is used again.
    QPointer<TForm6> alive(form6);

    // The keys go to the native window, not to the button, so they arrive only if the button
    // really has the focus. Key_Enter is the key on the number pad and Key_Return the main one.
    if (how == QLatin1String("click"))
        QTest::mouseClick(button(), Qt::LeftButton);
    else if (how == QLatin1String("close"))
        QVERIFY(form6->close());
    else if (how == QLatin1String("enter"))
        QTest::keyClick(form6->windowHandle(), Qt::Key_Enter);
    else if (how == QLatin1String("return"))
        QTest::keyClick(form6->windowHandle(), Qt::Key_Return);
    else
        QTest::keyClick(form6->windowHandle(), Qt::Key_Space);

    QVERIFY(alive);
    QVERIFY(form6->isHidden());
    // The window is created disabled (see windowAtCreation) but stays enabled once it has been
    // used and closed.
    QVERIFY(form6->isEnabled());
    QCOMPARE(m_run->VisibleWindows(), QStringLiteral("Form1"));
    QVERIFY(m_run->Form1()->isEnabled());
    QVERIFY(m_run->Form2()->isEnabled());
    QVERIFY(m_run->Form2()->isHidden());
    QCOMPARE(m_run->Form1()->pos(), QPoint(150, 110));
    QVERIFY(QTest::qWaitForWindowActive(m_run->Form1()));
}

void TestResults::onlyTheButtonTakesFocus()
{
    QVERIFY(m_run->StartNamedQuiz(QStringLiteral("Aiko"), 10));
    QVERIFY(m_run->FinishQuiz(5, 5));
    TForm6* form6 = m_run->Form6();
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(button()));
    // findChildren also goes into nested children, so a focusable widget added anywhere in the
    // window fails here.
    for (QWidget* child : form6->findChildren<QWidget*>()) {
        if (child != button())
            QCOMPARE(child->focusPolicy(), Qt::NoFocus);
    }
    // Tab has nowhere else to go.
    QTest::keyClick(form6->windowHandle(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(button()));
    QVERIFY(form6->isVisible());
}

// Plays two quizzes in one program run, so the same labels are filled twice and nothing of the
// first result may remain: 1 right of 25 must read 4%, not the earlier 100%.
void TestResults::secondQuizShowsNewFigures()
{
    QVERIFY(m_run->StartNamedQuiz(QStringLiteral("Aiko"), 10));
    QVERIFY(m_run->FinishQuiz(10, 0));
    QTest::mouseClick(button(), Qt::LeftButton);
    QVERIFY(QTest::qWaitForWindowActive(m_run->Form1()));

    m_run->Form1()->move(30, 20);
    QVERIFY(m_run->StartNamedQuiz(QStringLiteral("Ken"), 25));
    m_run->Form2()->move(200, 180);
    QVERIFY(m_run->FinishQuiz(1, 24));
    QCOMPARE(m_run->Form6()->pos(), QPoint(200, 180));
    QCOMPARE(m_run->ResultName()->text(), QStringLiteral("Ken"));
    QCOMPARE(m_run->ResultCount()->text(), QStringLiteral("25"));
    QCOMPARE(m_run->ResultCorrect()->text(), QStringLiteral("1"));
    QCOMPARE(m_run->ResultWrong()->text(), QStringLiteral("24"));
    QCOMPARE(m_run->ResultPercent()->text(), QStringLiteral("4%"));
    // The label has to be fitted again to its new text, not left at the size of the old one.
    QCOMPARE(m_run->ResultCount()->size(), m_run->ResultCount()->sizeHint());
    QCOMPARE(m_run->VisibleWindows(), QStringLiteral("Form6"));
}

void TestResults::longNameStaysOnItsPanel_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("throughInputMethod");
    // "as is": at the figures' 12 pt; "smaller": whole, in a smaller size; "cut": at the
    // smallest size, its end behind an ellipsis.
    QTest::addColumn<QString>("drawn");
    QTest::newRow("one letter") << "A" << false << "as is";
    QTest::newRow("short") << "Ken" << false << "as is";
    QTest::newRow("fourteen narrow") << "iiiiiiiiiiiiii" << false << "as is";
    QTest::newRow("fourteen capitals") << "ABCDEFGHIJKLMN" << false << "smaller";
    QTest::newRow("fourteen of the widest letter") << "WWWWWWWWWWWWWW" << false << "cut";
    QTest::newRow("one kana") << QString::fromUtf8("あ") << true << "as is";
    QTest::newRow("short kana") << QString::fromUtf8("さくら") << true << "as is";
    QTest::newRow("fourteen kana") << QString::fromUtf8("あいうえおかきくけこさしすせ") << true << "smaller";
    QTest::newRow("fourteen kana, small and voiced")
        << QString::fromUtf8("ぎゃぎゅぎょじゃじゅじょびゃ") << true << "smaller";
}

void TestResults::longNameStaysOnItsPanel()
{
    QFETCH(QString, name);
    QFETCH(bool, throughInputMethod);
    QFETCH(QString, drawn);
    m_run->Form1()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_run->Form1()));
    QLineEdit* box = m_run->NameBox();
    box->clear();
    // QTest::keyClicks sends Latin characters only, so kana has to be committed to the box as an
    // input method does it.
    if (throughInputMethod) {
        // As an input method hands over what the learner composed.
        QInputMethodEvent commit;
        commit.setCommitString(name);
        QCoreApplication::sendEvent(box, &commit);
    } else {
        QTest::keyClicks(box, name);
    }
    // Makes sure the box took the whole name, so that a shortened text further down can only come
    // from the results window.
    QCOMPARE(box->text(), name);
    QVERIFY(m_run->StartQuiz(7, QStringLiteral("1")));
    QVERIFY(m_run->FinishQuiz(1, 0));
    QLabel* shown = m_run->ResultName();
    // The panel's torn right edge runs down x = 223.
    QVERIFY2(shown->geometry().right() < 223 - 4, qPrintable(QString::number(shown->geometry().right())));
    // Left-aligned at its place, on the line a name of the figures' size stands on.
    const int baseline = 100 + QFontMetrics(look::VerdanaWithKana(12, true)).ascent();
    QCOMPARE(shown->x(), 72);
    QCOMPARE(shown->y() + shown->fontMetrics().ascent(), baseline);
    QCOMPARE(shown->size(), shown->sizeHint());
    // Only the drawing is shortened; the quiz state keeps the full name even in the "cut" row.
    QCOMPARE(QString::fromStdString(m_run->State().PlayerName), name);
    const qreal points = shown->font().pointSizeF();
    QCOMPARE(shown->font().bold(), true);
    QCOMPARE(shown->font().family(), VerdanaFamily());
    if (drawn == QLatin1String("as is")) {
        QCOMPARE(shown->text(), name);
        QCOMPARE(shown->pos(), QPoint(72, 100));
        QCOMPARE(points, 12.0);
        QCOMPARE(shown->accessibleName(), QString());
    } else if (drawn == QLatin1String("smaller")) {
        QCOMPARE(shown->text(), name);
        // The lower bound is included: a name that just fits at 7.5 points is still shown whole.
        QVERIFY(points < 12 && points >= 7.5);
        QCOMPARE(shown->accessibleName(), QString());
    } else {
        QCOMPARE(points, 7.5);
        QVERIFY(shown->text().endsWith(QChar(0x2026)));
        // The ellipsis is a single character, so chopping one off leaves the part of the name that
        // was kept, which must be its beginning.
        QVERIFY(name.startsWith(shown->text().chopped(1)));
        // A screen reader reads the name whole.
        QCOMPARE(shown->accessibleName(), name);
    }

    // The next quiz's short name is drawn at the figures' size again.
    QTest::mouseClick(button(), Qt::LeftButton);
    QTRY_VERIFY(m_run->Form1()->isVisible());
    QVERIFY(m_run->StartNamedQuiz(QStringLiteral("Ken"), 10));
    QVERIFY(m_run->FinishQuiz(10, 0));
    QCOMPARE(m_run->ResultName()->text(), QStringLiteral("Ken"));
    // The label is reused, so a size reduced for the long name must be set back to 12 for a short
    // one.
    QCOMPARE(m_run->ResultName()->font().pointSizeF(), 12.0);
}

SORAMI_TEST_MAIN(TestResults)
#include "tst_results.moc"
