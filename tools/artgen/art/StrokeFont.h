#pragma once
// The game's lettering: rounded strokes on a ten-unit cap height, drawn as distance fields so
// that a word can be grown into an outline or a shadow like any other shape. Capitals A-Z,
// space, '!' and '?'.
#include <string_view>
#include <vector>

#include "art/Shape.h"

namespace art {

class StrokeFont {
public:
    struct Style {
        float capHeight = 40.f;  // outer height of a capital, strokes included
        float weight = 8.f;      // stroke thickness
        float tracking = 0.f;    // extra space between letters
    };
    struct Glyph {
        Shape shape;
        Vec2 centre;  // middle of the letter's box, for per-letter tilts and bounces
    };

    // One shape per visible letter, the text's baseline starting at `origin`.
    static std::vector<Glyph> layout(std::string_view text, Vec2 origin, const Style& style);
    // All letters as one shape.
    static Shape text(std::string_view text, Vec2 origin, const Style& style);
    // Same, centred on `centre` (horizontally and on the cap height).
    static Shape centred(std::string_view text, Vec2 centre, const Style& style);
    static float width(std::string_view text, const Style& style);
    // Throws std::invalid_argument for a character the font lacks.
    static bool has(char c);
};

}  // namespace art
