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
#include "ui/desktop/WindowProtocol.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"
#include "ui/windows/Unit3.h"
#include "ui/windows/Unit5.h"
#include "ui/windows/Unit6.h"
#include "ui/windows/Unit7.h"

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
    auto* form7 = new TForm7(*m_protocol);
    m_created.emplace_back(form7);
    m_windows.Form7 = form7;
    m_windows.AsWidgets.Splash = form7;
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

    auto* form1 = new TForm1(*m_state, *m_protocol);
    m_created.emplace_back(form1);
    m_windows.Form1 = form1;
    m_windows.AsWidgets.Setup = form1;

    auto* form2 = new TForm2(*m_state, *m_protocol, std::move(m_kanaSource));
    m_created.emplace_back(form2);
    m_windows.Form2 = form2;
    m_windows.AsWidgets.Quiz = form2;

    auto* form3 = new TForm3(*m_protocol);
    m_created.emplace_back(form3);
    m_windows.Form3 = form3;
    m_windows.AsWidgets.Help = form3;

    auto* form5 = new TForm5(*m_protocol);
    m_created.emplace_back(form5);
    m_windows.Form5 = form5;
    m_windows.AsWidgets.About = form5;

    auto* form6 = new TForm6(*m_state, *m_protocol);
    m_created.emplace_back(form6);
    m_windows.Form6 = form6;
    m_windows.AsWidgets.Results = form6;
    m_protocol->WindowsBuilt();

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
