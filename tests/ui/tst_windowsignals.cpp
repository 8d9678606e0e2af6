// Each window built on its own, with no coordinator and no other window: what its handlers ask
// for through its signals, and in which order among their steps.
#include <QCheckBox>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "engine/QuizState.h"
#include "tests/support/Keyboard.h"
#include "tests/support/TestMain.h"
#include "ui/common/HomePages.h"
#include "ui/common/MessageBox.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"
#include "ui/windows/Unit3.h"
#include "ui/windows/Unit5.h"
#include "ui/windows/Unit6.h"
#include "ui/windows/Unit7.h"

namespace {

// Every signal a window's own class declares, by name, in the order they were emitted.
class SignalLog final : public QObject {
    Q_OBJECT

public:
    // Wires itself to the window through its meta-object, so a signal newly declared in a window
    // class is heard without any change here. Only emissions after construction are kept, so the
    // log must exist before the action under test.
    explicit SignalLog(QObject* window)
    {
        const QMetaObject* meta = window->metaObject();
        // Heard() takes no arguments, and Qt lets a slot take fewer than the signal carries, so
        // this one slot fits signals of every signature.
        const QMetaMethod heard = staticMetaObject.method(staticMetaObject.indexOfSlot("Heard()"));
        // methodOffset() skips the methods inherited from QWidget and QObject; without it, signals
        // such as windowTitleChanged would mix into the expected lists.
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            if (meta->method(i).methodType() == QMetaMethod::Signal)
                connect(window, meta->method(i), this, heard, Qt::DirectConnection);
        }
    }

    QStringList Emitted;

private slots:
    void Heard()
    {
        // sender() and senderSignalIndex() hold only while a signal is being delivered to this
        // slot. The direct connection appends the name before the emit returns, which keeps
        // emission order. Arguments are dropped: StartAsked is logged by name alone.
        Emitted << QString::fromLatin1(sender()->metaObject()->method(senderSignalIndex()).name());
    }
};

// A window on its own, shown and active, so that clicks and keys reach it as on screen.
bool showActive(QWidget* window)
{
    window->show();
    // Gives false if the window is not active within QtTest's default timeout, so callers check
    // the result before they send input.
    return QTest::qWaitForWindowActive(window);
}

void clickLength(QWidget* setup, const char* button)
{
    auto* radio = Control<QRadioButton>(setup, QString::fromLatin1(button));
    // Six pixels from the left lands on the round indicator. The centre of a wide button can lie
    // beyond its label, where a click does not select it.
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
}

void tick(QWidget* setup, const char* box)
{
    auto* check = Control<QCheckBox>(setup, QString::fromLatin1(box));
    // A click toggles, so clicking a box that is already ticked would clear it.
    if (!check->isChecked())
        QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
}

// A quiz of `length` hiragana in a quiz window of its own, its first question up and answered.
void answerFirstOf(TForm2* quiz, sorami::QuizState& state, double length)
{
    // The quiz must begin on the same state object the window was built with, and before the
    // window is activated. With `length` 1 this first answer is also the last one; with 2 a
    // question remains.
    sorami::QuizSettings settings;
    settings.ScriptChoice = "1";
    settings.QuestionCount = length;
    settings.PlayerName = "Mika";
    state.BeginQuiz(settings);
    quiz->Aktivuoti();
    auto* answer = Control<QLineEdit>(quiz, QStringLiteral("Edit1"));
    // "qq" is the romaji of no kana, so the answer counts as wrong whichever question is drawn.
    keyboard::Type(answer, QStringLiteral("qq"));
    keyboard::Press(answer, Qt::Key_Return);
}

// One window, what the learner (or the coordinator, for an activation) does to it, and the
// signals that must come of it, in order. Yes answers the confirmation, if one is asked; No
// otherwise.
struct Row {
    const char* Name;
    std::function<std::unique_ptr<QWidget>(sorami::QuizState&)> Build;
    std::function<void(QWidget*, sorami::QuizState&)> Act;
    bool Yes;
    // Compared whole: a missing, extra, repeated or reordered signal fails the row.
    QStringList Expected;
};

// Takes the state only to share its signature with buildWithState, so that both fit Row::Build.
template <typename Window> std::unique_ptr<QWidget> build(sorami::QuizState&)
{
    return std::make_unique<Window>();
}

template <typename Window> std::unique_ptr<QWidget> buildWithState(sorami::QuizState& state)
{
    return std::make_unique<Window>(state);
}

std::function<void(QWidget*, sorami::QuizState&)> menu(const char* item)
{
    // Captures the bare pointer, not a copy of the text, so `item` must outlive the table; string
    // literals do.
    return [item](QWidget* window, sorami::QuizState&) {
        ProgramDriver::ChooseMenuItem(window, QString::fromLatin1(item));
    };
}

