// The kana the quiz asks: their pictures, readings and scripts.
#include "engine/KanaCatalogue.h"

#include <algorithm>

namespace sorami {

// Alphabetical by picture name, except that YA, YO and YU sit between I and JI.
// The katakana half repeats the hiragana half with a "0" in front of every name.
// clang-format off
const std::array<std::string_view, KanaCount + 1> KanaNames{
    "",
    // Katakana, 1..71
    "0A", "0BA", "0BE", "0BI", "0BO", "0BU", "0CHI", "0DA", "0DE", "0DI",
    "0DO", "0DU", "0E", "0FU", "0GA", "0GE", "0GI", "0GO", "0GU", "0HA",
    "0HE", "0HI", "0HO", "0I", "0YA", "0YO", "0YU", "0JI", "0KA", "0KE",
    "0KI", "0KO", "0KU", "0MA", "0ME", "0MI", "0MO", "0MU", "0N", "0NA",
    "0NE", "0NI", "0NO", "0NU", "0O", "0PA", "0PE", "0PI", "0PO", "0PU",
    "0RA", "0RE", "0RI", "0RO", "0RU", "0SA", "0SE", "0SHI", "0SO", "0SU",
    "0TA", "0TE", "0TO", "0TSU", "0U", "0WA", "0WO", "0ZA", "0ZE", "0ZO",
    "0ZU",
    // Hiragana, 72..142
    "A", "BA", "BE", "BI", "BO", "BU", "CHI", "DA", "DE", "DI",
    "DO", "DU", "E", "FU", "GA", "GE", "GI", "GO", "GU", "HA",
    "HE", "HI", "HO", "I", "YA", "YO", "YU", "JI", "KA", "KE",
    "KI", "KO", "KU", "MA", "ME", "MI", "MO", "MU", "N", "NA",
    "NE", "NI", "NO", "NU", "O", "PA", "PE", "PI", "PO", "PU",
    "RA", "RE", "RI", "RO", "RU", "SA", "SE", "SHI", "SO", "SU",
    "TA", "TE", "TO", "TSU", "U", "WA", "WO", "ZA", "ZE", "ZO",
    "ZU",
};
// clang-format on

namespace {

bool IsKanaIndex(int index) { return index >= KatakanaFirst && index <= HiraganaLast; }

} // namespace

// Outside 1..142 there is no kana: the text operations give an empty text and
// accept nothing, rather than reading past the table.

std::string PictureName(int index)
{
    if (!IsKanaIndex(index))
        return {};
    return std::string(KanaNames[static_cast<std::size_t>(index)]);
}

KanaScript ScriptOf(int index) { return index <= KatakanaLast ? KanaScript::Katakana : KanaScript::Hiragana; }

std::string AnswerText(int index)
{
    if (!IsKanaIndex(index))
        return {};
    std::string_view name = KanaNames[static_cast<std::size_t>(index)];
    if (index <= KatakanaLast)
        name.remove_prefix(1);
    // Three kana are pictured under one romanisation and answered in another.
    // Whole-text comparisons: "DO", "DA" and "WA" must stay what they are.
    if (name == "WO")
        return "O";
    if (name == "DI")
        return "JI";
    if (name == "DU")
        return "ZU";
    return std::string(name);
}

bool IsAcceptedAnswer(int index, std::string_view text)
{
    const std::string upper = AnswerText(index);
    if (upper.empty())
        return false;
    if (text == upper)
        return true;
    // ASCII lowering on purpose: std::tolower follows the C locale, and under a
    // Turkish one 'I' would not become 'i'.
    std::string lower = upper;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return text == lower;
}

} // namespace sorami
