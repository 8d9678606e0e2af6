// The state of a run's quiz: starting, judging, recording and the results.
#include "engine/QuizState.h"

#include "engine/KanaCatalogue.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

namespace sorami {

namespace {

// The counts are doubles that only ever hold whole numbers from 0 to 999; they
// are shown as bare decimal digits, never as "7.000000" or "1e+02".
std::int64_t WholeNumber(double value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<std::int64_t>(std::llround(value));
}

std::string PlainInteger(std::int64_t value) { return std::to_string(value); }

std::string PlainInteger(double value) { return PlainInteger(WholeNumber(value)); }

std::string SlotText(std::int32_t index) { return std::to_string(index); }

// Reads back a slot written by AddMistake. Anything that is not a kana index
// (only possible if a slot was written by hand) is not offered as a question.
std::optional<std::int32_t> SlotIndex(const std::string& text)
{
    std::int32_t index = 0;
    const char* const first = text.data();
    const char* const last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, index);
    if (error != std::errc{} || end != last)
        return std::nullopt;
    if (index < KatakanaFirst || index > HiraganaLast)
        return std::nullopt;
    return index;
}

// Nearest integer to numerator / denominator, a halfway quotient going to the
// even neighbour. Whole-number arithmetic, so 12.5 and 37.5 are met exactly.
std::int64_t RoundHalfEven(std::int64_t numerator, std::int64_t denominator)
{
    std::int64_t quotient = numerator / denominator;
    const std::int64_t twiceRemainder = (numerator % denominator) * 2;
    if (twiceRemainder > denominator || (twiceRemainder == denominator && quotient % 2 != 0))
        ++quotient;
    return quotient;
}

} // namespace

void QuizState::BeginQuiz(const QuizSettings& settings)
{
    ScriptChoice = settings.ScriptChoice;
    QuestionCount = settings.QuestionCount;
    HintEnabled = settings.HintEnabled;
    MistakenFirst = settings.MistakenFirst;
    // AskedCount is already 0: every quiz ends through EndQuiz or ResetQuiz.
    CorrectCount = 0;
    WrongCount = 0;
    PlayerName = settings.PlayerName;
    // The mistake list belongs to whoever started last; a different name
    // (letter case included) is a different learner.
    if (PlayerName != LastPlayerName)
        ClearMistakes();
    LastPlayerName = PlayerName;
}

void QuizState::RecordCorrect()
{
    if (MistakenFirst)
        RemoveMistake(CurrentIndex);
    CorrectCount += 1;
    AskedCount += 1;
}

void QuizState::RecordMistake()
{
    if (MistakenFirst)
        AddMistake(CurrentIndex);
    WrongCount += 1;
    AskedCount += 1;
}

std::string QuizState::ProgressText() const
{
    return PlainInteger(AskedCount) + "/" + PlainInteger(QuestionCount);
}

bool QuizState::IsFinished() const { return AskedCount == QuestionCount; }

void QuizState::EndQuiz()
{
    // The right and wrong counts stay for the results window.
    AskedCount = 0;
}

void QuizState::ResetQuiz()
{
    AskedCount = 0;
    CorrectCount = 0;
    WrongCount = 0;
}

QuizResult QuizState::ResultFigures() const
{
    QuizResult result;
    result.PlayerName = PlayerName;
    result.QuestionCountText = PlainInteger(QuestionCount);
    result.CorrectText = PlainInteger(CorrectCount);
    result.WrongText = PlainInteger(static_cast<std::int64_t>(WrongCount));

    const std::int64_t questions = WholeNumber(QuestionCount);
    const std::int64_t correct = WholeNumber(CorrectCount);
    // A quiz always has at least one question; should the figures ever be asked
    // for without one, they read 0% instead of dividing by zero.
    const std::int64_t percent = questions > 0 ? RoundHalfEven(correct * 100, questions) : 0;
    result.PercentText = PlainInteger(percent) + "%";
    return result;
}

void QuizState::AddMistake(std::int32_t index)
{
    const auto slot = std::find_if(MistakeList.begin(), MistakeList.end(),
                                   [](const std::string& text) { return text.empty(); });
    // A full list drops the mistake without a word; the wrong count still rises.
    if (slot != MistakeList.end())
        *slot = SlotText(index);
}

void QuizState::RemoveMistake(std::int32_t index)
{
    const auto slot = std::find(MistakeList.begin(), MistakeList.end(), SlotText(index));
    if (slot != MistakeList.end())
        slot->clear();
}

void QuizState::ClearMistakes()
{
    for (std::string& slot : MistakeList)
        slot.clear();
}

std::optional<std::int32_t> QuizState::PickMistake() const
{
    // Below five entries the list is left alone and the draw stays random.
    // Every slot counts on its own, duplicates included.
    const auto entries = std::count_if(MistakeList.begin(), MistakeList.end(),
                                       [](const std::string& text) { return !text.empty(); });
    if (entries < RecentCount)
        return std::nullopt;

    // The script choice plays no part: a katakana answered wrongly comes back
    // in a hiragana quiz too.
    for (const std::string& text : MistakeList) {
        if (text.empty())
            continue;
        const std::optional<std::int32_t> index = SlotIndex(text);
        if (!index)
            continue;
        if (std::find(RecentIndices.begin(), RecentIndices.end(), *index) == RecentIndices.end())
            return index;
    }
    return std::nullopt;
}

} // namespace sorami
