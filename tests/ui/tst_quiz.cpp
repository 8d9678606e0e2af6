// The quiz window: the kana, the answer box, the verdicts, the progress and the end.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QWindow>

#include "engine/KanaCatalogue.h"
#include "engine/QuizState.h"
#include "resources/Pictures.h"
#include "tests/support/Keyboard.h"
#include "tests/support/StartedProgram.h"
#include "tests/support/TestMain.h"
#include "ui/common/MessageBox.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"
#include "ui/windows/Unit3.h"
#include "ui/windows/Unit5.h"
#include "ui/windows/Unit6.h"

namespace {

using keyboard::Focused;

// The quiz window's controls by role.
struct QuizControls {
    // The pointers are borrowed from the running program, so a QuizControls is built after its
    // StartedProgram and must not be used once that is gone.
    explicit QuizControls(const ProgramDriver& run)
        : answerBox(run.AnswerBox()), check(run.CheckButton()), next(run.NextButton()),
          answer(run.AnswerLabel()), progress(run.ProgressLabel()), kana(run.KanaPicture()),
          correct(run.CorrectVerdict()), mistake(run.MistakeVerdict()), hBadge(run.HiraganaBadge()),
          kBadge(run.KatakanaBadge())
    {
    }
    QLineEdit* answerBox;
    QPushButton* check;
    QPushButton* next;
    QLabel* answer;
    QLabel* progress;
    QLabel* kana;
    QLabel* correct;
    QLabel* mistake;
    QLabel* hBadge;
    QLabel* kBadge;
};

// Reads the question on screen at the moment of the call. NEXT replaces CurrentIndex, so the
// answer to a question has to be fetched, or its index kept, before moving on.
QString expected(const sorami::QuizState& state)
{
    return QString::fromStdString(sorami::AnswerText(state.CurrentIndex));
}

// Checks the state in which an answer can be typed. The progress is passed in because a new
// question still shows the count of the verdict before it: empty on the first question, "1/10" on
// the second. A failed check returns from this helper alone, so a caller that goes on must ask
// QTest::currentTestFailed() itself.
void verifyQuestionShown(const QuizControls& c, const QString& progress)
{
    QVERIFY(c.answerBox->isEnabled());
    QCOMPARE(c.answerBox->text(), QString());
    QCOMPARE(Focused(), c.answerBox);
    QVERIFY(c.check->isEnabled());
    QVERIFY(!c.next->isEnabled());
    // isHidden() reads the label's own state, where isVisible() would also be false just because
    // the window around it is hidden.
    QVERIFY(c.correct->isHidden());
    QVERIFY(c.mistake->isHidden());
    QCOMPARE(c.answer->text(), QString());
    QCOMPARE(c.progress->text(), progress);
    QCOMPARE(c.kana->pixmap().size(), QSize(180, 180));
}

// Checks the state after an answer was judged: the typed text stays in the box, now disabled, and
// the focus has moved to NEXT. The caller passes the expected answer, which it must take from the
// question that was judged and not from a later one.
void verifyVerdictShown(const QuizControls& c, const QString& typed, bool right, const QString& answer,
                        const QString& progress)
{
    QVERIFY(!c.answerBox->isEnabled());
    QCOMPARE(c.answerBox->text(), typed);
    QVERIFY(!c.check->isEnabled());
    QVERIFY(c.next->isEnabled());
    QCOMPARE(Focused(), c.next);
    // Comparing both labels with the same flag shows that exactly one verdict is up: a right
    // answer needs the first visible and the second not.
    QCOMPARE(c.correct->isVisible(), right);
    QCOMPARE(c.mistake->isVisible(), !right);
    QCOMPARE(c.answer->text(), answer);
    QCOMPARE(c.progress->text(), progress);
}

// The badges of the question on screen, as H, K or nothing.
QString badges(const QuizControls& c)
{
    // With both badges up this gives "HK", which matches neither "H" nor "K", so comparing with
    // one letter also shows that the other badge is away.
    return QString(c.hBadge->isVisible() ? "H" : "") + QString(c.kBadge->isVisible() ? "K" : "");
}

} // namespace

