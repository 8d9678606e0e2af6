// The setup window: its controls and keys, the custom count, the start plaque and what reaches the quiz.
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include "engine/QuizState.h"
#include "tests/support/Keyboard.h"
#include "tests/support/StartedProgram.h"
#include "tests/support/TestMain.h"
#include "ui/common/MessageBox.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"
#include "ui/windows/Unit3.h"
#include "ui/windows/Unit5.h"

namespace {

// Shown when no length is selected, no script is ticked, or the custom count is empty, zero or
// negative.
const QString CantStart = QStringLiteral("Can't Start. Please check your selections.");
// Shown only with Custom selected and a count text that does not read as a number, such as "x9" or
// a single blank.
const QString CheckSelections = QStringLiteral("Check your selections.");

using keyboard::Focused;

// The fallback text keeps a comparison readable when nothing holds the focus, instead of reading a
// name through a null pointer.
QString focusName() { return Focused() ? Focused()->objectName() : QStringLiteral("(none)"); }

// The object names the Tab key visits from the name box until it comes back.
QStringList tabChain(const ProgramDriver& run)
{
    QStringList chain;
    run.NameBox()->setFocus(Qt::TabFocusReason);
    // The bound ends the walk if the focus never returns to the name box; the list then holds
    // twenty names and fails the caller's comparison.
    for (int step = 0; step < 20; ++step) {
        keyboard::Press(Focused(), Qt::Key_Tab);
        if (focusName() == QLatin1String("Edit2"))
            break;
        // Recorded after the check for Edit2, so the name box itself never appears in the list.
        chain << focusName();
    }
    return chain;
}

} // namespace

// The setup window: its controls, the choices and the start with its refusals.
class TestSetup final : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name plus _data: the data slot fills a table
    // and the test runs once for each row. Renaming one of a pair means renaming the other.
    void controls_data();
    void controls();
    void boxesAndPlaque();
    void menu();
    void firstShowingSelectsName();
    void nameBoxClickEmpties();
    void tabChainHoldsSelectedLengthOnly();
    void lengthButtonsEnter_data();
    void lengthButtonsEnter();
    void arrowKeysChooseLength();
    void pressAnywhereInTheBox_data();
    void pressAnywhereInTheBox();
    void pressDraggedOffStillSelects();
    void reactivationRunsNoEnterHandler();
    void customCountTyping_data();
    void customCountTyping();
    void customCountPasting_data();
    void customCountPasting();
    void start_data();
    void start();
    void startOnlyByMouse();
    void optionsAndNameHandedOver();
    void choicesKeptForNextQuiz();
    void aboutAndHelpPlacement();
    void quitAnsweredNo();
    void lockedSetupWindowKeepsTheName();
};

void TestSetup::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("box");
    QTest::addColumn<QString>("text");
    // A value of -1 marks a picture, for which the font checks are skipped; the bold column then
    // has no effect.
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("bold");

    QTest::newRow("Edit2") << "Edit2" << QRect(256, 273, 121, 26) << "Tarvinel" << 11 << true;
    QTest::newRow("RadioButton1") << "RadioButton1" << QRect(20, 80, 113, 17) << "Easy [10]" << 10 << true;
    QTest::newRow("RadioButton2") << "RadioButton2" << QRect(20, 112, 113, 17) << "Normal [25]" << 10 << true;
    QTest::newRow("RadioButton3") << "RadioButton3" << QRect(20, 144, 113, 17) << "Medium [50]" << 10 << true;
    QTest::newRow("RadioButton4") << "RadioButton4" << QRect(20, 176, 113, 17) << "Hard [66]" << 10 << true;
    QTest::newRow("RadioButton5") << "RadioButton5" << QRect(20, 208, 117, 17) << "Extreme [77]" << 10
                                  << true;
    QTest::newRow("RadioButton6") << "RadioButton6" << QRect(19, 240, 166, 17) << "I want to learn [99]" << 10
                                  << true;
    QTest::newRow("RadioButton7") << "RadioButton7" << QRect(21, 272, 81, 17) << "Custom:" << 10 << true;
    QTest::newRow("Edit1") << "Edit1" << QRect(109, 269, 41, 21) << "" << 6 << false;
    QTest::newRow("CheckBox3") << "CheckBox3" << QRect(208, 88, 121, 25) << "Hiragana" << 12 << true;
    QTest::newRow("CheckBox4") << "CheckBox4" << QRect(208, 128, 121, 25) << "Katakana" << 12 << true;
    QTest::newRow("CheckBox5") << "CheckBox5" << QRect(256, 184, 97, 17) << "Show Hint" << 10 << true;
    QTest::newRow("CheckBox6") << "CheckBox6" << QRect(256, 206, 129, 17) << "Mistaken First" << 10 << true;
    QTest::newRow("Image2") << "Image2" << QRect(432, 96, 40, 135) << "" << -1 << false;
    QTest::newRow("Image1") << "Image1" << QRect(0, 0, 482, 324) << "" << -1 << false;
}

