// Starting the program: the application settings, the quiz state and the six windows.
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "engine/QuestionDraw.h"
#include "ui/desktop/WindowSet.h"

class WindowProtocol;

class QApplication;
class QWidget;

namespace sorami {
struct QuizState;
}

// The program's identity: the taskbar name and the caption of plain message boxes.
inline const QString ApplicationTitle = QStringLiteral("Sorami [Hiragana and Katakana]");

// The running program: the one quiz state and the six windows around it.
// main, the tests and the benchmarks all start the program through this.
class Program final {
public:
    // Creates the quiz state only, so it can exist before the application object, and starts
    // reading the font configuration (fast::StartFontSystem). The kana are drawn from
    // `kanaSource`, from the clock when there is none.
    explicit Program(std::unique_ptr<sorami::RandomSource> kanaSource = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Sets the application's title, icon and fonts, creates the splash window (Form7) and
    // shows it. The other windows are created from the event loop once the splash window has
    // been painted, in the order Form1, Form2, Form3, Form5, Form6; then Started() turns true
    // and `started`, when given, is called. Each window's signals are connected to the
    // coordinator as the window is created. Needs the application object.
    void Start(QApplication& app, std::function<void()> started = {});
    // Whether every window exists.
    bool Started() const { return m_started; }
    // Destroys the windows, last created first, without running any close
    // handler. Must run while the application object still exists.
    void Finish();

    sorami::QuizState& State() { return *m_state; }
    WindowSet& Windows() { return m_windows; }
    WindowProtocol& Protocol() { return *m_protocol; }

private:
    void BuildOtherWindows();

    std::unique_ptr<sorami::QuizState> m_state;
    WindowSet m_windows;
    std::unique_ptr<WindowProtocol> m_protocol;
    std::unique_ptr<sorami::RandomSource> m_kanaSource;
    std::vector<std::unique_ptr<QWidget>> m_created;
    std::function<void()> m_whenStarted;
    bool m_started = false;
};
