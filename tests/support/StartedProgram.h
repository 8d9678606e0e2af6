// The real program started for one test, its message boxes recorded.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

#include "tests/support/ProgramDriver.h"
#include "ui/Startup.h"

namespace testsupport {

// Holds the program, so that it exists before the driver that reaches into it.
struct ProgramHolder {
    explicit ProgramHolder(std::unique_ptr<sorami::RandomSource> kanaSource) : program(std::move(kanaSource))
    {
    }
    Program program;
};

} // namespace testsupport

// The real program started for one test: the quiz state and the six windows,
// with every message box recorded instead of shown. The kana are drawn from
// `kanaSource`, from the clock when there is none.
class StartedProgram final : private testsupport::ProgramHolder, public ProgramDriver {
public:
    explicit StartedProgram(std::unique_ptr<sorami::RandomSource> kanaSource = {});
    ~StartedProgram();
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;
};

// The family the windows name for their Verdana texts: Verdana where it is installed,
// DejaVu Sans, the face with the closest metrics, where it is not.
QString VerdanaFamily();

// Runs the event loop with `action` as its first event. True when the program
// asked to end before the events the action caused had all been handled.
bool EndsTheProgram(const std::function<void()>& action);

// The text of a label or button with the font it is drawn in, in points.
int PointSize(const QWidget* widget);
