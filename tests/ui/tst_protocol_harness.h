#pragma once

#include <QList>
#include <QString>

#include <memory>

class Program;
class QWidget;
class TForm1;
class TForm2;
class TForm3;
class TForm5;
class TForm6;
class TForm7;
struct WindowSet;

namespace sorami {
struct QuizState;
}

// The real program with its six windows, started for one test and brought to
// the phase the test needs through the windows' own handlers. Each step
// answers whether the window it leads to came up active.
class ProgramRun final {
public:
    ProgramRun();
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // The splash hands over: the setup window is up and active.
    bool ReachSetup();
    // A quiz of `length` questions is started from the setup window: one of
    // the preset lengths, or any other as a custom length.
    bool StartQuiz(const QString& name, int length);
    // The learner's answers are counted and NEXT after the last one opens
    // the results window.
    bool FinishQuiz(int correct, int wrong);

    sorami::QuizState& State();
    WindowSet& Windows();
    TForm1* Form1();
    TForm2* Form2();
    TForm3* Form3();
    TForm5* Form5();
    TForm6* Form6();
    TForm7* Form7();
    // Each of the six windows, as a widget.
    QList<QWidget*> All();
    // The windows that are visible now, by object name, in creation order.
    QString VisibleWindows();

private:
    std::unique_ptr<Program> m_program;
};