void TestSetup::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, box);
    QFETCH(QString, text);
    QFETCH(int, points);
    QFETCH(bool, bold);

    // Each row starts its own program, so no choice or focus carries over from the row before.
    StartedProgram run;
    QWidget* control = Control<QWidget>(run.Form1(), name);
    QCOMPARE(control->geometry(), box);
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        QCOMPARE(button->text(), text);
        // No length and no option is preselected, which is why a start without any choice has to
        // be refused.
        QVERIFY(!button->isChecked());
        // The whole caption fits beside the indicator.
        const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
        QStyle* style = button->style();
        // Radio buttons and check boxes have separate style metrics, so the kind of button decides
        // which pair is asked for. The result depends on the style and font in use.
        const int indicator = style->pixelMetric(
            radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth, nullptr, button);
        const int spacing = style->pixelMetric(
            radio ? QStyle::PM_RadioButtonLabelSpacing : QStyle::PM_CheckBoxLabelSpacing, nullptr, button);
        // If the indicator took 13 pixels and the spacing 6, a button 113 wide would leave 94 for
        // its caption. On failure the message gives the width that would have been needed.
        QVERIFY2(
            indicator + spacing + button->fontMetrics().horizontalAdvance(text) <= box.width(),
            qPrintable(QString::number(indicator + spacing + button->fontMetrics().horizontalAdvance(text))));
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        QCOMPARE(edit->text(), text);
    } else {
        // Whatever is neither a button nor a line edit must be a label with a picture; the cast
        // gives null for anything else and the next check stops the test.
        auto* picture = qobject_cast<QLabel*>(control);
        QVERIFY(picture);
        // The background may be decoded no sooner than the window is first shown.
        run.Form1()->show();
        // The picture must have exactly the size of its label, so it is shown neither scaled nor
        // cropped.
        QCOMPARE(picture->pixmap().size(), box.size());
    }
    if (points > 0) {
        QCOMPARE(control->font().pointSize(), points);
        QCOMPARE(control->font().bold(), bold);
    }
}

void TestSetup::boxesAndPlaque()
{
    StartedProgram run;
    QCOMPARE(run.NameBox()->maxLength(), 14);
    // Three characters make 999 the largest custom count.
    QCOMPARE(run.CountBox()->maxLength(), 3);
    // The count box is enabled only while Custom is the chosen length, and at the start no length
    // is chosen.
    QVERIFY(!run.CountBox()->isEnabled());
    QVERIFY(!run.NameBox()->hasFrame());
    QCOMPARE(run.NameBox()->palette().color(QPalette::Base), QColor(0xD3, 0x81, 0x0C));
    QCOMPARE(run.StartPlaque()->cursor().shape(), Qt::PointingHandCursor);
}

void TestSetup::menu()
{
    StartedProgram run;
    const QList<QAction*> menus = run.Form1()->menuBar()->actions();
    // A failed QCOMPARE returns from the test, so checking the sizes first keeps the indexing
    // below within the lists.
    QCOMPARE(menus.size(), 2);
    QCOMPARE(menus[0]->text(), QStringLiteral("File"));
    QCOMPARE(menus[1]->text(), QStringLiteral("Help"));
    const QList<QAction*> file = menus[0]->menu()->actions();
    const QList<QAction*> help = menus[1]->menu()->actions();
    QCOMPARE(file.size(), 1);
    QCOMPARE(help.size(), 2);
    // The items stand in the same order as the captions below, because the loop matches both lists
    // by index.
    const QList<std::pair<QAction*, QString>> items{
        {file[0], "Quit1"}, {help[0], "About1"}, {help[1], "Hiraganahelp1"}};
    const QStringList captions{"Quit", "About...", "Help..."};
    for (int i = 0; i < items.size(); ++i) {
        QCOMPARE(items[i].first->objectName(), items[i].second);
        QCOMPARE(items[i].first->text(), captions[i]);
        QVERIFY(items[i].first->shortcut().isEmpty());
    }
    // In a Qt menu caption an ampersand marks the letter that opens it together with Alt, so the
    // captions must hold none.
    for (QAction* item : menus)
        QVERIFY(!item->text().contains(QLatin1Char('&')));
}

