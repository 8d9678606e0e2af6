#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

#include "Startup.h"

class TForm1;
class TForm2;
class TForm3;
class TForm5;
class TForm6;
class TForm7;

namespace sorami {
struct QuizState;
}

// The real program started for one test: the quiz state and the six windows,
// with every message box recorded instead of shown.
class StartedProgram final {
public:
    StartedProgram();
    ~StartedProgram();
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    // The splash window becomes active and hands over: the setup window is up
    // and active.
    bool ReachSetup();
    // Chooses a length (1..7, 7 is Custom) and the scripts by mouse, as the
    // learner does, then clicks the start plaque.
    void ChooseLength(int button);
    void TickScripts(bool hiragana, bool katakana);
    void ClickStart();
    // A preset or custom quiz of hiragana: the quiz window is up and active.
    bool StartQuiz(int button, const QString& customCount = QString());

    sorami::QuizState& State() { return m_program.State(); }
    WindowProtocol& Protocol() { return m_program.Protocol(); }
    TForm1* Form1() const;
    TForm2* Form2() const;
    TForm3* Form3() const;
    TForm5* Form5() const;
    TForm6* Form6() const;
    TForm7* Form7() const;
    // A window by its object name, "Form1" to "Form7"; null for any other name.
    QWidget* Window(const QString& name) const;

private:
    Program m_program;
};

// The family the windows name for their Verdana texts: Verdana where it is installed,
// DejaVu Sans, the face with the closest metrics, where it is not.
QString VerdanaFamily();

// A control of a window by its object name; null when there is none.
template <typename T> T* Control(const QWidget* window, const char* name)
{
    return window->findChild<T*>(QString::fromLatin1(name));
}

// Runs the event loop with `action` as its first event. True when the program
// asked to end before the events the action caused had all been handled.
bool EndsTheProgram(const std::function<void()>& action);

// The text of a label or button with the font it is drawn in, in points.
int PointSize(const QWidget* widget);
