// Times the engine's hot paths: one question draw, and a whole 999-question quiz
// with "Mistaken First" on, where every draw scans the 999-slot mistake list.
//
//   bench_engine [repeats]     (default 200)

#include "engine/KanaCatalogue.h"
#include "engine/QuestionDraw.h"
#include "engine/QuizState.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace sorami;

namespace {

using Clock = std::chrono::steady_clock;

// Keeps the optimiser from dropping work whose result nobody reads.
volatile std::int64_t g_sink = 0;

double Median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    const std::size_t mid = samples.size() / 2;
    return samples.size() % 2 != 0 ? samples[mid] : (samples[mid - 1] + samples[mid]) / 2;
}

QuizSettings Settings(const char* script, bool mistakenFirst, double length)
{
    QuizSettings settings;
    settings.ScriptChoice = script;
    settings.QuestionCount = length;
    settings.HintEnabled = true;
    settings.MistakenFirst = mistakenFirst;
    settings.PlayerName = "Bench";
    return settings;
}

// Median cost of one DrawQuestion in nanoseconds. Single draws are too short to
// time one by one, so each sample is a batch and the median is taken over batches.
double DrawCost(const char* script, bool mistakenFirst, int mistakes, int batches)
{
    constexpr int BatchSize = 1000;
    auto state = std::make_unique<QuizState>();
    state->BeginQuiz(Settings(script, mistakenFirst, 999));
    // Recent kana fill the front of the list, so each pick has to look past them.
    for (int i = 0; i < mistakes; ++i)
        state->AddMistake(1 + i % KanaCount);
    QuestionDraw draw(*state);

    std::vector<double> samples;
    samples.reserve(static_cast<std::size_t>(batches));
    for (int b = 0; b < batches; ++b) {
        const auto start = Clock::now();
        for (int i = 0; i < BatchSize; ++i)
            g_sink = g_sink + draw.DrawQuestion().Index;
        const std::chrono::duration<double, std::nano> elapsed = Clock::now() - start;
        samples.push_back(elapsed.count() / BatchSize);
    }
    return Median(samples);
}

// Median cost of a whole quiz in microseconds: draw, judge the typed text,
// record the verdict, read the progress; about one answer in five is wrong.
double QuizCost(int quizzes, double& meanMistakesLeft)
{
    auto state = std::make_unique<QuizState>();
    QuestionDraw draw(*state);
    std::uint64_t lcg = 12345;
    std::vector<double> samples;
    samples.reserve(static_cast<std::size_t>(quizzes));
    double mistakesLeft = 0;

    for (int quiz = 0; quiz < quizzes; ++quiz) {
        const auto start = Clock::now();
        state->BeginQuiz(Settings("3", true, 999));
        while (true) {
            const Question question = draw.DrawQuestion();
            if (state->IsFinished())
                break;
            lcg = lcg * 6364136223846793005ULL + 1442695040888963407ULL;
            const bool slip = (lcg >> 33) % 5 == 0;
            const std::string typed = slip ? std::string("XX") : AnswerText(question.Index);
            if (IsAcceptedAnswer(question.Index, typed))
                state->RecordCorrect();
            else
                state->RecordMistake();
            g_sink = g_sink + static_cast<std::int64_t>(state->ProgressText().size());
        }
        state->EndQuiz();
        g_sink = g_sink + static_cast<std::int64_t>(state->ResultFigures().PercentText.size());
        const std::chrono::duration<double, std::micro> elapsed = Clock::now() - start;
        samples.push_back(elapsed.count());

        mistakesLeft +=
            static_cast<double>(std::count_if(state->MistakeList.begin(), state->MistakeList.end(),
                                              [](const std::string& slot) { return !slot.empty(); }));
    }
    meanMistakesLeft = mistakesLeft / quizzes;
    return Median(samples);
}

} // namespace

int main(int argc, char** argv)
{
    int repeats = 200;
    if (argc > 1)
        repeats = std::max(1, std::atoi(argv[1]));

    std::printf("Engine benchmark, medians over %d samples\n", repeats);
    struct Case {
        const char* Label;
        const char* Script;
        bool MistakenFirst;
        int Mistakes;
    };
    const Case cases[] = {
        {"hiragana, random", "1", false, 0},
        {"katakana, random", "2", false, 0},
        {"both scripts, random", "3", false, 0},
        {"both, Mistaken First, empty list", "3", true, 0},
        {"both, Mistaken First, 999-slot list", "3", true, MistakeSlotCount},
    };
    for (const Case& c : cases) {
        const double ns = DrawCost(c.Script, c.MistakenFirst, c.Mistakes, repeats);
        std::printf("DrawQuestion  %-38s %9.1f ns per draw\n", c.Label, ns);
    }

    double mistakesLeft = 0;
    const double us = QuizCost(repeats, mistakesLeft);
    std::printf("999-question quiz, Mistaken First, 1 in 5 wrong  %9.1f us per quiz "
                "(%.1f us per question; %.0f mistakes left in the list on average)\n",
                us, us / 999, mistakesLeft);
    return 0;
}
