// Drawing the next kana of a quiz, and where its random numbers come from.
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

// Numbers from SplitMix64, a small generator, drawn uniformly over a range without bias. The
// sources below differ only in how they are seeded.
class SplitMixRandomSource : public RandomSource {
public:
    std::int32_t Uniform(std::int32_t lo, std::int32_t hi) final;

protected:
    std::uint64_t m_state = 0;
};

// Reseeds from the high-resolution clock at every pass; a reseed costs nothing next to the
// draw itself.
class ClockRandomSource final : public SplitMixRandomSource {
public:
    void Reseed() override;
};

// One fixed sequence from a seed, the same on every run and never reseeded: with it a seeded
// test replays a whole run, kana included.
class SeededRandomSource final : public SplitMixRandomSource {
public:
    explicit SeededRandomSource(std::uint64_t seed) { m_state = seed; }
    void Reseed() override {}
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
