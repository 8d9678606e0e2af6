// The driver the tests reach the program's windows and controls through.
#include "tests/support/ProgramDriver.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <array>

#include "engine/KanaCatalogue.h"
#include "engine/QuizState.h"
#include "tests/support/Keyboard.h"
#include "ui/Startup.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"
#include "ui/windows/Unit3.h"
#include "ui/windows/Unit5.h"
#include "ui/windows/Unit6.h"
#include "ui/windows/Unit7.h"

namespace testsupport {

// Reaches the program's windows through m_program, finds their controls by object name through
// Find, and plays a learner's run over them with simulated clicks and keys. A run goes from
// ReachSetup to StartQuiz or StartNamedQuiz and on to FinishQuiz, each relying on the window the
// step before brought up. Steps that wait for a window answer false or null when it doesn't come,
// while a control or menu item that can't be found ends in Fail. Fail marks a running QtTest
// function as failed and throws MissingControl in either case, because qFail merely records the
// failure and returns.
void Fail(const QString& message, const Where& at)
{
    if (QTest::currentTestFunction() != nullptr)
        QTest::qFail(qPrintable(message), at.file_name(), static_cast<int>(at.line()));
    throw MissingControl(message.toStdString());
}

void FailMissing(const QWidget* window, const char* type, const QString& name, const char* role,
                 const Where& at)
{
    // A null `role` leaves out the bracketed part, as for ClickControl, which knows just a name.
    // The four texts go in through one arg() call, so a name that itself contains something like
    // %1 isn't filled in a second time.
    Fail(QStringLiteral("window %1 has no %2 named \"%3\"%4")
             .arg(window->objectName(), QString::fromLatin1(type), name,
                  role ? QStringLiteral(" (%1)").arg(QString::fromLatin1(role)) : QString()),
         at);
}

} // namespace testsupport

using testsupport::Find;

// These accessors ask m_program on each call and keep no copy, so the driver holds no window
// pointers of its own that could go stale.
sorami::QuizState& ProgramDriver::State() const { return m_program->State(); }
WindowProtocol& ProgramDriver::Protocol() const { return m_program->Protocol(); }
TForm7* ProgramDriver::Form7() const { return m_program->Windows().Form7; }
TForm1* ProgramDriver::Form1() const { return m_program->Windows().Form1; }
TForm2* ProgramDriver::Form2() const { return m_program->Windows().Form2; }
TForm3* ProgramDriver::Form3() const { return m_program->Windows().Form3; }
TForm5* ProgramDriver::Form5() const { return m_program->Windows().Form5; }
TForm6* ProgramDriver::Form6() const { return m_program->Windows().Form6; }

// The order here is the order of the names in VisibleWindows and of the search in Window. Both
// dereference the entries unchecked, so all six windows must exist.
QList<QWidget*> ProgramDriver::All() const { return {Form7(), Form1(), Form2(), Form3(), Form5(), Form6()}; }

// The name must match exactly, case included. An unknown name gives null and no test failure,
// unlike the lookups of controls below.
QWidget* ProgramDriver::Window(const QString& name) const
{
    for (QWidget* window : All()) {
        if (window->objectName() == name)
            return window;
    }
    return nullptr;
}

// Gives the object names parted by single spaces, in the order of All() and not of showing, and an
// empty string when no window is visible. A test comparing the text depends on that order.
QString ProgramDriver::VisibleWindows() const
{
    QStringList names;
    for (QWidget* window : All()) {
        if (window->isVisible())
            names << window->objectName();
    }
    return names.join(QLatin1Char(' '));
}

// The object names below are the windows' own; every user of the support
// reaches a control through one of these.