void TestSetup::firstShowingSelectsName()
{
    StartedProgram run;
    QVERIFY(run.ReachSetup());
    auto* name = run.NameBox();
    QCOMPARE(Focused(), name);
    // The whole default name is selected on the first showing, which is what lets the first typed
    // letter replace it.
    QCOMPARE(name->selectedText(), QStringLiteral("Tarvinel"));
    // Typing replaces the default name.
    keyboard::Type(name, QStringLiteral("Aiko"));
    QCOMPARE(name->text(), QStringLiteral("Aiko"));
}

void TestSetup::nameBoxClickEmpties()
{
    StartedProgram run;
    QVERIFY(run.ReachSetup());
    auto* name = run.NameBox();
    QTest::mouseClick(name, Qt::LeftButton);
    QCOMPARE(name->text(), QString());
    keyboard::Type(name, QStringLiteral("Aiko"));
    // The box already has the focus here, so the second click shows that the click itself empties
    // it, not the arrival of the focus.
    QTest::mouseClick(name, Qt::LeftButton);
    QCOMPARE(name->text(), QString());

    // Reaching it with the Tab key keeps the name.
    keyboard::Type(name, QStringLiteral("Ren"));
    // Mistaken First is the last stop before the name box, so a single Tab leads into it.
    run.MistakenFirstBox()->setFocus(Qt::TabFocusReason);
    keyboard::Press(Focused(), Qt::Key_Tab);
    QCOMPARE(Focused(), name);
    QCOMPARE(name->text(), QStringLiteral("Ren"));
    QCOMPARE(name->selectedText(), QStringLiteral("Ren"));
    // A right click is no click.
    QTest::mouseClick(name, Qt::RightButton);
    QCOMPARE(name->text(), QStringLiteral("Ren"));
    // Nor does a click reach it while the window is locked.
    run.Form1()->setEnabled(false);
    QTest::mouseClick(name, Qt::LeftButton);
    QCOMPARE(name->text(), QStringLiteral("Ren"));
}

void TestSetup::tabChainHoldsSelectedLengthOnly()
{
    StartedProgram run;
    QVERIFY(run.ReachSetup());
    // With no length selected, none of the seven length buttons is a tab stop.
    QCOMPARE(tabChain(run), QStringList({"CheckBox3", "CheckBox4", "CheckBox5", "CheckBox6"}));
    run.ChooseLength(3);
    QCOMPARE(tabChain(run),
             QStringList({"RadioButton3", "CheckBox3", "CheckBox4", "CheckBox5", "CheckBox6"}));
    // Custom adds two stops, its button and the count box, since a disabled box is passed over by
    // the Tab key.
    run.ChooseLength(7);
    QCOMPARE(tabChain(run),
             QStringList({"RadioButton7", "Edit1", "CheckBox3", "CheckBox4", "CheckBox5", "CheckBox6"}));
}

void TestSetup::lengthButtonsEnter_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<double>("length");
    QTest::newRow("Easy") << 1 << 10.0;
    QTest::newRow("Normal") << 2 << 25.0;
    QTest::newRow("Medium") << 3 << 50.0;
    QTest::newRow("Hard") << 4 << 66.0;
    QTest::newRow("Extreme") << 5 << 77.0;
    QTest::newRow("I want to learn") << 6 << 99.0;
    // Choosing Custom gives a pending length of 0, as the text in the count box is not read until
    // the start.
    QTest::newRow("Custom") << 7 << 0.0;
}

