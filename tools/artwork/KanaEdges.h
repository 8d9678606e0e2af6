#pragma once

#include <array>
#include <string_view>

// Plain C++, no Qt: the picture tests read the same table to check the pictures drawn from it.
namespace artwork {

enum class Edge { None, Left, Top, Right, Bottom };

struct EdgeRunner {
    std::string_view pictureName;
    Edge edge;
};

// The glyphs drawn a little larger, so that they run into one edge of their picture; every other
// glyph keeps clear of all four.
inline constexpr std::array<EdgeRunner, 6> EdgeRunners{{
    {"0BA", Edge::Left},
    {"0CHI", Edge::Top},
    {"0NE", Edge::Bottom},
    {"0PA", Edge::Right},
    {"DU", Edge::Right},
    {"RI", Edge::Bottom},
}};

constexpr Edge EdgeOf(std::string_view pictureName)
{
    for (const EdgeRunner& runner : EdgeRunners) {
        if (runner.pictureName == pictureName)
            return runner.edge;
    }
    return Edge::None;
}

} // namespace artwork