// The quiz window: question and verdict, the keyboard, the end of a quiz,
// Main Menu and Quit.
class TestQuiz final : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs the private slots as tests, and a slot ending in _data fills the rows for the
    // test of the same name, which then runs once for each row. The tests share no members: each
    // one builds its own StartedProgram, so no quiz carries over from one to the next.
    void controls_data();
    void controls();
    void startingTexts();
    void drawingOrderAndMenu();
    void kanaDrawnTransparently();
    void keyboardOnlyQuiz_data();
    void keyboardOnlyQuiz();
    void enterChecksOnce_data();
    void enterChecksOnce();
    void lockedWindowTakesNoEnter();
    void emptyAnswerChangesNothing();
    void answersAsTyped_data();
    void answersAsTyped();
    void fourCharactersAtMost();
    void checkAndSpaceButtons();
    void strangeError();
    void mainMenu_data();
    void mainMenu();
    void quitAnsweredNo();
    void overlaysKeepOrRestoreFocus_data();
    void overlaysKeepOrRestoreFocus();
    void ownBoxAndOtherWindowsKeepFocus();
    void hintBadges_data();
    void hintBadges();
    void placementsAroundResults();
};

// A row with -1 points skips the font checks, and the text column is compared for push buttons
// alone, so the empty text of Edit1 and of the pictures is not checked here.
void TestQuiz::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("bold");

    QTest::newRow("Image2") << "Image2" << QRect(0, 0, 484, 320) << "" << -1 << false;
    QTest::newRow("Image6") << "Image6" << QRect(425, 125, 33, 33) << "" << -1 << false;
    QTest::newRow("Image5") << "Image5" << QRect(424, 125, 33, 33) << "" << -1 << false;
    QTest::newRow("Image3") << "Image3" << QRect(272, 184, 145, 41) << "" << -1 << false;
    QTest::newRow("Image4") << "Image4" << QRect(282, 185, 137, 49) << "" << -1 << false;
    QTest::newRow("Edit1") << "Edit1" << QRect(264, 96, 65, 24) << "" << 10 << true;
    QTest::newRow("Button1") << "Button1" << QRect(344, 96, 75, 25) << "[:: Check ::]" << 10 << true;
    QTest::newRow("Button2") << "Button2" << QRect(266, 128, 153, 25) << ">> NEXT >>" << 10 << false;
}

// One body serves pictures, buttons and the edit box: the geometry is checked for all of them, and
// the casts below pick the further checks that fit the kind of control.
void TestQuiz::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, box);
    QFETCH(QString, text);
    QFETCH(int, points);
    QFETCH(bool, bold);

    StartedProgram run;
    QWidget* control = Control<QWidget>(run.Form2(), name);
    QCOMPARE(control->geometry(), box);
    if (auto* button = qobject_cast<QPushButton*>(control)) {
        QCOMPARE(button->text(), text);
        QVERIFY(button->autoDefault());
        // The whole caption shows: none of it falls outside the button's inside.
        QStyleOptionButton option;
        // Copies the button's rectangle, state and font metrics into the option, from which the
        // style works out how much room the caption has. For Button1 that room lies within a box
        // 75 pixels wide, and its caption is measured in the button's own bold font.
        option.initFrom(button);
        const QRect inside = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        QVERIFY2(QFontMetrics(button->font()).horizontalAdvance(text) <= inside.width(),
                 qPrintable(QStringLiteral("%1 px in %2 px")
                                .arg(QFontMetrics(button->font()).horizontalAdvance(text))
                                .arg(inside.width())));
    }
    if (auto* picture = qobject_cast<QLabel*>(control)) {
        // Drawn at its own size from the top-left corner, cut off by the box; the background
        // decoded no sooner than the window is first shown.
        run.Form2()->show();
        QVERIFY(!picture->pixmap().isNull());
        QVERIFY(!picture->hasScaledContents());
        QCOMPARE(picture->alignment(), Qt::AlignLeft | Qt::AlignTop);
        // Of the pictures listed, the background alone starts shown; the two badges and the two
        // verdicts wait hidden until a quiz needs them.
        QCOMPARE(picture->isHidden(), name != QLatin1String("Image2"));
    }
    if (points > 0) {
        QCOMPARE(control->font().pointSize(), points);
        QCOMPARE(control->font().bold(), bold);
    }
}

void TestQuiz::startingTexts()
{
    StartedProgram run;
    QuizControls c(run);
    QCOMPARE(c.answerBox->maxLength(), 4);
    QVERIFY(!c.next->isEnabled());
    // Both texts start empty; the kana box stands where creation moved it.
    QCOMPARE(c.progress->text(), QString());
    QCOMPARE(c.progress->pos(), QPoint(323, 159));
    QCOMPARE(c.progress->font().pointSize(), 16);
    QCOMPARE(c.answer->pos(), QPoint(323, 240));
    QCOMPARE(c.answer->font().pointSize(), 20);
    QVERIFY(c.answer->font().bold());
    QCOMPARE(c.answer->palette().color(QPalette::WindowText), QColor(Qt::white));
    QCOMPARE(c.progress->palette().color(QPalette::WindowText), QColor(Qt::white));
    QCOMPARE(c.kana->pos(), QPoint(30, 90));
}