void TestSetup::lengthButtonsEnter()
{
    QFETCH(int, button);
    QFETCH(double, length);

    StartedProgram run;
    QVERIFY(run.ReachSetup());
    auto* custom = run.CountBox();
    // Start from the other state of the custom count box.
    run.ChooseLength(button == 7 ? 1 : 7);
    custom->setText(QStringLiteral("12"));
    run.ChooseLength(button);
    // For Custom this is 0 although the box holds "12"; for Hard it is 66 whatever the box holds.
    QCOMPARE(run.Form1()->PendingLength(), length);
    QCOMPARE(custom->isEnabled(), button == 7);
    // Disabling the box leaves its text in place.
    QCOMPARE(custom->text(), QStringLiteral("12"));
    auto* radio = run.LengthButton(button);
    QVERIFY(radio->isChecked());
    QCOMPARE(Focused(), radio);
}

void TestSetup::arrowKeysChooseLength()
{
    StartedProgram run;
    QVERIFY(run.ReachSetup());
    run.ChooseLength(2);
    // The arrow key moves the focus and the selection together, and the handler must run as it
    // does for a click: from Normal to Medium the pending length goes from 25 to 50.
    keyboard::Press(Focused(), Qt::Key_Down);
    QCOMPARE(focusName(), QStringLiteral("RadioButton3"));
    QVERIFY(run.LengthButton(3)->isChecked());
    QCOMPARE(run.Form1()->PendingLength(), 50.0);
}

namespace {

// The part of a button Qt's style counts as the button: its mark and its caption.
QRect styleHitArea(QAbstractButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    // initFrom takes over the rectangle, font metrics and state of the widget but not its caption.
    // Without the text the style would work out an area that leaves the caption out.
    option.text = button->text();
    const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
    return button->style()->subElementRect(
        radio ? QStyle::SE_RadioButtonClickRect : QStyle::SE_CheckBoxClickRect, &option, button);
}

// A point inside the button's box, right of its caption.
QPoint rightOfCaption(QAbstractButton* button) { return {button->width() - 3, button->height() / 2}; }

} // namespace

void TestSetup::pressAnywhereInTheBox_data()
{
    // 1..7 a length button, with the length it gives; 0 the Hiragana box.
    QTest::addColumn<int>("button");
    QTest::addColumn<double>("length");
    // The buttons whose caption leaves part of the box free (the others' captions fill it).
    QTest::newRow("Easy, from Custom") << 1 << 10.0;
    QTest::newRow("Hard") << 4 << 66.0;
    QTest::newRow("I want to learn") << 6 << 99.0;
    QTest::newRow("Hiragana box") << 0 << 0.0;
}

void TestSetup::pressAnywhereInTheBox()
{
    QFETCH(int, button);
    QFETCH(double, length);

    StartedProgram run;
    QVERIFY(run.ReachSetup());
    // The check box has no length, so it is tested apart: one click must tick it and a second must
    // clear it again.
    if (button == 0) {
        QCheckBox* hiragana = run.HiraganaBox();
        // Confirms that the point lies outside the style's own click area; otherwise the click
        // would succeed without showing anything about the rest of the box.
        QVERIFY(!styleHitArea(hiragana).contains(rightOfCaption(hiragana)));
        QTest::mouseClick(hiragana, Qt::LeftButton, {}, rightOfCaption(hiragana));
        QVERIFY(hiragana->isChecked());
        QTest::mouseClick(hiragana, Qt::LeftButton, {}, rightOfCaption(hiragana));
        QVERIFY(!hiragana->isChecked());
        return;
    }
    // From the other state of the custom count box, so the handler that runs shows.
    run.ChooseLength(button == 7 ? 1 : 7);
    // A count unlike any preset, so that a quiz started with the custom text instead of the
    // selected length would show up in the last check.
    run.CountBox()->setText(QStringLiteral("5"));
    QRadioButton* radio = run.LengthButton(button);
    QVERIFY(!styleHitArea(radio).contains(rightOfCaption(radio)));
    QTest::mouseClick(radio, Qt::LeftButton, {}, rightOfCaption(radio));
    QVERIFY(radio->isChecked());
    QCOMPARE(Focused(), radio);
    QCOMPARE(run.CountBox()->isEnabled(), button == 7);
    QCOMPARE(run.Form1()->PendingLength(), length);
    // The quiz gets the length the learner sees selected.
    run.TickScripts(true, false);
    run.ClickStart();
    // With Easy the quiz must get 10, not the 5 still standing in the disabled count box.
    QCOMPARE(run.State().QuestionCount, button == 7 ? 5.0 : length);
}

