#include "Startup.h"

#include <QApplication>
#include <QFont>

#include "Accessibility.h"
#include "Pictures.h"
#include "QuizState.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit5.h"
#include "Unit6.h"
#include "Unit7.h"
#include "WindowLook.h"

void ConfigureApplication(QApplication& app)
{
    // The application name, not the display name: on X11 a display name is
    // appended to every window title, and the captions must stay as they are.
    QApplication::setApplicationName(ApplicationTitle);
    app.setWindowIcon(pictures::AppIcon());
    // The windows were laid out for Verdana; DejaVu Sans has close metrics and
    // is there on every Debian desktop.
    QFont::insertSubstitution(QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans"));
    // Only closing the splash window ends the program; hiding windows never does,
    // even at a moment when none is visible.
    QApplication::setQuitOnLastWindowClosed(false);
    look::KeepPicturesWhenDisabled();
}

Program::Program() : m_state(std::make_unique<sorami::QuizState>()) {}

Program::~Program() { Finish(); }

void Program::Start(QApplication& app)
{
    ConfigureApplication(app);

    auto* form7 = new TForm7(m_windows);
    m_created.emplace_back(form7);
    m_windows.Form7 = form7;

    auto* form1 = new TForm1(*m_state, m_windows);
    m_created.emplace_back(form1);
    m_windows.Form1 = form1;

    auto* form2 = new TForm2(*m_state, m_windows);
    m_created.emplace_back(form2);
    m_windows.Form2 = form2;

    auto* form3 = new TForm3(m_windows);
    m_created.emplace_back(form3);
    m_windows.Form3 = form3;

    auto* form5 = new TForm5(m_windows);
    m_created.emplace_back(form5);
    m_windows.Form5 = form5;

    auto* form6 = new TForm6(*m_state, m_windows);
    m_created.emplace_back(form6);
    m_windows.Form6 = form6;
    form6->setEnabled(false);

    DescribeForAssistiveTechnology(m_windows);
    for (const std::unique_ptr<QWidget>& window : m_created)
        look::ReleaseFrameBufferWhenHidden(window.get());
    form7->show();
}

void Program::Finish()
{
    m_windows = WindowSet{};
    while (!m_created.empty())
        m_created.pop_back();
}