void TestQuiz::drawingOrderAndMenu()
{
    StartedProgram run;
    QStringList order;
    // Qt paints sibling widgets in the order of this list, later ones on top. The background
    // Image2 therefore has to come first, or it would cover the kana, the verdicts and the
    // buttons. Children that are not widgets take no part in the drawing and are left out.
    for (QObject* child : run.Form2()->centralWidget()->children()) {
        if (child->isWidgetType())
            order << child->objectName();
    }
    QCOMPARE(order, QStringList({"Image2", "Image6", "Image5", "Image1", "Label2", "Image3", "Image4",
                                 "Label4", "Edit1", "Button1", "Button2"}));

    const QList<QAction*> menus = run.Form2()->menuBar()->actions();
    QCOMPARE(menus.size(), 2);
    QCOMPARE(menus[0]->text(), QStringLiteral("File"));
    QCOMPARE(menus[1]->text(), QStringLiteral("Help"));
    QStringList items;
    for (QAction* menu : menus) {
        for (QAction* item : menu->menu()->actions()) {
            // Joining name and caption lets the single comparison below check the names, the texts
            // and the order of the items across both menus.
            items << item->objectName() + QLatin1Char('=') + item->text();
            QVERIFY(item->shortcut().isEmpty());
        }
    }
    QCOMPARE(items, QStringList({"MainMenu2=Main Menu", "Quit1=Quit", "About1=About...", "N1=Help..."}));
}

// Rebuilds from the two source pictures what each pixel of the kana box should show, and compares
// that with what the window really draws there.
void TestQuiz::kanaDrawnTransparently()
{
    StartedProgram run;
    QVERIFY(run.ReachSetup());
    QVERIFY(run.StartQuiz(1));
    QuizControls c(run);
    QWidget* form2 = run.Form2();
    const QImage ground =
        pictures::LoadArtwork(pictures::QuizBackground, 1.0).convertToFormat(QImage::Format_RGB32);

    // Three questions in turn, so each picture is seen drawn over the background anew
    // rather than over the one before.
    for (int question = 1; question <= 3; ++question) {
        QCOMPARE(c.kana->geometry(), QRect(30, 90, 180, 180));
        // What the learner sees there: the glyph in its own colours, and the quiz
        // background wherever the picture has its background colour, that of its
        // bottom-left pixel.
        const QImage seen =
            c.kana->parentWidget()->grab(c.kana->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
        // The picture is looked up afresh from CurrentIndex in each round, so it is the one
        // belonging to the question now on screen.
        const QImage source =
            pictures::LoadKanaPicture(QString::fromStdString(sorami::PictureName(run.State().CurrentIndex)));
        QCOMPARE(seen.size(), source.size());
        // The alpha bits are forced to opaque here and in the comparisons below, so that two
        // pixels differ by their colour alone.
        const QRgb background = source.pixel(0, source.height() - 1) | 0xFF000000u;
        int glyph = 0;
        int groundShown = 0;
        for (int y = 0; y < source.height(); ++y) {
            for (int x = 0; x < source.width(); ++x) {
                const QRgb own = source.pixel(x, y) | 0xFF000000u;
                const bool isBackground = own == background;
                // The box stands at (30, 90) on the background, so pixel (10, 20) of the picture
                // lies over pixel (40, 110) of the background. That pixel is expected wherever the
                // picture has its background colour.
                const QRgb expectedPixel = isBackground ? ground.pixel(30 + x, 90 + y) | 0xFF000000u : own;
                if ((seen.pixel(x, y) | 0xFF000000u) != expectedPixel)
                    QFAIL(qPrintable(QStringLiteral("question %1, pixel %2,%3").arg(question).arg(x).arg(y)));
                (isBackground ? groundShown : glyph) += 1;
            }
        }
        // Both kinds of pixel must have occurred. A picture of a single colour would otherwise
        // pass without showing that the glyph is drawn or that the background comes through.
        QVERIFY(glyph > 0);
        QVERIFY(groundShown > 0);

        keyboard::Type(Focused(), QStringLiteral("zz"));
        // The first Return checks the wrong answer, the second presses NEXT and brings up the next
        // kana.
        keyboard::PressIn(form2, Qt::Key_Return);
        keyboard::PressIn(form2, Qt::Key_Return);
    }
}

// The string of answers also sets the number of rounds, so its length has to equal the length of
// the quiz: ten letters for button 1, and as many as the custom number says for button 7, such as
// "RWR" for 3.
void TestQuiz::keyboardOnlyQuiz_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("custom");
    QTest::addColumn<QString>("answers"); // R right, W wrong

    QTest::newRow("Easy, all right") << 1 << ""
                                     << "RRRRRRRRRR";
    QTest::newRow("Easy, all wrong") << 1 << ""
                                     << "WWWWWWWWWW";
    QTest::newRow("custom 3, mixed") << 7 << "3"
                                     << "RWR";
    QTest::newRow("custom 1") << 7 << "1"
                              << "W";
}