void TestSetup::pressDraggedOffStillSelects()
{
    // A press on Hard's caption, dragged off the button before the release: the press gave it
    // the focus, so it is the selected length too.
    StartedProgram run;
    QVERIFY(run.ReachSetup());
    run.ChooseLength(1);
    QRadioButton* hard = run.LengthButton(4);
    // The press alone brings the focus and with it the selection. Hard is 113 wide, so the release
    // at x 173 and y 40 is outside it, and Qt does not count that as a click.
    QTest::mousePress(hard, Qt::LeftButton, {}, QPoint(30, 8));
    QTest::mouseMove(hard, QPoint(hard->width() + 60, 40));
    QTest::mouseRelease(hard, Qt::LeftButton, {}, QPoint(hard->width() + 60, 40));
    QCOMPARE(Focused(), hard);
    QVERIFY(hard->isChecked());
    // The length buttons exclude one another, so selecting Hard must have cleared Easy.
    QVERIFY(!run.LengthButton(1)->isChecked());
    QCOMPARE(run.Form1()->PendingLength(), 66.0);
}

void TestSetup::reactivationRunsNoEnterHandler()
{
    StartedProgram run;
    QVERIFY(run.ReachSetup());
    run.ChooseLength(1);
    auto* custom = run.CountBox();
    QVERIFY(!custom->isEnabled());
    // A state the Easy button's handler would undo if it ran again.
    custom->setEnabled(true);

    // A second window takes the activation away and gives it back, which returns the focus to Easy
    // without the user having moved it there.
    QWidget other;
    other.show();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    run.Form1()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(run.Form1()));
    QCOMPARE(focusName(), QStringLiteral("RadioButton1"));
    QVERIFY(custom->isEnabled());

    // Back from a quiz through Main Menu: the focus returns to the button
    // that held it, without entering it anew.
    run.TickScripts(true, false);
    // This click puts the focus on Easy before the start, and as entering Easy disables the count
    // box, the box is enabled again only afterwards.
    QTest::mouseClick(run.LengthButton(1), Qt::LeftButton, {}, QPoint(6, 8));
    custom->setEnabled(true);
    run.ClickStart();
    QVERIFY(QTest::qWaitForWindowActive(run.Form2()));
    // The answer has to be set before the menu item is chosen, because the item asks its question
    // while it is being handled.
    MessageBox::SetNextAnswer(true);
    run.ChooseMenuItem(run.Form2(), QStringLiteral("Main Menu"));
    QVERIFY(QTest::qWaitForWindowActive(run.Form1()));
    QCOMPARE(focusName(), QStringLiteral("RadioButton1"));
    QVERIFY(custom->isEnabled());

    // Entering it from another control does run it.
    keyboard::Press(Focused(), Qt::Key_Backtab);
    keyboard::Press(Focused(), Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("RadioButton1"));
    QVERIFY(!custom->isEnabled());
}

void TestSetup::customCountTyping_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("digits") << "12"
                            << "12";
    // A refused character is dropped on its own and the typing goes on, so "1a2" leaves "12".
    QTest::newRow("letters refused") << "1a2"
                                     << "12";
    QTest::newRow("sign and blank refused") << "-5 "
                                            << "5";
    // Every character here is a digit; it is the length limit of three that stops the last one.
    QTest::newRow("fourth digit refused") << "1234"
                                          << "123";
    QTest::newRow("non-latin refused") << QString::fromUtf8("7\u30AB") << "7";
}

void TestSetup::customCountTyping()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    StartedProgram run;
    QVERIFY(run.ReachSetup());
    run.ChooseLength(7);
    auto* custom = run.CountBox();
    QTest::mouseClick(custom, Qt::LeftButton);
    QCOMPARE(Focused(), custom);
    keyboard::Type(custom, typed);
    QCOMPARE(custom->text(), kept);
    // Editing keys still work.
    keyboard::Press(custom, Qt::Key_Backspace);
    // Backspace is no digit either, so the refusal of other characters must let it through: "123"
    // becomes "12", and "7" becomes empty.
    QCOMPARE(custom->text(), kept.left(kept.size() - 1));
}

void TestSetup::customCountPasting_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("kept");
    // Pasting does not pass the check made on typed keys, so text that is no number can reach the
    // box and has to be dealt with at the start. Only the length limit still applies.
    QTest::newRow("not a number") << "x9"
                                  << "x9";
    QTest::newRow("cut to three characters") << "12345"
                                             << "123";
}

