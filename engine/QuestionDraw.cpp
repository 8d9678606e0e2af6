// Drawing the next kana of a quiz, and where its random numbers come from.
#include "engine/QuestionDraw.h"

#include "engine/KanaCatalogue.h"
#include "engine/QuizState.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>

namespace sorami {

namespace {

constexpr std::uint64_t GoldenGamma = 0x9E3779B97F4A7C15ULL;

// SplitMix64's output function: a full-avalanche mix of one 64-bit word.
std::uint64_t Mix(std::uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

struct Range {
    std::int32_t Lo;
    std::int32_t Hi;
};

// Before the first quiz of a run the choice is empty; the windows never draw
// then, but should anything do so it gets a question over both scripts rather
// than no question at all.
Range RangeOf(const std::string& scriptChoice)
{
    if (scriptChoice == "1")
        return {HiraganaFirst, HiraganaLast};
    if (scriptChoice == "2")
        return {KatakanaFirst, KatakanaLast};
    return {KatakanaFirst, HiraganaLast};
}

bool IsRecent(const QuizState& state, std::int32_t index)
{
    return std::find(state.RecentIndices.begin(), state.RecentIndices.end(), index) !=
           state.RecentIndices.end();
}

} // namespace

void ClockRandomSource::Reseed()
{
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    // The tick is folded into the running state rather than replacing it, so two
    // passes that fall within one clock tick still draw different numbers.
    m_state = Mix(m_state ^ static_cast<std::uint64_t>(ticks)) + GoldenGamma;
}

std::int32_t SplitMixRandomSource::Uniform(std::int32_t lo, std::int32_t hi)
{
    if (hi <= lo)
        return lo;
    const std::uint64_t span =
        static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - static_cast<std::int64_t>(lo)) + 1;
    // Draws below `threshold` would make the low values of the range more likely
    // than the rest; they are thrown back. 2^64 mod span, computed without overflow.
    const std::uint64_t threshold = (std::numeric_limits<std::uint64_t>::max() - span + 1) % span;
    std::uint64_t draw = 0;
    do {
        m_state += GoldenGamma;
        draw = Mix(m_state);
    } while (draw < threshold);
    return static_cast<std::int32_t>(static_cast<std::int64_t>(lo) + static_cast<std::int64_t>(draw % span));
}

QuestionDraw::QuestionDraw(QuizState& state) : QuestionDraw(state, std::make_unique<ClockRandomSource>()) {}

QuestionDraw::QuestionDraw(QuizState& state, std::unique_ptr<RandomSource> source)
    : m_state(state), m_source(source ? std::move(source) : std::make_unique<ClockRandomSource>())
{
}

Question QuestionDraw::DrawQuestion()
{
    const Range range = RangeOf(m_state.ScriptChoice);

    // Each pass starts afresh, reseed and mistake list included, until it lands
    // on a kana outside the five most recent ones. At least 66 of every 71
    // values qualify, so a second pass is rare.
    std::int32_t kana = 0;
    do {
        m_source->Reseed();
        kana = m_source->Uniform(range.Lo, range.Hi);
        if (m_state.MistakenFirst) {
            if (const std::optional<std::int32_t> mistake = m_state.PickMistake())
                kana = *mistake;
        }
    } while (IsRecent(m_state, kana));

    // The kana enters the history once, however many passes it took.
    auto& recent = m_state.RecentIndices;
    std::move_backward(recent.begin(), recent.end() - 1, recent.end());
    recent.front() = kana;
    m_state.CurrentIndex = kana;

    Question question;
    question.Index = kana;
    question.PictureName = PictureName(kana);
    if (m_state.HintEnabled) {
        // The badge names the kana's own script: a katakana from the mistake
        // list keeps its K even in a hiragana quiz.
        question.Badge = ScriptOf(kana) == KanaScript::Katakana ? HintBadge::Katakana : HintBadge::Hiragana;
    }
    return question;
}

} // namespace sorami