// Plays a whole quiz with typed text and Return. Every round goes through the question state, the
// verdict state and the draw that follows, and the end is checked after the loop.
void TestQuiz::keyboardOnlyQuiz()
{
    QFETCH(int, button);
    QFETCH(QString, custom);
    QFETCH(QString, answers);

    StartedProgram run;
    QVERIFY(run.ReachSetup());
    QVERIFY(run.StartQuiz(button, custom));
    TForm2* form2 = run.Form2();
    QuizControls c(run);
    const int length = answers.size();
    // Set at each verdict and checked again at the next question, so the count must survive NEXT.
    // In "RWR" the second question still shows "1/3".
    QString progress; // empty during the first question

    int right = 0;
    for (int i = 0; i < length; ++i) {
        verifyQuestionShown(c, progress);
        // A check that fails inside the helper leaves only the helper. Without this return the
        // loop would go on typing into a window that is not in the expected state.
        if (QTest::currentTestFailed())
            return;
        const bool isRight = answers[i] == QLatin1Char('R');
        const QString typed = isRight ? expected(run.State()).toLower() : QStringLiteral("xq");
        // Kept because NEXT overwrites CurrentIndex, while the verdict and the list of recent
        // questions are still compared with the question that was answered.
        const int asked = run.State().CurrentIndex;
        keyboard::Type(Focused(), typed);
        keyboard::PressIn(form2, Qt::Key_Return);
        progress = QStringLiteral("%1/%2").arg(i + 1).arg(length);
        right += isRight ? 1 : 0;
        verifyVerdictShown(c, typed, isRight, QString::fromStdString(sorami::AnswerText(asked)), progress);
        if (QTest::currentTestFailed())
            return;
        // Judging an answer draws nothing: the kana stays the same until NEXT.
        QCOMPARE(run.State().CurrentIndex, asked);

        keyboard::PressIn(form2, Qt::Key_Return);
        // NEXT always draws first, also after the last answer.
        QVERIFY(run.State().CurrentIndex != asked);
        // The newest question stands first and the one before it second: if 12 was asked and 40 is
        // drawn, the list begins 40, 12.
        QCOMPARE(run.State().RecentIndices[0], run.State().CurrentIndex);
        QCOMPARE(run.State().RecentIndices[1], asked);
    }

    // The NEXT after the last answer ended the quiz and opened the results.
    QVERIFY(run.Form6()->isVisible());
    QVERIFY(run.Form6()->isEnabled());
    // At this point the two older windows are asked only whether they are locked. Whether they are
    // hidden is asked after the results window has become active.
    QVERIFY(!run.Form1()->isEnabled());
    QVERIFY(!form2->isEnabled());
    QVERIFY(QTest::qWaitForWindowActive(run.Form6()));
    QVERIFY(form2->isHidden());
    QVERIFY(run.Form1()->isHidden());
    // The end of the quiz clears the count of questions asked but leaves the right and wrong
    // counts standing: "RWR" ends with 0 asked, 2 right and 1 wrong.
    QCOMPARE(run.State().AskedCount, 0.0);
    QCOMPARE(run.State().CorrectCount, double(right));
    QCOMPARE(run.State().WrongCount, length - right);
    // The window is left as a reset leaves it.
    QCOMPARE(c.progress->text(), QString());
    QCOMPARE(c.answer->text(), QString());
    QCOMPARE(c.answerBox->text(), QString());
    // The window itself is disabled; its controls are as the reset set them.
    QVERIFY(c.answerBox->isEnabledTo(form2));
    QVERIFY(c.check->isEnabledTo(form2));
    QVERIFY(!c.next->isEnabledTo(form2));
    // The quiz ran from the first question to the results without putting a message box in the
    // learner's way.
    QVERIFY(MessageBox::RecordedTexts().isEmpty());
}

// Return and the keypad's Enter are two different keys in Qt, and a modifier changes the event
// again. All the rows expect the same result: one check and no further step.
void TestQuiz::enterChecksOnce_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    QTest::newRow("Shift+Return") << int(Qt::Key_Return) << int(Qt::ShiftModifier);
    QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier);
    QTest::newRow("Alt+Return") << int(Qt::Key_Return) << int(Qt::AltModifier);
    QTest::newRow("Ctrl+Shift+keypad Enter")
        << int(Qt::Key_Enter) << int(Qt::ControlModifier | Qt::ShiftModifier | Qt::KeypadModifier);
}

