// The real program started for one test, its message boxes recorded.
#include "tests/support/StartedProgram.h"

#include <QApplication>
#include <QFontDatabase>
#include <QTest>
#include <QTimer>

#include "engine/QuestionDraw.h"
#include "ui/common/MessageBox.h"

StartedProgram::StartedProgram(std::unique_ptr<sorami::RandomSource> kanaSource)
    : ProgramHolder(std::move(kanaSource)), ProgramDriver(program)
{
    MessageBox::StartRecording();
    program.Start(*qApp);
    // The windows after the splash window are built once it is on screen.
    if (!QTest::qWaitFor([this] { return program.Started(); }, 5000))
        qFatal("the program did not build its windows");
}

StartedProgram::~StartedProgram()
{
    program.Finish();
    MessageBox::StopRecording();
}

bool EndsTheProgram(const std::function<void()>& action)
{
    constexpr int notEnded = 42;
    QTimer::singleShot(0, qApp, [action] {
        action();
        // Anything the action posted is handled before these two hops end the
        // loop on their own.
        QTimer::singleShot(0, qApp,
                           [] { QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(notEnded); }); });
    });
    return QApplication::exec() != notEnded;
}

int PointSize(const QWidget* widget) { return widget->font().pointSize(); }

QString VerdanaFamily()
{
    return QFontDatabase::families().contains(QStringLiteral("Verdana"), Qt::CaseInsensitive)
               ? QStringLiteral("Verdana")
               : QStringLiteral("DejaVu Sans");
}