QLabel* ProgramDriver::SplashPicture(Where at) const
{
    // Names such as Image1 and Label1 recur in several windows, so the window passed to Find
    // matters as much as the name. `at` is handed on for the failure to point at the caller's line
    // and not at this one.
    return Find<QLabel>(Form7(), QStringLiteral("Image1"), "the splash picture", at);
}
QLabel* ProgramDriver::SplashCredit(Where at) const
{
    return Find<QLabel>(Form7(), QStringLiteral("Label1"), "the splash credit", at);
}
QLabel* ProgramDriver::SplashLink(Where at) const
{
    return Find<QLabel>(Form7(), QStringLiteral("Label2"), "the splash link", at);
}
QTimer* ProgramDriver::SplashTimer(Where at) const
{
    return Find<QTimer>(Form7(), QStringLiteral("Timer1"), "the splash timer", at);
}
QTimer* ProgramDriver::HandOverFallback(Where at) const
{
    // The splash has a second timer, Timer1, so the type alone wouldn't tell the two apart.
    return Find<QTimer>(Form7(), QStringLiteral("HandOverWithoutActivation"),
                        "the hand-over without activation", at);
}

QLabel* ProgramDriver::SetupBackground(Where at) const
{
    return Find<QLabel>(Form1(), QStringLiteral("Image1"), "the setup background", at);
}
QLabel* ProgramDriver::StartPlaque(Where at) const
{
    return Find<QLabel>(Form1(), QStringLiteral("Image2"), "the start plaque", at);
}
QLineEdit* ProgramDriver::NameBox(Where at) const
{
    // The numbers don't follow the roles: in this window Edit2 is the name and Edit1 the count,
    // while Edit1 in the quiz window is the answer box.
    return Find<QLineEdit>(Form1(), QStringLiteral("Edit2"), "the name box", at);
}
QLineEdit* ProgramDriver::CountBox(Where at) const
{
    return Find<QLineEdit>(Form1(), QStringLiteral("Edit1"), "the custom count box", at);
}
QRadioButton* ProgramDriver::LengthButton(int button, Where at) const
{
    // Buttons count from 1. StartNamedQuiz takes 1 to 6 for the preset lengths and 7 for the
    // custom count, so button 3 finds RadioButton3, the one for 50 questions. A number without a
    // button ends in a failure.
    return Find<QRadioButton>(Form1(), QStringLiteral("RadioButton%1").arg(button), "a length button", at);
}
QCheckBox* ProgramDriver::HiraganaBox(Where at) const
{
    return Find<QCheckBox>(Form1(), QStringLiteral("CheckBox3"), "the Hiragana box", at);
}
QCheckBox* ProgramDriver::KatakanaBox(Where at) const
{
    return Find<QCheckBox>(Form1(), QStringLiteral("CheckBox4"), "the Katakana box", at);
}
QCheckBox* ProgramDriver::HintBox(Where at) const
{
    return Find<QCheckBox>(Form1(), QStringLiteral("CheckBox5"), "the Show Hint box", at);
}
QCheckBox* ProgramDriver::MistakenFirstBox(Where at) const
{
    return Find<QCheckBox>(Form1(), QStringLiteral("CheckBox6"), "the Mistaken First box", at);
}

QLabel* ProgramDriver::KanaPicture(Where at) const
{
    return Find<QLabel>(Form2(), QStringLiteral("Image1"), "the kana picture", at);
}
QLabel* ProgramDriver::QuizBackground(Where at) const
{
    return Find<QLabel>(Form2(), QStringLiteral("Image2"), "the quiz background", at);
}
QLabel* ProgramDriver::CorrectVerdict(Where at) const
{
    return Find<QLabel>(Form2(), QStringLiteral("Image3"), "the correct verdict", at);
}
QLabel* ProgramDriver::MistakeVerdict(Where at) const
{
    return Find<QLabel>(Form2(), QStringLiteral("Image4"), "the mistake verdict", at);
}
QLabel* ProgramDriver::HiraganaBadge(Where at) const
{
    return Find<QLabel>(Form2(), QStringLiteral("Image5"), "the hiragana badge", at);
}
QLabel* ProgramDriver::KatakanaBadge(Where at) const
{
    return Find<QLabel>(Form2(), QStringLiteral("Image6"), "the katakana badge", at);
}
QLabel* ProgramDriver::AnswerLabel(Where at) const
{
    return Find<QLabel>(Form2(), QStringLiteral("Label2"), "the answer shown after a verdict", at);
}
QLabel* ProgramDriver::ProgressLabel(Where at) const
{
    return Find<QLabel>(Form2(), QStringLiteral("Label4"), "the progress", at);
}
QLineEdit* ProgramDriver::AnswerBox(Where at) const
{
    return Find<QLineEdit>(Form2(), QStringLiteral("Edit1"), "the answer box", at);
}
QPushButton* ProgramDriver::CheckButton(Where at) const
{
    return Find<QPushButton>(Form2(), QStringLiteral("Button1"), "the Check button", at);
}
QPushButton* ProgramDriver::NextButton(Where at) const
{
    return Find<QPushButton>(Form2(), QStringLiteral("Button2"), "the NEXT button", at);
}

