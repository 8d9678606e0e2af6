#pragma once

#include <QList>
#include <QString>

#include "tst_startup_support.h"

// The real program with its six windows, started for one test and brought to
// the phase the test needs by the learner's clicks. Each step answers whether
// the window it leads to came up active.
class ProgramRun final {
public:
    ProgramRun() = default;
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // The splash hands over: the setup window is up and active.
    bool ReachSetup() { return m_started.ReachSetup(); }
    // A quiz of `length` questions is started from the setup window: one of
    // the preset lengths, or any other as a custom length.
    bool StartQuiz(const QString& name, int length);
    // The learner's answers are counted and NEXT after the last one opens
    // the results window.
    bool FinishQuiz(int correct, int wrong);

    sorami::QuizState& State() { return m_started.State(); }
    WindowProtocol& Protocol() { return m_started.Protocol(); }
    TForm1* Form1() const { return m_started.Form1(); }
    TForm2* Form2() const { return m_started.Form2(); }
    TForm3* Form3() const { return m_started.Form3(); }
    TForm5* Form5() const { return m_started.Form5(); }
    TForm6* Form6() const { return m_started.Form6(); }
    TForm7* Form7() const { return m_started.Form7(); }
    // Each of the six windows, as a widget.
    QList<QWidget*> All() const;
    // The windows that are visible now, by object name, in creation order.
    QString VisibleWindows() const;

private:
    StartedProgram m_started;
};