void TestQuiz::enterChecksOnce()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);

    StartedProgram run;
    QVERIFY(run.ReachSetup());
    QVERIFY(run.StartQuiz(1));
    QuizControls c(run);
    const QString answer = expected(run.State());
    keyboard::Type(Focused(), answer);
    keyboard::PressIn(run.Form2(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // The verdict, not the next question: the Enter was not also a press of NEXT.
    verifyVerdictShown(c, answer, true, answer, QStringLiteral("1/10"));
}

void TestQuiz::lockedWindowTakesNoEnter()
{
    StartedProgram run;
    QVERIFY(run.ReachSetup());
    QVERIFY(run.StartQuiz(1));
    QuizControls c(run);
    keyboard::Type(Focused(), QStringLiteral("zz"));
    // Locked by an overlay, the window ignores even a key sent straight to the box.
    run.Form2()->setEnabled(false);
    // Sent to the answer box itself and not through the window, so it is the lock that has to stop
    // it.
    keyboard::Press(c.answerBox, Qt::Key_Return);
    // With the window disabled, isEnabled() would be false for NEXT in any case. isEnabledTo()
    // leaves the window out and tells whether the check switched the button on.
    QVERIFY(!c.next->isEnabledTo(run.Form2()));
    QVERIFY(c.mistake->isHidden());
    QCOMPARE(run.State().AskedCount, 0.0);
}

// Tries both ways of checking, the Return key and the button. After each one the window must still
// be in its question state, with the focus in the box and no progress shown.
void TestQuiz::emptyAnswerChangesNothing()
{
    StartedProgram run;
    QVERIFY(run.ReachSetup());
    QVERIFY(run.StartQuiz(1));
    QuizControls c(run);
    keyboard::PressIn(run.Form2(), Qt::Key_Return);
    verifyQuestionShown(c, QString());
    // click() works the button without moving the focus to it, so the focus check that follows
    // still finds the answer box focused.
    c.check->click();
    verifyQuestionShown(c, QString());
    QCOMPARE(run.State().AskedCount, 0.0);
}

void TestQuiz::answersAsTyped_data()
{
    // In the typed text, "@" stands for the expected romanisation in capitals
    // and "%" for it in small letters.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("right");
    QTest::newRow("capitals") << "@" << true;
    QTest::newRow("small letters") << "%" << true;
    QTest::newRow("one space is an answer, and wrong") << " " << false;
    QTest::newRow("no trimming") << " %" << false;
}

void TestQuiz::answersAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(bool, right);

    StartedProgram run;
    QVERIFY(run.ReachSetup());
    QVERIFY(run.StartQuiz(1));
    QuizControls c(run);
    // Built here and not in the table, because the kana is drawn at random only once the quiz has
    // started. For an answer SHI the row " %" becomes " shi", which is judged wrong because of its
    // leading space.
    typed.replace(QLatin1Char('@'), expected(run.State()));
    typed.replace(QLatin1Char('%'), expected(run.State()).toLower());
    // The box holds four characters, so the text is cut to what it can take. Otherwise the
    // comparison of the box with the typed text would fail for a longer one.
    typed = typed.left(4);
    keyboard::Type(Focused(), typed);
    keyboard::PressIn(run.Form2(), Qt::Key_Return);
    verifyVerdictShown(c, typed, right, expected(run.State()), QStringLiteral("1/10"));
}

void TestQuiz::fourCharactersAtMost()
{
    StartedProgram run;
    QVERIFY(run.ReachSetup());
    QVERIFY(run.StartQuiz(1));
    QuizControls c(run);
    keyboard::Type(Focused(), QStringLiteral("abcde"));
    QCOMPARE(c.answerBox->text(), QStringLiteral("abcd"));
    // The box has to be emptied first: it is full at four characters, and a paste would add
    // nothing.
    c.answerBox->clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("shitsu"));
    keyboard::Press(c.answerBox, Qt::Key_V, Qt::ControlModifier);
    // A paste is cut at the limit and not refused as a whole: the first four of the six characters
    // arrive.
    QCOMPARE(c.answerBox->text(), QStringLiteral("shit"));
}