void TestSetup::customCountPasting()
{
    QFETCH(QString, clipboard);
    QFETCH(QString, kept);
    StartedProgram run;
    QVERIFY(run.ReachSetup());
    run.ChooseLength(7);
    auto* custom = run.CountBox();
    QTest::mouseClick(custom, Qt::LeftButton);
    QGuiApplication::clipboard()->setText(clipboard);
    keyboard::Press(custom, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(custom->text(), kept);
}

void TestSetup::start_data()
{
    // length: 0 none selected, 1..6 the presets, 7 Custom.
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("custom");
    QTest::addColumn<bool>("hiragana");
    QTest::addColumn<bool>("katakana");
    // An empty message means that the quiz must start; only then are the questions and script
    // columns compared.
    QTest::addColumn<QString>("message");
    QTest::addColumn<double>("questions");
    // Hiragana alone gives "1", katakana alone "2" and both "3".
    QTest::addColumn<QString>("script");

    QTest::newRow("nothing chosen") << 0 << "" << false << false << CantStart << 0.0 << "";
    QTest::newRow("no length, scripts ticked") << 0 << "" << true << true << CantStart << 0.0 << "";
    // The same text gives the other message when Custom is selected, so this row shows that the
    // box is read only for Custom.
    QTest::newRow("no length, pasted text not read") << 0 << "x9" << true << false << CantStart << 0.0 << "";
    QTest::newRow("preset, no script") << 1 << "" << false << false << CantStart << 0.0 << "";
    QTest::newRow("preset, no script, custom text not read")
        << 2 << "x9" << false << false << CantStart << 0.0 << "";
    QTest::newRow("Easy, hiragana") << 1 << "" << true << false << "" << 10.0 << "1";
    QTest::newRow("Easy, katakana") << 1 << "" << false << true << "" << 10.0 << "2";
    QTest::newRow("Easy, both") << 1 << "" << true << true << "" << 10.0 << "3";
    QTest::newRow("Normal") << 2 << "" << true << false << "" << 25.0 << "1";
    QTest::newRow("Medium") << 3 << "" << true << false << "" << 50.0 << "1";
    QTest::newRow("Hard") << 4 << "" << true << false << "" << 66.0 << "1";
    QTest::newRow("Extreme") << 5 << "" << true << false << "" << 77.0 << "1";
    QTest::newRow("I want to learn") << 6 << "" << false << true << "" << 99.0 << "2";
    QTest::newRow("preset ignores a pasted custom text") << 3 << "x9" << true << false << "" << 50.0 << "1";
    // An empty box counts as zero and not as unreadable text, unlike the pasted blank in the last
    // row.
    QTest::newRow("Custom, empty") << 7 << "" << true << false << CantStart << 0.0 << "";
    QTest::newRow("Custom, 0") << 7 << "0" << true << false << CantStart << 0.0 << "";
    QTest::newRow("Custom, 00") << 7 << "00" << true << false << CantStart << 0.0 << "";
    QTest::newRow("Custom, 000") << 7 << "000" << true << true << CantStart << 0.0 << "";
    // "-5" does read as a number, so it is refused for not being above zero and gets the same
    // message as "0".
    QTest::newRow("Custom, pasted negative") << 7 << "-5" << true << false << CantStart << 0.0 << "";
    QTest::newRow("Custom, 12, no script") << 7 << "12" << false << false << CantStart << 0.0 << "";
    QTest::newRow("Custom, 12") << 7 << "12" << true << false << "" << 12.0 << "1";
    QTest::newRow("Custom, 007") << 7 << "007" << false << true << "" << 7.0 << "2";
    QTest::newRow("Custom, 1") << 7 << "1" << true << true << "" << 1.0 << "3";
    QTest::newRow("Custom, 999") << 7 << "999" << true << false << "" << 999.0 << "1";
    QTest::newRow("Custom, pasted text") << 7 << "x9" << true << false << CheckSelections << 0.0 << "";
    // The script is missing as well, yet the message is the one for unreadable text: the count is
    // read before the scripts are checked.
    QTest::newRow("Custom, pasted text, no script")
        << 7 << "1a" << false << false << CheckSelections << 0.0 << "";
    QTest::newRow("Custom, pasted blank") << 7 << " " << true << false << CheckSelections << 0.0 << "";
}

void TestSetup::start()
{
    QFETCH(int, length);
    QFETCH(QString, custom);
    QFETCH(bool, hiragana);
    QFETCH(bool, katakana);
    QFETCH(QString, message);
    QFETCH(double, questions);
    QFETCH(QString, script);

    StartedProgram run;
    QVERIFY(run.ReachSetup());
    // A place chosen by the test, so that the quiz window opening at the same place cannot be
    // chance.
    run.Form1()->move(123, 77);
    auto* customBox = run.CountBox();
    // The custom text is put in while the box is enabled, as a paste would,
    // then the length is chosen.
    run.ChooseLength(7);
    customBox->setText(custom);
    if (length > 0)
        run.ChooseLength(length);
    run.TickScripts(hiragana, katakana);
    if (length == 0) {
        // Unselect every length button the way the program starts.
        for (int i = 1; i <= 7; ++i) {
            auto* radio = run.LengthButton(i);
            // Qt does not let the checked button of an exclusive group be unchecked, so the
            // exclusion is lifted for the change and then restored. Custom was entered last, yet
            // the start must go by the buttons and find none selected.
            radio->setAutoExclusive(false);
            radio->setChecked(false);
            radio->setAutoExclusive(true);
        }
    }
    run.State().WrongCount = 4; // a start zeroes the counts

    run.ClickStart();

    if (!message.isEmpty()) {
        QCOMPARE(MessageBox::RecordedTexts(), QStringList{message});
        QVERIFY(run.Form1()->isVisible());
        QVERIFY(run.Form2()->isHidden());
        // A refused start must leave the state alone: the count of 4 set above stays and no
        // question count is stored.
        QCOMPARE(run.State().WrongCount, 4);
        QCOMPARE(run.State().QuestionCount, 0.0);
        return;
    }
    QVERIFY(MessageBox::RecordedTexts().isEmpty());
    QVERIFY(run.Form2()->isVisible());
    QVERIFY(run.Form1()->isHidden());
    QCOMPARE(run.State().QuestionCount, questions);
    QCOMPARE(QString::fromStdString(run.State().ScriptChoice), script);
    QCOMPARE(run.State().WrongCount, 0);
    QCOMPARE(run.Form2()->pos(), QPoint(123, 77));
    // The first question is up.
    QVERIFY(run.State().CurrentIndex >= 1 && run.State().CurrentIndex <= 142);
    // The focus belongs to the active window, so the answer box can be checked only once the quiz
    // window is active.
    QVERIFY(QTest::qWaitForWindowActive(run.Form2()));
    QCOMPARE(Focused(), run.AnswerBox());
}

void TestSetup::startOnlyByMouse()
{
    StartedProgram run;
    QVERIFY(run.ReachSetup());
    run.TickScripts(true, false);
    run.ChooseLength(1);
    // Length and script are already valid at this point, so if no quiz opens below, the key or
    // click is the reason and not a refusal.
    QWidget* plaque = run.StartPlaque();
    QCOMPARE(plaque->focusPolicy(), Qt::NoFocus);
    // The keys go to the selected length button, which holds the focus, since the plaque cannot
    // take it.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        keyboard::Press(Focused(), key);
        QVERIFY(run.Form2()->isHidden());
    }
    // Only the left button starts, and only on the plaque.
    QTest::mouseClick(plaque, Qt::RightButton, {}, QPoint(20, 60));
    QVERIFY(run.Form2()->isHidden());
    QTest::mouseClick(run.SetupBackground(), Qt::LeftButton, {}, QPoint(300, 20));
    QVERIFY(run.Form2()->isHidden());
    // The same point as in the right click above, so only the mouse button makes the difference.
    QTest::mouseClick(plaque, Qt::LeftButton, {}, QPoint(20, 60));
    QVERIFY(run.Form2()->isVisible());
}