QLabel* ProgramDriver::HelpChart(Where at) const
{
    return Find<QLabel>(Form3(), QStringLiteral("Image1"), "the kana chart", at);
}
QLabel* ProgramDriver::AboutPicture(Where at) const
{
    return Find<QLabel>(Form5(), QStringLiteral("Image1"), "the about picture", at);
}
QLabel* ProgramDriver::AboutTopLine(Where at) const
{
    return Find<QLabel>(Form5(), QStringLiteral("Label1"), "the about window's top line", at);
}
QLabel* ProgramDriver::AboutProgramCaption(Where at) const
{
    return Find<QLabel>(Form5(), QStringLiteral("Label2"), "the program homepage caption", at);
}
QLabel* ProgramDriver::AboutMakerCaption(Where at) const
{
    return Find<QLabel>(Form5(), QStringLiteral("Label3"), "the maker homepage caption", at);
}
QLabel* ProgramDriver::AboutCloseText(Where at) const
{
    return Find<QLabel>(Form5(), QStringLiteral("Label4"), "the click-to-close text", at);
}
QLabel* ProgramDriver::AboutProgramLink(Where at) const
{
    return Find<QLabel>(Form5(), QStringLiteral("Label5"), "the program homepage link", at);
}
QLabel* ProgramDriver::AboutMakerLink(Where at) const
{
    return Find<QLabel>(Form5(), QStringLiteral("Label6"), "the maker homepage link", at);
}

QLabel* ProgramDriver::ResultsBackground(Where at) const
{
    return Find<QLabel>(Form6(), QStringLiteral("Image1"), "the results background", at);
}
QLabel* ProgramDriver::ResultName(Where at) const
{
    return Find<QLabel>(Form6(), QStringLiteral("Label1"), "the learner's name", at);
}
QLabel* ProgramDriver::ResultCount(Where at) const
{
    return Find<QLabel>(Form6(), QStringLiteral("Label2"), "the number of questions", at);
}
QLabel* ProgramDriver::ResultCorrect(Where at) const
{
    return Find<QLabel>(Form6(), QStringLiteral("Label3"), "the number right", at);
}
QLabel* ProgramDriver::ResultWrong(Where at) const
{
    return Find<QLabel>(Form6(), QStringLiteral("Label4"), "the number wrong", at);
}
QLabel* ProgramDriver::ResultPercent(Where at) const
{
    return Find<QLabel>(Form6(), QStringLiteral("Label5"), "the percentage", at);
}
QPushButton* ProgramDriver::ResultsClose(Where at) const
{
    return Find<QPushButton>(Form6(), QStringLiteral("Button1"), "the Close button", at);
}