// Goes through a question without Enter. Tab takes the focus from the box to Check and Space
// presses it; the verdict puts the focus on NEXT, so a second Space moves on.
void TestQuiz::checkAndSpaceButtons()
{
    StartedProgram run;
    QVERIFY(run.ReachSetup());
    QVERIFY(run.StartQuiz(1));
    TForm2* form2 = run.Form2();
    QuizControls c(run);
    keyboard::Type(Focused(), QStringLiteral("zz"));
    keyboard::PressIn(form2, Qt::Key_Tab);
    QCOMPARE(Focused(), c.check);
    keyboard::PressIn(form2, Qt::Key_Space);
    verifyVerdictShown(c, QStringLiteral("zz"), false, expected(run.State()), QStringLiteral("1/10"));
    keyboard::PressIn(form2, Qt::Key_Space);
    // The second question keeps the count of the first until its own verdict makes it "2/10".
    verifyQuestionShown(c, QStringLiteral("1/10"));

    // A click on Check checks too.
    keyboard::Type(Focused(), QStringLiteral("zz"));
    QTest::mouseClick(c.check, Qt::LeftButton);
    verifyVerdictShown(c, QStringLiteral("zz"), false, expected(run.State()), QStringLiteral("2/10"));
}

void TestQuiz::strangeError()
{
    // The quiz is started properly and the index changed afterwards, so that the check is the
    // first step to meet a question without a kana.
    StartedProgram run;
    QVERIFY(run.ReachSetup());
    QVERIFY(run.StartQuiz(1));
    QuizControls c(run);
    // No kana on screen: nothing the catalogue can judge.
    run.State().CurrentIndex = 0;
    keyboard::Type(Focused(), QStringLiteral("ka"));
    keyboard::PressIn(run.Form2(), Qt::Key_Return);
    QCOMPARE(MessageBox::RecordedTexts(), QStringList{QStringLiteral("Strange error occured.")});
    // What ran before the failure stays done; nothing was recorded.
    QVERIFY(c.next->isEnabled());
    QVERIFY(c.answerBox->isEnabled());
    QVERIFY(c.correct->isHidden());
    QVERIFY(c.mistake->isHidden());
    QCOMPARE(run.State().AskedCount, 0.0);
}

// The four rows cross the two states the window can be in, question or verdict, with the two
// answers to the confirmation.
void TestQuiz::mainMenu_data()
{
    QTest::addColumn<bool>("verdict");
    QTest::addColumn<bool>("yes");
    QTest::newRow("question, No") << false << false;
    QTest::newRow("verdict, No") << true << false;
    QTest::newRow("question, Yes") << false << true;
    QTest::newRow("verdict, Yes") << true << true;
}

void TestQuiz::mainMenu()
{
    QFETCH(bool, verdict);
    QFETCH(bool, yes);

    StartedProgram run;
    QVERIFY(run.ReachSetup());
    const QPoint setupPlace = run.Form1()->pos();
    QVERIFY(run.StartQuiz(1));
    TForm2* form2 = run.Form2();
    QuizControls c(run);
    // One answered question, then possibly the verdict of the second.
    keyboard::Type(Focused(), QStringLiteral("zz"));
    keyboard::PressIn(form2, Qt::Key_Return);
    keyboard::PressIn(form2, Qt::Key_Return);
    if (verdict) {
        keyboard::Type(Focused(), QStringLiteral("zz"));
        keyboard::PressIn(form2, Qt::Key_Return);
    }
    // Moved away from where it opened, so that the setup window can be seen to come back at the
    // quiz window's present place and not at its own old one.
    form2->move(setupPlace + QPoint(60, 40));
    QWidget* focusBefore = Focused();
    const double asked = run.State().AskedCount;

    // The answer is laid ready before the item is chosen, because the question is put and answered
    // while the menu item is being handled.
    MessageBox::SetNextAnswer(yes);
    run.ChooseMenuItem(form2, QStringLiteral("Main Menu"));
    QCOMPARE(
        MessageBox::RecordedTexts(),
        QStringList{QStringLiteral("Do you really want to quit to main menu? All Progress will be lost.")});

    // After No everything must be as it was, including the focus. NEXT is enabled in the verdict
    // rows alone, which is why its state is compared with that flag.
    if (!yes) {
        QVERIFY(form2->isVisible());
        QVERIFY(run.Form1()->isHidden());
        QCOMPARE(Focused(), focusBefore);
        QCOMPARE(run.State().AskedCount, asked);
        QCOMPARE(c.next->isEnabled(), verdict);
        return;
    }
    QVERIFY(form2->isHidden());
    QVERIFY(run.Form1()->isVisible());
    QCOMPARE(run.Form1()->pos(), setupPlace + QPoint(60, 40));
    // Leaving by the menu clears all three counts, unlike a quiz played to its end, where the
    // right and wrong counts are kept.
    QCOMPARE(run.State().AskedCount, 0.0);
    QCOMPARE(run.State().WrongCount, 0);
    QCOMPARE(run.State().CorrectCount, 0.0);
    QCOMPARE(c.progress->text(), QString());
    QCOMPARE(c.answer->text(), QString());
    QCOMPARE(c.answerBox->text(), QString());
    QVERIFY(c.answerBox->isEnabled());
    QVERIFY(c.check->isEnabled());
    QVERIFY(!c.next->isEnabled());
    QVERIFY(run.Form6()->isHidden());

    // The next quiz starts clean, at the setup window's place.
    QVERIFY(QTest::qWaitForWindowActive(run.Form1()));
    run.ClickStart();
    QVERIFY(QTest::qWaitForWindowActive(form2));
    // The setup window now stands where the quiz window was left, and the new quiz opens there in
    // turn, with no progress from the abandoned one.
    QCOMPARE(form2->pos(), setupPlace + QPoint(60, 40));
    verifyQuestionShown(c, QString());
}

