// The state of a run's quiz: its settings, counts, recent kana and mistakes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace sorami {

struct QuizSettings {
    std::string ScriptChoice; // "1" hiragana, "2" katakana, "3" both
    double QuestionCount = 0;
    bool HintEnabled = false;
    bool MistakenFirst = false;
    std::string PlayerName;
};

struct QuizResult {
    std::string PlayerName;
    std::string QuestionCountText;
    std::string CorrectText;
    std::string WrongText;
    std::string PercentText;
};

inline constexpr int MistakeSlotCount = 999;
inline constexpr int RecentCount = 5;

// The one engine object of a run: options and counts of the current quiz, the
// kana on screen, the five most recent kana and the learner's mistake list.
// The fields are public because the question draw and the windows read them
// directly. The operations below change them, and so does the question draw,
// which sets CurrentIndex and enters each drawn kana into RecentIndices.
struct QuizState {
    std::int32_t CurrentIndex = 0;
    // Most recent first. The start values are no kana indices, so they exclude nothing.
    std::array<std::int32_t, RecentCount> RecentIndices{600, 500, 200, 300, 400};
    // Slot k of the list is MistakeList[k - 1]; an empty text is an empty slot.
    std::array<std::string, MistakeSlotCount> MistakeList{};
    double QuestionCount = 0;
    double AskedCount = 0;
    double CorrectCount = 0;
    std::int32_t WrongCount = 0;
    std::string PlayerName;
    std::string LastPlayerName;
    std::string ScriptChoice;
    bool HintEnabled = false;
    bool MistakenFirst = false;

    void BeginQuiz(const QuizSettings& settings);
    void RecordCorrect();
    void RecordMistake();
    std::string ProgressText() const;
    bool IsFinished() const;
    void EndQuiz();
    void ResetQuiz();
    QuizResult ResultFigures() const;

    void AddMistake(std::int32_t index);
    void RemoveMistake(std::int32_t index);
    void ClearMistakes();
    std::optional<std::int32_t> PickMistake() const;
};

} // namespace sorami