QAction* ProgramDriver::QuitItem(const QWidget* window, Where at) const
{
    // Several windows can carry an item of this name, so the caller says which one is meant.
    return Find<QAction>(window, QStringLiteral("Quit1"), "File -> Quit", at);
}
QAction* ProgramDriver::AboutItem(const QWidget* window, Where at) const
{
    return Find<QAction>(window, QStringLiteral("About1"), "Help -> About...", at);
}
QAction* ProgramDriver::HelpItem(const QWidget* window, Where at) const
{
    // The setup and the quiz window name their Help... items differently.
    const QString name = window == Form1() ? QStringLiteral("Hiraganahelp1") : QStringLiteral("N1");
    return Find<QAction>(window, name, "Help -> Help...", at);
}
QAction* ProgramDriver::MainMenuItem(Where at) const
{
    // Looked up in the quiz window alone, hence no window parameter here.
    return Find<QAction>(Form2(), QStringLiteral("MainMenu2"), "File -> Main Menu", at);
}

namespace {

// An item's text as the menu shows it, without the mnemonic marks.
QString shownText(const QAction* action)
{
    QString text = action->text();
    // A doubled && stands for a real ampersand, so it is parked as U+FFFE, which is no character
    // and won't occur in a menu text, while the single marks are removed. "Cut && &Paste" becomes
    // "Cut & Paste"; removing every & at once would lose the real one.
    text.replace(QLatin1String("&&"), QString(QChar(0xfffe)));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(0xfffe), QLatin1Char('&'));
    return text;
}

// The item under `actions`, or in a menu below them, with the given text or
// name; `path` gets the menus it lies in, outermost first.
QAction* findItem(const QList<QAction*>& actions, const QString& item, QList<QAction*>& path)
{
    // Searches depth first in menu order, and the first match wins. Disabled and hidden items are
    // returned too, so that ChooseMenuItem can say why they can't be chosen.
    for (QAction* action : actions) {
        if (action->isSeparator())
            continue;
        // Only an item without a submenu can match; the title of a menu is never the answer.
        if (action->menu() == nullptr) {
            if (action->objectName() == item || shownText(action) == item)
                return action;
            continue;
        }
        // The menu goes on the path before the search below it and comes off again when nothing is
        // found there. Looking for About... in File and Help, File is added and removed, then Help
        // is added and stays, leaving just Help in `path`.
        path.append(action);
        if (QAction* found = findItem(action->menu()->actions(), item, path))
            return found;
        path.removeLast();
    }
    return nullptr;
}

} // namespace

void ProgramDriver::ChooseMenuItem(QWidget* window, const QString& item, Where at)
{
    // A window that is no QMainWindow, or has no menu bar, falls through to the "no menu item"
    // failure. The bar is sought with findChild because QMainWindow::menuBar() would create an
    // empty one where there is none.
    const auto* main = qobject_cast<const QMainWindow*>(window);
    QMenuBar* bar = main != nullptr ? main->findChild<QMenuBar*>() : nullptr;
    QList<QAction*> path;
    QAction* action = bar != nullptr ? findItem(bar->actions(), item, path) : nullptr;
    // Fail throws, so below this point both `action` and `bar` are known to be set.
    if (action == nullptr)
        testsupport::Fail(QStringLiteral("window %1 has no menu item \"%2\"").arg(window->objectName(), item),
                          at);

    // Every use of this ends in an exception, so the first reason found is the one reported.
    const auto unreachable = [&](const QString& why) {
        testsupport::Fail(
            QStringLiteral("menu item \"%1\" of window %2 %3").arg(item, window->objectName(), why), at);
    };
    // The reason the learner meets first: a locked window takes no clicks at all.
    if (!bar->isEnabled() || !window->isEnabled())
        unreachable(QStringLiteral("cannot be reached: the window is locked"));
    if (!action->isEnabled())
        unreachable(QStringLiteral("is disabled"));
    if (!action->isVisible())
        unreachable(QStringLiteral("is hidden"));
    // trigger() doesn't go through the menus, so it would fire an item inside a menu the learner
    // can't open. The path from findItem is checked for that, outermost menu first.
    for (const QAction* menu : path) {
        if (!menu->isEnabled() || !menu->isVisible())
            unreachable(
                QStringLiteral("is in the menu \"%1\", which is disabled or hidden").arg(shownText(menu)));
    }
    // Slots connected directly have run by the time this returns.
    action->trigger();
}