void TestQuiz::quitAnsweredNo()
{
    StartedProgram run;
    QVERIFY(run.ReachSetup());
    QVERIFY(run.StartQuiz(1));
    QuizControls c(run);
    keyboard::Type(Focused(), QStringLiteral("ka"));
    // The focus is moved off the answer box, so that keeping it can be told apart from setting it
    // back to the box.
    keyboard::PressIn(run.Form2(), Qt::Key_Tab);
    QCOMPARE(Focused(), c.check);
    MessageBox::SetNextAnswer(false);
    run.ChooseMenuItem(run.Form2(), QStringLiteral("Quit"));
    QCOMPARE(MessageBox::RecordedTexts(), QStringList{QStringLiteral("Do you really want to Quit?")});
    QVERIFY(run.Form2()->isVisible());
    QCOMPARE(Focused(), c.check);
    QCOMPARE(c.answerBox->text(), QStringLiteral("ka"));
}

void TestQuiz::overlaysKeepOrRestoreFocus_data()
{
    QTest::addColumn<QString>("overlay");
    QTest::addColumn<bool>("verdict");
    QTest::newRow("help during a question") << "help" << false;
    QTest::newRow("help during a verdict") << "help" << true;
    QTest::newRow("about during a question") << "about" << false;
    QTest::newRow("about during a verdict") << "about" << true;
}

// Opens a window over the quiz and closes it again. In the question rows the focus starts on
// Check, so finding it in the answer box afterwards shows that the return put it there; in the
// verdict rows the box is disabled and cannot take it.
void TestQuiz::overlaysKeepOrRestoreFocus()
{
    QFETCH(QString, overlay);
    QFETCH(bool, verdict);

    StartedProgram run;
    QVERIFY(run.ReachSetup());
    QVERIFY(run.StartQuiz(1));
    TForm2* form2 = run.Form2();
    QuizControls c(run);
    keyboard::Type(Focused(), QStringLiteral("zz"));
    if (verdict)
        keyboard::PressIn(form2, Qt::Key_Return);
    else
        keyboard::PressIn(form2, Qt::Key_Tab); // the focus on Check, away from the answer box
    form2->move(300, 200);

    QWidget* window = nullptr;
    if (overlay == QLatin1String("help")) {
        run.ChooseMenuItem(form2, QStringLiteral("Help..."));
        window = run.Form3();
    } else {
        run.ChooseMenuItem(form2, QStringLiteral("About..."));
        window = run.Form5();
        // The about window opens 150 pixels right of and 80 below the quiz window, which was just
        // moved to (300, 200).
        QCOMPARE(window->pos(), QPoint(450, 280));
    }
    QVERIFY(QTest::qWaitForWindowActive(window));
    QVERIFY(!form2->isEnabled());
    window->close();
    QVERIFY(form2->isEnabled());
    // Activation is asked for explicitly, so the focus check does not depend on which window the
    // platform activates after a close.
    form2->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form2));

    // Coming back runs the activation: the answer box takes the focus when it
    // can; a verdict keeps it on NEXT.
    QCOMPARE(Focused(), verdict ? static_cast<QWidget*>(c.next) : static_cast<QWidget*>(c.answerBox));
    QCOMPARE(c.answerBox->text(), QStringLiteral("zz"));
}