void TestSetup::optionsAndNameHandedOver()
{
    StartedProgram run;
    QVERIFY(run.ReachSetup());
    auto* name = run.NameBox();
    QTest::mouseClick(name, Qt::LeftButton); // empties it: an empty name starts too
    QTest::mouseClick(run.HintBox(), Qt::LeftButton, {}, QPoint(6, 8));
    QTest::mouseClick(run.MistakenFirstBox(), Qt::LeftButton, {}, QPoint(6, 8));
    QVERIFY(run.StartQuiz(2));
    // The emptied name is handed over as it is; the default name does not come back in its place.
    QCOMPARE(run.State().PlayerName, std::string());
    QVERIFY(run.State().HintEnabled);
    QVERIFY(run.State().MistakenFirst);
}

void TestSetup::choicesKeptForNextQuiz()
{
    StartedProgram run;
    QVERIFY(run.ReachSetup());
    QVERIFY(run.StartQuiz(7, QStringLiteral("3")));
    MessageBox::SetNextAnswer(true);
    run.ChooseMenuItem(run.Form2(), QStringLiteral("Main Menu"));
    QVERIFY(QTest::qWaitForWindowActive(run.Form1()));
    QVERIFY(run.LengthButton(7)->isChecked());
    QVERIFY(run.HiraganaBox()->isChecked());
    QCOMPARE(run.CountBox()->text(), QStringLiteral("3"));
    QVERIFY(run.CountBox()->isEnabled());
    // The start has replaced the pending 0 of Custom with the count it read, and this value
    // outlasts the return to the setup window.
    QCOMPARE(run.Form1()->PendingLength(), 3.0);

    // Gives the second start something to clear, so that the zero count at the end is a result and
    // not merely the initial state.
    run.State().RecordMistake();
    run.ClickStart();
    QVERIFY(run.Form2()->isVisible());
    QCOMPARE(run.State().QuestionCount, 3.0);
    QCOMPARE(run.State().WrongCount, 0);
}