void ProgramDriver::ClickControl(QWidget* window, const QString& name, Where at)
{
    // Searches for a plain QWidget, so any kind of control will do, and without a position the
    // click lands in its middle. The event goes straight to the control, even if something covers
    // it; ClickThroughWindow is the way to have Qt find the target.
    QTest::mouseClick(Find<QWidget>(window, name, nullptr, at), Qt::LeftButton);
}

void ProgramDriver::ClickNext(Where at) const { QTest::mouseClick(NextButton(at), Qt::LeftButton); }

// Spares the test the wait for the splash to expire. The timer itself isn't stopped here, and
// directly connected receivers have run when the call returns.
void ProgramDriver::SplashTimeout(Where at) const
{
    // The timeout signal is the timer's own to send; through the meta-object
    // it reaches every receiver as a real expiry does.
    QMetaObject::invokeMethod(SplashTimer(at), "timeout", Qt::DirectConnection);
}

// The right answer is read from the state's CurrentIndex at the time of the call, so the question
// to be answered must be the current one. The keys add to whatever the box already holds, which
// should therefore be empty.
void ProgramDriver::AnswerByKeys(bool right, Where at) const
{
    QLineEdit* answerBox = AnswerBox(at);
    const QString text = right ? QString::fromStdString(sorami::AnswerText(State().CurrentIndex)).toLower()
                               : QStringLiteral("qq");
    keyboard::Type(answerBox, text);
    keyboard::Press(answerBox, Qt::Key_Return);
}

QWidget* ProgramDriver::OpenOverlay(const QString& which, const QString& from) const
{
    // Any `from` other than "quiz" means the setup window, and any `which` other than "help" means
    // the about window, so a misspelt word opens one of those without complaint.
    QWidget* opener =
        from == QLatin1String("quiz") ? static_cast<QWidget*>(Form2()) : static_cast<QWidget*>(Form1());
    const bool help = which == QLatin1String("help");
    ChooseMenuItem(opener, help ? QStringLiteral("Help...") : QStringLiteral("About..."));
    QWidget* overlay = help ? static_cast<QWidget*>(Form3()) : static_cast<QWidget*>(Form5());
    // Null means the overlay didn't become active in time. A missing or locked menu item has
    // already thrown in ChooseMenuItem.
    return QTest::qWaitForWindowActive(overlay) ? overlay : nullptr;
}

bool ProgramDriver::ReachSetup()
{
    // The splash must be active before its timeout is sent, so that the hand-over starts from the
    // state a learner would see.
    if (!QTest::qWaitForWindowActive(Form7()))
        return false;
    SplashTimeout();
    // The splash goes once the setup window is on the screen, a moment after it was shown.
    return QTest::qWaitForWindowActive(Form1()) && QTest::qWaitFor([this] { return Form7()->isHidden(); });
}

void ProgramDriver::ChooseLength(int button)
{
    QRadioButton* radio = LengthButton(button);
    // A radio button takes clicks on its indicator and text only, and its middle may lie in the
    // blank space after a short text. Six pixels from the left at half height, (6, 10) for a
    // height of 20, hits the indicator.
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
}