// The counterpart of the help and about cases: coming back from a message box or from a foreign
// window must leave the focus on Check and not pull it into the answer box.
void TestQuiz::ownBoxAndOtherWindowsKeepFocus()
{
    StartedProgram run;
    QVERIFY(run.ReachSetup());
    QVERIFY(run.StartQuiz(1));
    TForm2* form2 = run.Form2();
    QuizControls c(run);
    keyboard::PressIn(form2, Qt::Key_Tab);
    QCOMPARE(Focused(), c.check);

    // One of the window's own boxes, really shown, then answered.
    const auto box = MessageBox::BuildConfirmation(form2, QStringLiteral("Do you really want to Quit?"));
    // A real box is shown and clicked here, because the quiz window has to lose the activation and
    // get it back, which a prepared answer would not bring about.
    box->show();
    QVERIFY(QTest::qWaitForWindowActive(box.get()));
    box->button(QMessageBox::No)->click();
    form2->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form2));
    QCOMPARE(Focused(), c.check);

    // Another program's window, then back.
    QWidget other;
    // It has no parent, so it is a window of its own that the program knows nothing about.
    other.show();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    form2->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form2));
    QCOMPARE(Focused(), c.check);
}

void TestQuiz::hintBadges_data()
{
    QTest::addColumn<bool>("hints");
    QTest::addColumn<bool>("hiragana");
    QTest::addColumn<bool>("katakana");
    QTest::newRow("hints, hiragana") << true << true << false;
    QTest::newRow("hints, katakana") << true << false << true;
    QTest::newRow("hints, both") << true << true << true;
    QTest::newRow("no hints, both") << false << true << true;
}

void TestQuiz::hintBadges()
{
    QFETCH(bool, hints);
    QFETCH(bool, hiragana);
    QFETCH(bool, katakana);

    StartedProgram run;
    QVERIFY(run.ReachSetup());
    if (hints)
        QTest::mouseClick(run.HintBox(), Qt::LeftButton, {}, QPoint(6, 8));
    run.TickScripts(hiragana, katakana);
    run.ChooseLength(2);
    run.ClickStart();
    QVERIFY(QTest::qWaitForWindowActive(run.Form2()));
    QuizControls c(run);
    // Each round needs a question on screen, so the chosen length must give at least 20 of them; a
    // shorter quiz would end in the results window midway.
    for (int question = 0; question < 20; ++question) {
        // The expected badge follows the kana actually drawn and not the scripts ticked, since
        // with both ticked the script can change from one question to the next.
        const bool isHiragana = sorami::ScriptOf(run.State().CurrentIndex) == sorami::KanaScript::Hiragana;
        QCOMPARE(badges(c), hints ? QString(isHiragana ? "H" : "K") : QString());
        keyboard::Type(Focused(), QStringLiteral("zz"));
        keyboard::PressIn(run.Form2(), Qt::Key_Return);
        // The verdict leaves the badge as it was.
        QCOMPARE(badges(c), hints ? QString(isHiragana ? "H" : "K") : QString());
        keyboard::PressIn(run.Form2(), Qt::Key_Return);
    }
}

// Follows the places through a whole quiz: the quiz window takes the setup window's (100, 60), the
// results window takes the quiz window's (260, 180), and the setup window comes back at its own
// (100, 60). This differs from Main Menu, where it takes over the quiz window's place.
void TestQuiz::placementsAroundResults()
{
    StartedProgram run;
    QVERIFY(run.ReachSetup());
    run.Form1()->move(100, 60);
    QVERIFY(run.StartQuiz(7, QStringLiteral("1")));
    QCOMPARE(run.Form2()->pos(), QPoint(100, 60));
    // The learner moves the quiz window during the quiz.
    run.Form2()->move(260, 180);
    keyboard::Type(Focused(), QStringLiteral("zz"));
    // The quiz has a single question, so the first Return judges it and the second opens the
    // results.
    keyboard::PressIn(run.Form2(), Qt::Key_Return);
    keyboard::PressIn(run.Form2(), Qt::Key_Return);
    QVERIFY(QTest::qWaitForWindowActive(run.Form6()));
    QCOMPARE(run.Form6()->pos(), QPoint(260, 180));
    run.Form6()->close();
    QVERIFY(run.Form1()->isVisible());
    QVERIFY(run.Form1()->isEnabled());
    // Closing the results unlocks the quiz window too, although it stays hidden; left locked, it
    // could take no input in the next quiz.
    QVERIFY(run.Form2()->isEnabled());
    QVERIFY(run.Form2()->isHidden());
    QCOMPARE(run.Form1()->pos(), QPoint(100, 60));
}

// The Q_OBJECT class is defined in a .cpp file, so what moc generates for it has to be included
// below; without it the class has no meta-object and does not link.
SORAMI_TEST_MAIN(TestQuiz)
#include "tst_quiz.moc"
