// The trainer itself under measurement. It starts exactly as the program does
// (the quiz state, the application object, Program::Start, the event loop),
// reports the monotonic time at which the splash window's first frame has been
// painted, and then plays through its windows' controls:
//
//   bench_program            reaches the setup window, starts a 99-question
//                            quiz of both scripts with both options on, answers
//                            30 questions (one in five wrong) and reports the
//                            peak resident memory; then opens and closes the
//                            help and about windows, answers once more and
//                            reports it again;
//   bench_program --first-paint   ends at the first painted frame, for
//                            profiling the start-up alone;
//   bench_program --next N   starts a 999-question quiz the same way and times
//                            N presses of NEXT (thread CPU time of the handler,
//                            and of the handler with the repaint after it)
//                            against N decodes of one kana picture.
//
// Started by bench_ui; it needs no display (QT_QPA_PLATFORM=offscreen).

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/KanaCatalogue.h"
#include "engine/QuizState.h"
#include "resources/Pictures.h"
#include "tests/support/Keyboard.h"
#include "tests/support/ProgramDriver.h"
#include "ui/Startup.h"
#include "ui/common/MessageBox.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"
#include "ui/windows/Unit3.h"
#include "ui/windows/Unit5.h"
#include "ui/windows/Unit7.h"

namespace {

volatile unsigned g_sink = 0;

void WaitActive(QWidget* window)
{
    QElapsedTimer waited;
    waited.start();
    while (!window->isActiveWindow()) {
        if (waited.elapsed() > 5000)
            throw std::runtime_error("window " + window->objectName().toStdString() + " never became active");
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    QCoreApplication::processEvents();
}

// A left click as the learner gives it: the control takes the focus its
// policy allows, then the press and the release arrive.
void Click(QWidget* control, QPoint at)
{
    if ((control->focusPolicy() & Qt::ClickFocus) != 0)
        control->setFocus(Qt::MouseFocusReason);
    const QPointF local(at);
    const QPointF global(control->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(control, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(control, &release);
    QCoreApplication::processEvents();
}

QWidget* FocusedControl()
{
    QWidget* focused = keyboard::Focused();
    if (focused == nullptr)
        throw std::runtime_error("no control has the focus");
    return focused;
}

// Counts the paint events one control receives.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QObject* parent) : QObject(parent) {}
    int Count() const { return m_count; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_count;
        return QObject::eventFilter(watched, event);
    }

private:
    int m_count = 0;
};

class Driver final {
public:
    explicit Driver(Program& program) : m_program(program), m_run(program) {}

    ProgramDriver& Run() { return m_run; }

    // Splash to setup, the choices by mouse, a custom count typed in, the
    // start plaque clicked: the quiz window is up and active.
    void StartQuiz(const QString& customCount)
    {
        // The hand-over is waited for here rather than by the driver's ReachSetup: Qt Test's
        // wait for an active window runs more of the event loop and adds about a quarter of a
        // megabyte to the peak memory measured.
        WaitActive(m_run.Form7());
        // The splash timer's handler, without waiting the five seconds.
        m_run.SplashTimeout();
        WaitActive(m_run.Form1());

        m_run.TickScripts(true, true);
        m_run.Tick(m_run.HintBox(), true);
        m_run.Tick(m_run.MistakenFirstBox(), true);
        if (customCount.isEmpty()) {
            m_run.ChooseLength(6);
        } else {
            m_run.ChooseLength(7);
            QLineEdit* count = m_run.CountBox();
            Click(count, QPoint(5, count->height() / 2));
            keyboard::Type(count, customCount);
        }
        m_run.ClickStart();

        TForm2* form2 = m_run.Form2();
        if (!form2->isVisible())
            throw std::runtime_error("the start plaque did not start a quiz");
        WaitActive(form2);
        const double expected = customCount.isEmpty() ? 99 : customCount.toDouble();
        if (m_program.State().QuestionCount != expected || m_program.State().ScriptChoice != "3")
            throw std::runtime_error("the quiz began with other settings than chosen");
    }

    // Types the answer of the kana on screen (or a wrong one) and presses
    // Enter: the verdict is up, the focus on NEXT.
    void Answer(bool right)
    {
        QLineEdit* edit = m_run.AnswerBox();
        if (keyboard::Focused() != edit)
            throw std::runtime_error("the answer box does not have the focus");
        const int index = m_program.State().CurrentIndex;
        const QString text =
            right ? QString::fromStdString(sorami::AnswerText(index)).toLower() : QStringLiteral("qq");
        keyboard::Type(edit, text);
        keyboard::Press(edit, Qt::Key_Return);
        QCoreApplication::processEvents();
        if (FocusedControl() != m_run.NextButton())
            throw std::runtime_error("the verdict did not move the focus to NEXT");
        ++m_answered;
    }

    // Enter on the focused NEXT, as the learner presses it.
    void NextByKey()
    {
        keyboard::Press(FocusedControl(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    void VisitHelpAndAbout()
    {
        TForm2* form2 = m_run.Form2();
        m_run.HelpItem(form2)->trigger();
        WaitActive(m_run.Form3());
        m_run.Form3()->close();
        WaitActive(form2);
        m_run.AboutItem(form2)->trigger();
        WaitActive(m_run.Form5());
        m_run.Form5()->close();
        WaitActive(form2);
    }

    int Answered() const { return m_answered; }

private:
    Program& m_program;
    ProgramDriver m_run;
    int m_answered = 0;
};

bool g_printMemoryMap = false;

void MemoryRun(Program& program)
{
    Driver driver(program);
    driver.StartQuiz(QString());
    for (int i = 0; i < 30; ++i) {
        driver.Answer(i % 5 != 4);
        driver.NextByKey();
    }
    if (program.State().AskedCount != 30 || program.State().CorrectCount != 24)
        throw std::runtime_error("the quiz did not count the answers as given");
    bench::Report("peak-rss-kib", bench::PeakResidentKiB());

    // The same quiz after the learner has looked at the chart and the about
    // window once: the largest picture of the program and its window.
    driver.VisitHelpAndAbout();
    driver.Answer(true);
    driver.NextByKey();
    bench::Report("peak-rss-overlays-kib", bench::PeakResidentKiB());
    if (g_printMemoryMap)
        bench::PrintMemoryMap();
}

void NextRun(Program& program, int samples)
{
    Driver driver(program);
    driver.StartQuiz(QStringLiteral("999"));

    QPushButton* next = driver.Run().NextButton();
    QLabel* kana = driver.Run().KanaPicture();
    auto* paints = new PaintCounter(kana);
    kana->installEventFilter(paints);

    constexpr int WarmUp = 20;
    std::vector<double> nextNs;
    std::vector<double> handlerNs;
    std::vector<double> decodeNs;
    for (int i = 0; i < WarmUp + samples; ++i) {
        driver.Answer(i % 5 != 4);

        const int paintsBefore = paints->Count();
        const std::int64_t nextStart = bench::ThreadCpuNs();
        next->click();
        const std::int64_t handlerEnd = bench::ThreadCpuNs();
        QCoreApplication::processEvents();
        const std::int64_t nextEnd = bench::ThreadCpuNs();
        if (paints->Count() == paintsBefore)
            throw std::runtime_error("NEXT did not repaint the kana picture in time");

        // One decode of a kana picture, all 142 in turn.
        const QString name = QString::fromStdString(sorami::PictureName(i % sorami::KanaCount + 1));
        const std::int64_t decodeStart = bench::ThreadCpuNs();
        const QImage picture = pictures::LoadKanaPicture(name);
        const std::int64_t decodeEnd = bench::ThreadCpuNs();
        g_sink = g_sink + picture.pixel(0, 0);

        if (i >= WarmUp) {
            nextNs.push_back(static_cast<double>(nextEnd - nextStart));
            handlerNs.push_back(static_cast<double>(handlerEnd - nextStart));
            decodeNs.push_back(static_cast<double>(decodeEnd - decodeStart));
        }
    }
    // Where the repaint goes, in a run of its own so that the clock reads
    // around each paint stay out of the figures above.
    auto* app = static_cast<bench::FirstPaintApplication*>(QCoreApplication::instance());
    constexpr int Profiled = 100;
    for (int i = 0; i < Profiled; ++i) {
        driver.Answer(i % 5 != 4);
        app->ProfilePaints(true);
        next->click();
        QCoreApplication::processEvents();
        app->ProfilePaints(false);
    }
    for (const auto& [control, cpuNs] : app->PaintCpuByControl()) {
        const std::string key =
            "paint-" + (control.isEmpty() ? std::string("unnamed") : control.toStdString());
        bench::Report(key.c_str(), cpuNs / Profiled);
    }

    bench::Report("next-samples", samples);
    bench::Report("next-ns", static_cast<long long>(bench::Median(nextNs)));
    bench::Report("next-handler-ns", static_cast<long long>(bench::Median(handlerNs)));
    bench::Report("decode-ns", static_cast<long long>(bench::Median(decodeNs)));
}

} // namespace

int main(int argc, char* argv[])
{
    const std::int64_t enteredAt = bench::MonotonicNs();
    int nextSamples = 0;
    bool firstPaintOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--next") == 0 && i + 1 < argc)
            nextSamples = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--first-paint") == 0)
            firstPaintOnly = true;
        else if (std::strcmp(argv[i], "--memory-map") == 0)
            g_printMemoryMap = true;
    }

    // The same order as the program's own main.
    Program program;
    bench::FirstPaintApplication app(argc, argv);
    const std::int64_t appAt = bench::MonotonicNs();
    std::int64_t paintedAt = 0;
    std::int64_t paintedCpu = 0;
    int failures = 0;
    // The run goes on from the event loop proper once the splash window has been painted
    // and every window built.
    bool started = false;
    bool scheduled = false;
    const auto goOn = [&] {
        if (!started || paintedAt == 0 || scheduled)
            return;
        scheduled = true;
        if (firstPaintOnly) {
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
            return;
        }
        QTimer::singleShot(0, [&] {
            // A box the run did not expect must not wait for an answer.
            MessageBox::StartRecording();
            try {
                if (nextSamples > 0)
                    NextRun(program, nextSamples);
                else
                    MemoryRun(program);
            } catch (const std::exception& failure) {
                std::fprintf(stderr, "bench_program: %s\n", failure.what());
                ++failures;
            }
            if (!MessageBox::RecordedTexts().isEmpty()) {
                std::fprintf(stderr, "bench_program: unexpected message: %s\n",
                             qPrintable(MessageBox::RecordedTexts().join(QStringLiteral(" | "))));
                ++failures;
            }
            MessageBox::StopRecording();
            QCoreApplication::exit(0);
        });
    };
    app.WatchFirstPaint([](const QWidget* window) { return window->objectName() == QLatin1String("Form7"); },
                        [&](std::int64_t at, std::int64_t cpu) {
                            paintedAt = at;
                            paintedCpu = cpu;
                            goOn();
                        });
    std::int64_t shownAt = 0;
    program.Start(app, [&] {
        shownAt = bench::MonotonicNs();
        started = true;
        goOn();
    });
    const int code = QApplication::exec();
    program.Finish();

    bench::Report("main-ns", enteredAt);
    bench::Report("app-ns", appAt);
    bench::Report("shown-ns", shownAt);
    bench::Report("first-paint-ns", paintedAt);
    bench::Report("first-paint-cpu-ns", paintedCpu);
    return failures > 0 ? 1 : code;
}