std::function<void(QWidget*, sorami::QuizState&)> click(const char* control)
{
    return [control](QWidget* window, sorami::QuizState&) {
        ProgramDriver::ClickControl(window, QString::fromLatin1(control));
    };
}

// NEXT after the first answer of a quiz of `length`.
std::function<void(QWidget*, sorami::QuizState&)> nextAfterFirstOf(double length)
{
    return [length](QWidget* quiz, sorami::QuizState& state) {
        // The cast is unchecked: use this action only in rows that build a TForm2.
        answerFirstOf(static_cast<TForm2*>(quiz), state, length);
        ProgramDriver::ClickControl(quiz, QStringLiteral("Button2"));
    };
}

void closeThroughFrame(QWidget* window, sorami::QuizState&) { window->close(); }

template <typename Window> void activate(QWidget* window, sorami::QuizState&)
{
    // Calls the handler directly, because the window is already active by the time the row acts
    // and showing it again would not activate it anew.
    static_cast<Window*>(window)->FormActivate();
}

const QStringList none;

const std::vector<Row>& rows()
{
    // Built once, on the first call. The data function and the test both index this one table, so
    // a row number means the same entry in each.
    static const std::vector<Row> table{
        {"splash: the timer runs out",
         build<TForm7>,
         [](QWidget* splash, sorami::QuizState&) {
             // Fires the timer's signal at once instead of waiting out its interval. The direct
             // call returns after the handlers have run, so the log is complete when the action
             // ends.
             QMetaObject::invokeMethod(Control<QTimer>(splash, QStringLiteral("Timer1")), "timeout",
                                       Qt::DirectConnection);
         },
         false,
         {"HandOverAsked"}},
        {"splash: activated", build<TForm7>, activate<TForm7>, false, none},

        {"setup: START with a length and a script",
         build<TForm1>,
         [](QWidget* setup, sorami::QuizState&) {
             clickLength(setup, "RadioButton1");
             tick(setup, "CheckBox3");
             ProgramDriver::ClickControl(setup, QStringLiteral("Image2"));
         },
         false,
         {"StartAsked"}},
        {"setup: START with no script", build<TForm1>,
         [](QWidget* setup, sorami::QuizState&) {
             clickLength(setup, "RadioButton1");
             ProgramDriver::ClickControl(setup, QStringLiteral("Image2"));
         },
         false, none},
        {"setup: File > Quit, Yes", build<TForm1>, menu("Quit1"), true, {"QuitAsked"}},
        {"setup: File > Quit, No", build<TForm1>, menu("Quit1"), false, none},
        {"setup: Help > About...", build<TForm1>, menu("About1"), false, {"AboutAsked"}},
        {"setup: Help > Help...", build<TForm1>, menu("Hiraganahelp1"), false, {"HelpAsked"}},
        {"setup: closed through its frame", build<TForm1>, closeThroughFrame, false, {"QuitAsked"}},

        // Back to the setup window first, then the reset that puts it in its place.
        {"quiz: File > Main Menu, Yes",
         buildWithState<TForm2>,
         menu("MainMenu2"),
         true,
         {"MainMenuAsked", "SetupInPlaceAsked"}},
        {"quiz: File > Main Menu, No", buildWithState<TForm2>, menu("MainMenu2"), false, none},
        // The reset at the end of the quiz first, then the results.
        {"quiz: NEXT after the last answer",
         buildWithState<TForm2>,
         nextAfterFirstOf(1),
         false,
         {"SetupInPlaceAsked", "ResultsAsked"}},
        {"quiz: NEXT with questions to come", buildWithState<TForm2>, nextAfterFirstOf(2), false, none},
        {"quiz: File > Quit, Yes", buildWithState<TForm2>, menu("Quit1"), true, {"QuitAsked"}},
        {"quiz: File > Quit, No", buildWithState<TForm2>, menu("Quit1"), false, none},
        {"quiz: Help > About...", buildWithState<TForm2>, menu("About1"), false, {"AboutAsked"}},
        {"quiz: Help > Help...", buildWithState<TForm2>, menu("N1"), false, {"HelpAsked"}},
        {"quiz: closed through its frame", buildWithState<TForm2>, closeThroughFrame, false, {"QuitAsked"}},
        {"quiz: activated", buildWithState<TForm2>, activate<TForm2>, false, none},

        {"help: activated", build<TForm3>, activate<TForm3>, false, {"LockAsked"}},
        {"help: the chart clicked", build<TForm3>, click("Image1"), false, {"Closing"}},
        {"help: closed through its frame", build<TForm3>, closeThroughFrame, false, {"Closing"}},

        {"about: activated", build<TForm5>, activate<TForm5>, false, {"LockAsked"}},
        {"about: the picture clicked", build<TForm5>, click("Image1"), false, {"Closing"}},
        {"about: the close text clicked", build<TForm5>, click("Label4"), false, {"Closing"}},
        {"about: a home-page link clicked", build<TForm5>, click("Label5"), false, none},
        {"about: closed from outside", build<TForm5>, closeThroughFrame, false, {"Closing"}},

        // Held at the quiz window's place both before and after the windows beneath are hidden.
        {"results: activated",
         buildWithState<TForm6>,
         activate<TForm6>,
         false,
         {"PlaceAtQuizAsked", "HideSetupAndQuizAsked", "PlaceAtQuizAsked"}},
        {"results: Close clicked", buildWithState<TForm6>, click("Button1"), false, {"Closing"}},
        {"results: closed through its frame", buildWithState<TForm6>, closeThroughFrame, false, {"Closing"}},
    };
    return table;
}

} // namespace

