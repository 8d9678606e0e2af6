// The kana the quiz asks: their pictures, readings and scripts.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace sorami {

// Kana index: 1..71 are katakana, 72..142 the hiragana of the same sounds in the
// same order, so a hiragana's index is its katakana's index plus 71.
inline constexpr int KatakanaFirst = 1;
inline constexpr int KatakanaLast = 71;
inline constexpr int HiraganaFirst = 72;
inline constexpr int HiraganaLast = 142;
inline constexpr int KanaCount = 142;
inline constexpr int SoundCount = 71;

enum class KanaScript { Katakana, Hiragana };

// Picture names indexed 1..142; entry 0 is unused so the kana index reads directly.
extern const std::array<std::string_view, KanaCount + 1> KanaNames;

// All four are defined for kana indices 1..142 only.
std::string PictureName(int index);
KanaScript ScriptOf(int index);
std::string AnswerText(int index);
bool IsAcceptedAnswer(int index, std::string_view text);

} // namespace sorami
