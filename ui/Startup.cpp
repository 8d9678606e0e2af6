// Starting the program: the application settings, the quiz state and the six windows.
#include "ui/Startup.h"

#include <QApplication>

#include <utility>

#include "engine/QuestionDraw.h"
#include "engine/QuizState.h"
#include "resources/Pictures.h"
#include "ui/FastPaths.h"
#include "ui/common/WindowLook.h"
#include "ui/desktop/Placement.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"
#include "ui/windows/Unit3.h"
#include "ui/windows/Unit5.h"
#include "ui/windows/Unit6.h"
#include "ui/windows/Unit7.h"
#include "ui/windows/WindowProtocol.h"

namespace {

// The application-wide settings the windows rely on.
void ConfigureApplication(QApplication& app)
{
    // The application name, not the display name: on X11 a display name is
    // appended to every window title, and the captions must stay as they are.
    QApplication::setApplicationName(ApplicationTitle);
    app.setWindowIcon(fast::FirstAppIcon());
    // Only closing the splash window ends the program; hiding windows never does,
    // even at a moment when none is visible.
    QApplication::setQuitOnLastWindowClosed(false);
    look::InstallProgramStyle();
    // The windows' artwork is light: the controls keep the light palette it was drawn for
    // on a dark desktop too.
    look::UseLightPalette();
}

// The windows ask the coordinator through their signals. Every connection is direct: what a
// window asks is done inside the handler that asks, before the handler's next step, so the
// windows are shown, hidden, locked and placed by the time the handler returns.
template <typename Sender, typename Signal, typename Receiver, typename Slot>
void connectDirect(Sender* sender, Signal signal, Receiver* receiver, Slot slot)
{
    QObject::connect(sender, signal, receiver, std::move(slot), Qt::DirectConnection);
}

// The menu items the setup and the quiz window share.
template <typename Window> void connectMenus(Window* window, WindowProtocol& protocol)
{
    connectDirect(window, &Window::QuitAsked, &protocol, &WindowProtocol::Quit);
    connectDirect(window, &Window::AboutAsked, &protocol,
                  [&protocol, window] { protocol.OpenAbout(window); });
    connectDirect(window, &Window::HelpAsked, &protocol, [&protocol, window] { protocol.OpenHelp(window); });
}

// The help and the about window: each locks the setup and quiz windows while it is up.
template <typename Overlay> void connectOverlay(Overlay* overlay, WindowProtocol& protocol)
{
    protocol.WatchActivation(overlay, [overlay] { overlay->FormActivate(); });
    connectDirect(overlay, &Overlay::LockAsked, &protocol, &WindowProtocol::LockSetupAndQuiz);
    connectDirect(overlay, &Overlay::Closing, &protocol,
                  [&protocol, overlay] { protocol.CloseOverlay(overlay); });
}

} // namespace

Program::Program(std::unique_ptr<sorami::RandomSource> kanaSource)
    : m_state(std::make_unique<sorami::QuizState>()), m_protocol(std::make_unique<WindowProtocol>(m_windows)),
      m_kanaSource(std::move(kanaSource))
{
    fast::StartFontSystem();
}

Program::~Program()
{
    Finish();
    fast::AwaitFontSystem();
}

void Program::Start(QApplication& app, std::function<void()> started)
{
    ConfigureApplication(app);
    m_whenStarted = std::move(started);

    fast::AwaitFontSystem();
    auto* form7 = new TForm7;
    m_created.emplace_back(form7);
    m_windows.Form7 = form7;
    m_windows.AsWidgets.Splash = form7;
    m_protocol->WatchActivation(form7, [form7] { form7->FormActivate(); });
    connectDirect(form7, &TForm7::HandOverAsked, m_protocol.get(), &WindowProtocol::HandOverFromSplash);
    // The splash window is the learner's sign that the program has started, so it is shown and
    // painted before the other windows are built.
    fast::ShowThen(form7, [this] { BuildOtherWindows(); });
}

void Program::BuildOtherWindows()
{
    TForm7* form7 = m_windows.Form7;
    // The desktop's close command is the one way to close the splash window this early; the
    // program then ends as soon as its event loop runs, with every window built as usual.
    const bool closedWhileStarting = !form7->isVisible();

    WindowProtocol& protocol = *m_protocol;

    auto* form1 = new TForm1;
    m_created.emplace_back(form1);
    m_windows.Form1 = form1;
    m_windows.AsWidgets.Setup = form1;
    // The setup window has no activation handler of its own.
    protocol.WatchActivation(form1, {});
    connectDirect(form1, &TForm1::StartAsked, &protocol, [this](const sorami::QuizSettings& settings) {
        m_protocol->StartQuiz([this, &settings] { m_state->BeginQuiz(settings); });
    });
    connectMenus(form1, protocol);

    auto* form2 = new TForm2(*m_state, std::move(m_kanaSource));
    m_created.emplace_back(form2);
    m_windows.Form2 = form2;
    m_windows.AsWidgets.Quiz = form2;
    protocol.WatchActivation(form2, [form2] { form2->FormActivate(); });
    connectDirect(&protocol, &WindowProtocol::QuizStarted, form2, &TForm2::Aktivuoti);
    connectDirect(form2, &TForm2::MainMenuAsked, &protocol, &WindowProtocol::BackToSetup);
    connectDirect(form2, &TForm2::SetupInPlaceAsked, &protocol, &WindowProtocol::ShowSetupInPlace);
    connectDirect(form2, &TForm2::ResultsAsked, &protocol, &WindowProtocol::OpenResults);
    connectMenus(form2, protocol);

    auto* form3 = new TForm3;
    m_created.emplace_back(form3);
    m_windows.Form3 = form3;
    m_windows.AsWidgets.Help = form3;
    connectOverlay(form3, protocol);

    auto* form5 = new TForm5;
    m_created.emplace_back(form5);
    m_windows.Form5 = form5;
    m_windows.AsWidgets.About = form5;
    connectOverlay(form5, protocol);

    auto* form6 = new TForm6(*m_state);
    m_created.emplace_back(form6);
    m_windows.Form6 = form6;
    m_windows.AsWidgets.Results = form6;
    protocol.WatchActivation(form6, [form6] { form6->FormActivate(); });
    connectDirect(form6, &TForm6::PlaceAtQuizAsked, &protocol,
                  [&protocol, form6] { protocol.PlaceAtQuiz(form6); });
    connectDirect(form6, &TForm6::HideSetupAndQuizAsked, &protocol, &WindowProtocol::HideSetupAndQuiz);
    connectDirect(form6, &TForm6::Closing, &protocol, &WindowProtocol::CloseResults);
    protocol.WindowsBuilt();

    for (const std::unique_ptr<QWidget>& window : m_created)
        placement::Track(window.get());
    m_started = true;
    if (closedWhileStarting)
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    if (const std::function<void()> started = std::exchange(m_whenStarted, nullptr))
        started();
}

void Program::Finish()
{
    m_windows = WindowSet{};
    while (!m_created.empty())
        m_created.pop_back();
}