// The table checks signal names and order; the separate START test checks the settings the signal
// carries, which the log does not keep.
class TestWindowSignals final : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs init() and cleanup() around every data row, so no recorded box or queued answer
    // is meant to pass from one row to the next.
    void init();
    void cleanup();

    void eachHandlerAsksInOrder_data();
    void eachHandlerAsksInOrder();
    void startHandsOverTheChosenSettings();

private:
    std::unique_ptr<MessageBox::Recording> m_boxes;
};

void TestWindowSignals::init()
{
    m_boxes = std::make_unique<MessageBox::Recording>();
    // A link clicked opens no browser here.
    homepages::SetOpener([](const QUrl&) { return true; });
}

void TestWindowSignals::cleanup()
{
    homepages::SetOpener({});
    // Released here so that the next init() does not create its recording while this one still
    // exists.
    m_boxes.reset();
}

void TestWindowSignals::eachHandlerAsksInOrder_data()
{
    // Only the index goes through QtTest's data table, which spares Row from being registered as a
    // meta-type.
    QTest::addColumn<int>("row");
    const std::vector<Row>& table = rows();
    for (std::size_t i = 0; i < table.size(); ++i)
        QTest::newRow(table[i].Name) << static_cast<int>(i);
}

void TestWindowSignals::eachHandlerAsksInOrder()
{
    QFETCH(int, row);
    const Row& r = rows().at(static_cast<std::size_t>(row));
    // Declared before the window, so it is destroyed after it.
    sorami::QuizState state;
    const std::unique_ptr<QWidget> window = r.Build(state);
    QVERIFY(showActive(window.get()));
    // Attached after the window is active: signals sent while it was being shown would otherwise
    // be counted. "help: activated" thus expects a single LockAsked, from its own FormActivate()
    // call.
    SignalLog log(window.get());
    // Set before the action, since the confirmation is asked and answered inside the handler.
    if (r.Yes)
        MessageBox::SetNextAnswer(true);

    r.Act(window.get(), state);

    QCOMPARE(log.Emitted, r.Expected);
}

void TestWindowSignals::startHandsOverTheChosenSettings()
{
    TForm1 setup;
    QVERIFY(showActive(&setup));
    sorami::QuizSettings asked;
    // Tells a signal that never came from one that carried default settings.
    bool heard = false;
    connect(&setup, &TForm1::StartAsked, this, [&](const sorami::QuizSettings& settings) {
        asked = settings;
        heard = true;
    });
    Control<QLineEdit>(&setup, QStringLiteral("Edit2"))->setText(QStringLiteral("Mika"));
    // These three choices must come out as 25 questions, script "2" and the hint on; the
    // mistaken-first option is left alone and must stay off.
    clickLength(&setup, "RadioButton2");
    tick(&setup, "CheckBox4");
    tick(&setup, "CheckBox5");

    ProgramDriver::ClickControl(&setup, QStringLiteral("Image2"));

    QVERIFY(heard);
    QCOMPARE(asked.ScriptChoice, std::string("2"));
    QCOMPARE(asked.QuestionCount, 25.0);
    QVERIFY(asked.HintEnabled);
    QVERIFY(!asked.MistakenFirst);
    QCOMPARE(asked.PlayerName, std::string("Mika"));
    // The window begins no quiz itself, and shows and hides nothing for it.
    QVERIFY(setup.isVisible());
    QVERIFY(MessageBox::RecordedTexts().isEmpty());
}

SORAMI_TEST_MAIN(TestWindowSignals)
#include "tst_windowsignals.moc"