void TestSetup::aboutAndHelpPlacement()
{
    StartedProgram run;
    QVERIFY(run.ReachSetup());
    run.Form1()->move(200, 150);
    run.ChooseMenuItem(run.Form1(), QStringLiteral("About..."));
    QVERIFY(run.Form5()->isVisible());
    // The about window opens 150 to the right of the setup window and 80 below it: 200 + 150 = 350
    // and 150 + 80 = 230.
    QCOMPARE(run.Form5()->pos(), QPoint(350, 230));
    run.Form5()->close();

    // The help window is shown where it was left, not moved by the menu.
    run.ChooseMenuItem(run.Form1(), QStringLiteral("Help..."));
    QVERIFY(run.Form3()->isVisible());
    run.Form3()->close();
    // Moved while closed, so a menu item that placed the window itself would undo this and fail
    // the last check.
    run.Form3()->move(10, 20);
    run.ChooseMenuItem(run.Form1(), QStringLiteral("Help..."));
    QVERIFY(run.Form3()->isVisible());
    QCOMPARE(run.Form3()->pos(), QPoint(10, 20));
}

void TestSetup::quitAnsweredNo()
{
    StartedProgram run;
    QVERIFY(run.ReachSetup());
    run.ChooseLength(4);
    MessageBox::SetNextAnswer(false);
    run.ChooseMenuItem(run.Form1(), QStringLiteral("Quit"));
    QCOMPARE(MessageBox::RecordedTexts(), QStringList{QStringLiteral("Do you really want to Quit?")});
    QVERIFY(run.Form1()->isVisible());
    // After the refused quit the focus must be back on Hard, the button that held it before the
    // menu was used.
    QCOMPARE(focusName(), QStringLiteral("RadioButton4"));
}

// Found by the soak: a click on the name box while the help window locks the
// setup window must not empty the name, as no click on a locked window does
// anything.
void TestSetup::lockedSetupWindowKeepsTheName()
{
    StartedProgram run;
    QVERIFY(run.ReachSetup());
    QLineEdit* name = run.NameBox();
    name->setText(QStringLiteral("Aiko"));

    run.HelpItem(run.Form1())->trigger();
    // The lock belongs to the open help window, so the click may come only after that window is
    // active.
    QVERIFY(QTest::qWaitForWindowActive(run.Form3()));
    QVERIFY(!run.Form1()->isEnabled());

    // nameBoxClickEmpties disables the window by hand; here the lock comes from the program
    // itself.
    ProgramDriver::ClickThroughWindow(name);
    QCOMPARE(name->text(), QStringLiteral("Aiko"));
}

// The moc output is included after this line because the class with Q_OBJECT is defined in this
// source file and not in a header.
SORAMI_TEST_MAIN(TestSetup)
#include "tst_setup.moc"