void ProgramDriver::Tick(QCheckBox* box, bool on)
{
    // A click toggles the box, so it is made only when the state differs from the wanted one. The
    // position near the left edge is chosen as in ChooseLength.
    if (box->isChecked() != on)
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

void ProgramDriver::TickScripts(bool hiragana, bool katakana)
{
    // Both boxes are brought to the given state whatever they held before, so a choice left from
    // an earlier quiz doesn't carry over.
    Tick(HiraganaBox(), hiragana);
    Tick(KatakanaBox(), katakana);
}

// The point is counted from the plaque's own top left corner, so the plaque has to be more than 20
// wide and 60 high for the click to land on it.
void ProgramDriver::ClickStart() { QTest::mouseClick(StartPlaque(), Qt::LeftButton, {}, QPoint(20, 60)); }

bool ProgramDriver::StartQuiz(int button, const QString& customCount)
{
    // The quiz is always one of hiragana alone; a test that wants other scripts uses TickScripts,
    // ChooseLength and ClickStart itself.
    TickScripts(true, false);
    ChooseLength(button);
    // `customCount` is used for button 7 alone and ignored for the presets. It is set directly,
    // not typed, so it replaces what the box held.
    if (button == 7)
        CountBox()->setText(customCount);
    ClickStart();
    // Visibility is asked first: when the start was refused, this answers false at once instead of
    // waiting for a window that won't come.
    return Form2()->isVisible() && QTest::qWaitForWindowActive(Form2());
}

bool ProgramDriver::StartNamedQuiz(const QString& name, int length)
{
    constexpr std::array<int, 6> presets{10, 25, 50, 66, 77, 99};
    const auto preset = std::find(presets.begin(), presets.end(), length);
    // The place in `presets` plus one is the button: 66 stands at index 3 and gives button 4. A
    // length that isn't there, such as 30, gives button 7, and the count goes into the box as
    // "30".
    const int button = preset == presets.end() ? 7 : static_cast<int>(preset - presets.begin()) + 1;
    // The learner's first click on a window brings it to the front; only then
    // do the clicks on its controls move the focus.
    Form1()->activateWindow();
    QLineEdit* nameBox = NameBox();
    if (!QTest::qWaitForWindowActive(Form1()))
        return false;
    nameBox->setText(name);
    // Besides the quiz being active, the setup window must be gone, which StartQuiz alone doesn't
    // check.
    return StartQuiz(button, QString::number(length)) && Form1()->isHidden();
}

// Brings a quiz to its end without answering each question on the screen: most results go straight
// into the state. `correct` and `wrong` must add up to the questions still open, or the quiz isn't
// finished and the result is false. With both zero, it works only if the last verdict is already
// up.
bool ProgramDriver::FinishQuiz(int correct, int wrong)
{
    sorami::QuizState& state = State();
    // With no verdict up, the last answer goes through the answer box so that
    // NEXT is there to click.
    const bool typeLast = !NextButton()->isEnabled() && correct + wrong > 0;
    // The typed answer is one of those asked for, so it is taken off its count. FinishQuiz(7, 3)
    // without a verdict records 7 right and 2 wrong and types the third mistake; FinishQuiz(10, 0)
    // records 9 and types the tenth right.
    const bool lastRight = typeLast && wrong == 0;
    if (typeLast)
        --(lastRight ? correct : wrong);
    for (int i = 0; i < correct; ++i)
        state.RecordCorrect();
    for (int i = 0; i < wrong; ++i)
        state.RecordMistake();
    // Typed after the recording, so that the answer which ends the quiz is the one that passes
    // through the window.
    if (typeLast)
        AnswerByKeys(lastRight);
    // Checked before the click, so NEXT isn't pressed in a quiz that still has questions or shows
    // no verdict.
    if (!state.IsFinished() || !NextButton()->isEnabled())
        return false;
    ClickNext();
    return QTest::qWaitForWindowActive(Form6());
}

// Sends the click to the native window, so Qt itself finds which control lies under the point and
// a disabled window can turn the click away. The window must have been shown, or it has no handle
// yet.
void ProgramDriver::ClickThroughWindow(QWidget* control)
{
    QWidget* window = control->window();
    // A locked window isn't activated, so the click meets it as it stands. For the others,
    // processEvents lets the activation arrive before the click.
    if (window->isEnabled() && QApplication::activeWindow() != window) {
        window->activateWindow();
        QCoreApplication::processEvents();
    }
    // The control's middle is turned into window coordinates: a 40x20 control at (100, 50) has its
    // centre at (19, 9) and is clicked at (119, 59).
    const QPoint at = control->mapTo(window, control->rect().center());
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
}
