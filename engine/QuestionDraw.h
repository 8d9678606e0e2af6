#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace sorami {

struct QuizState;

enum class HintBadge { None, Hiragana, Katakana };

struct Question {
    std::int32_t Index = 0;
    std::string PictureName;
    HintBadge Badge = HintBadge::None;
};

// Where the draw's numbers come from. The program always uses ClockRandomSource;
// tests put in a scripted source to steer the draw through its repeat path.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // Called at the start of every pass of a draw.
    virtual void Reseed() = 0;
    // A whole number drawn uniformly from lo..hi, both ends included.
    virtual std::int32_t Uniform(std::int32_t lo, std::int32_t hi) = 0;
};

// Reseeds from the high-resolution clock at every pass. The generator is small
// (SplitMix64) so a reseed costs nothing next to the draw itself.
class ClockRandomSource final : public RandomSource {
public:
    void Reseed() override;
    std::int32_t Uniform(std::int32_t lo, std::int32_t hi) override;

private:
    std::uint64_t m_state = 0;
};

// Chooses the kana of the next question for the quiz in `state`.
class QuestionDraw final {
public:
    explicit QuestionDraw(QuizState& state);
    QuestionDraw(QuizState& state, std::unique_ptr<RandomSource> source);

    Question DrawQuestion();

private:
    QuizState& m_state;
    std::unique_ptr<RandomSource> m_source;
};

} // namespace sorami
