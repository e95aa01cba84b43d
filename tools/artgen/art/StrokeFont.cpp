/*
 * Turns text into distance-field shapes by placing letter skeletons, stored as lines and arcs on a
 * ten-unit grid, and giving them a round pen's thickness. glyph finds a letter's definition,
 * unitScale and advance convert it from grid units to the style's units, and layout walks the text
 * from left to right, building one shape per drawn letter. text unites those shapes, and centred
 * first measures with width to find the origin. layout and width both step by advance, so a
 * measured width agrees with what is drawn. The glyph table is the only state kept between calls,
 * and it is constant.
 */
#include "art/StrokeFont.h"

#include <cmath>
#include <map>
#include <stdexcept>
#include <string>

namespace art {

namespace {

// A letter's centre lines on a grid where the baseline is y 0 and the cap line y 10.
struct Stroke {
    std::vector<Vec2> points;  // a polyline (one point: a dot)
    bool isArc = false;
    Vec2 centre;
    // Angles are in degrees counter-clockwise from +x; each arc in the table runs from the smaller
    // angle to the larger.
    float radius = 0.f, fromDeg = 0.f, toDeg = 0.f;
};
struct GlyphDef {
    float width = 0.f;  // of the centre lines
    std::vector<Stroke> strokes;
};

Stroke L(std::vector<Vec2> pts) {
    Stroke s;
    s.points = std::move(pts);
    return s;
}
Stroke A(float cx, float cy, float r, float from, float to) { return Stroke{{}, true, {cx, cy}, r, from, to}; }

const std::map<char, GlyphDef>& glyphs() {
    // Built once, on the first call, and read by every later lookup.
    static const std::map<char, GlyphDef> table = [] {
        std::map<char, GlyphDef> g;
        g['A'] = {6.f, {L({{0, 0}, {3, 10}, {6, 0}}), L({{1.3f, 3.4f}, {4.7f, 3.4f}})}};
        g['B'] = {5.6f, {L({{3.1f, 5}, {0, 5}}), L({{0, 0}, {0, 10}, {2.9f, 10}}), A(2.9f, 7.5f, 2.5f, -90, 90),
                         L({{0, 0}, {3.1f, 0}}), A(3.1f, 2.5f, 2.5f, -90, 90)}};
        g['C'] = {5.9f, {A(3, 7, 3, 25, 180), L({{0, 7}, {0, 3}}), A(3, 3, 3, 180, 335)}};
        g['D'] = {6.f, {L({{2.5f, 0}, {0, 0}, {0, 10}, {2.5f, 10}}), A(2.5f, 6.5f, 3.5f, 0, 90),
                        L({{6, 6.5f}, {6, 3.5f}}), A(2.5f, 3.5f, 3.5f, -90, 0)}};
        g['E'] = {5.2f, {L({{5.2f, 10}, {0, 10}, {0, 0}, {5.2f, 0}}), L({{0, 5}, {4.2f, 5}})}};
        g['F'] = {5.2f, {L({{5.2f, 10}, {0, 10}, {0, 0}}), L({{0, 5}, {4.2f, 5}})}};
        g['G'] = {6.f, {A(3, 7, 3, 25, 180), L({{0, 7}, {0, 3}}), A(3, 3, 3, 180, 360), L({{6, 3}, {6, 4.6f}, {3.6f, 4.6f}})}};
        g['H'] = {6.f, {L({{0, 0}, {0, 10}}), L({{6, 0}, {6, 10}}), L({{0, 5}, {6, 5}})}};
        g['I'] = {0.f, {L({{0, 0}, {0, 10}})}};
        g['J'] = {5.f, {L({{5, 10}, {5, 3}}), A(2.5f, 3, 2.5f, 180, 360)}};
        g['K'] = {5.8f, {L({{0, 0}, {0, 10}}), L({{5.6f, 10}, {0, 4.2f}}), L({{2.2f, 6.4f}, {5.8f, 0}})}};
        g['L'] = {5.f, {L({{0, 10}, {0, 0}, {5, 0}})}};
        g['M'] = {7.4f, {L({{0, 0}, {0, 10}, {3.7f, 3.6f}, {7.4f, 10}, {7.4f, 0}})}};
        g['N'] = {6.f, {L({{0, 0}, {0, 10}, {6, 0}, {6, 10}})}};
        g['O'] = {6.4f, {A(3.2f, 6.8f, 3.2f, 0, 180), L({{0, 6.8f}, {0, 3.2f}}), A(3.2f, 3.2f, 3.2f, 180, 360),
                         L({{6.4f, 3.2f}, {6.4f, 6.8f}})}};
        g['P'] = {5.6f, {L({{0, 0}, {0, 10}, {2.9f, 10}}), A(2.9f, 7.4f, 2.6f, -90, 90), L({{2.9f, 4.8f}, {0, 4.8f}})}};
        g['Q'] = {6.6f, {A(3.2f, 6.8f, 3.2f, 0, 180), L({{0, 6.8f}, {0, 3.2f}}), A(3.2f, 3.2f, 3.2f, 180, 360),
                         L({{6.4f, 3.2f}, {6.4f, 6.8f}}), L({{3.9f, 2.3f}, {6.6f, -0.5f}})}};
        g['R'] = {5.8f, {L({{0, 0}, {0, 10}, {2.9f, 10}}), A(2.9f, 7.4f, 2.6f, -90, 90), L({{2.9f, 4.8f}, {0, 4.8f}}),
                         L({{2.8f, 4.8f}, {5.8f, 0}})}};
        // The upper arc ends at 270 degrees and the lower one at 90, both at (2.8, 5), so the
        // bowls join without a connecting line.
        g['S'] = {5.6f, {A(2.8f, 7.5f, 2.5f, 25, 270), A(2.8f, 2.5f, 2.5f, -155, 90)}};
        g['T'] = {6.f, {L({{0, 10}, {6, 10}}), L({{3, 10}, {3, 0}})}};
        g['U'] = {6.f, {L({{0, 10}, {0, 3}}), A(3, 3, 3, 180, 360), L({{6, 3}, {6, 10}})}};
        g['V'] = {6.4f, {L({{0, 10}, {3.2f, 0}, {6.4f, 10}})}};
        g['W'] = {8.f, {L({{0, 10}, {2, 0}, {4, 7.4f}, {6, 0}, {8, 10}})}};
        g['X'] = {6.f, {L({{0, 10}, {6, 0}}), L({{0, 0}, {6, 10}})}};
        g['Y'] = {6.4f, {L({{0, 10}, {3.2f, 5}, {6.4f, 10}}), L({{3.2f, 5}, {3.2f, 0}})}};
        g['Z'] = {5.8f, {L({{0, 10}, {5.8f, 10}, {0, 0}, {5.8f, 0}})}};
        g['!'] = {0.f, {L({{0, 10}, {0, 3.9f}}), L({{0, 0}})}};
        // The end of the question mark's bowl at -40 degrees, about (4.94, 5.40), computed so that
        // the stem starts exactly where the arc stops.
        const Vec2 hook = Vec2{2.8f, 7.2f} + direction(-40.f) * 2.8f;
        g['?'] = {5.6f, {A(2.8f, 7.2f, 2.8f, -40, 180), L({hook, {2.8f, 3.9f}}), L({{2.8f, 0}})}};
        // A space has a width but no strokes; layout and width take the empty stroke list as the
        // sign of a blank.
        g[' '] = {3.f, {}};
        return g;
    }();
    return table;
}

// An unknown character, lower case letters included, throws, so layout and width fail for the
// whole text instead of dropping a letter.
const GlyphDef& glyph(char c) {
    const auto& table = glyphs();
    auto it = table.find(c);
    if (it == table.end()) throw std::invalid_argument(std::string("no glyph for '") + c + "'");
    return it->second;
}

// The pen reaches half its weight beyond the centre lines at top and bottom, so the ten units
// share capHeight less weight: 40 and 8 give 3.2 per unit.
float unitScale(const StrokeFont::Style& s) { return (s.capHeight - s.weight) / 10.f; }

// A drawn letter is one weight wider than its centre lines, half on each side; a blank has no pen
// to add. With cap height 40, weight 8 and no tracking, 'A' takes 6 * 3.2 + 8 = 27.2 and a space
// 9.6.
float advance(const GlyphDef& g, const StrokeFont::Style& s, bool blank) {
    return g.width * unitScale(s) + (blank ? 0.f : s.weight) + s.tracking;
}

}  // namespace

bool StrokeFont::has(char c) { return glyphs().count(c) != 0; }

// Blanks move x but add no entry, so with spaces in the text the result's indices differ from the
// text's.
std::vector<StrokeFont::Glyph> StrokeFont::layout(std::string_view text, Vec2 origin, const Style& style) {
    const float k = unitScale(style);
    const float r = style.weight * 0.5f;
    std::vector<Glyph> out;
    float x = origin.x;
    for (char c : text) {
        const GlyphDef& g = glyph(c);
        const Vec2 base{x + r, origin.y + r};  // centre lines start one stroke radius in
        auto at = [&](Vec2 u) { return base + u * k; };
        if (!g.strokes.empty()) {
            std::vector<Shape> parts;
            for (const Stroke& s : g.strokes) {
                if (s.isArc) {
                    // arc is given the full weight, polyline below only half of it, the pen's
                    // radius.
                    parts.push_back(Shape::arc(at(s.centre), s.radius * k, s.fromDeg, s.toDeg, style.weight));
                } else {
                    std::vector<Vec2> pts;
                    for (Vec2 p : s.points) pts.push_back(at(p));
                    parts.push_back(Shape::polyline(std::move(pts), r));
                }
            }
            out.push_back({Shape::unite(std::move(parts)), {x + (g.width * k + style.weight) * 0.5f, origin.y + style.capHeight * 0.5f}});
        }
        x += advance(g, style, g.strokes.empty());
    }
    return out;
}

float StrokeFont::width(std::string_view text, const Style& style) {
    float w = 0.f;
    for (char c : text) {
        const GlyphDef& g = glyph(c);
        w += advance(g, style, g.strokes.empty());
    }
    // advance adds tracking after the last character too, where no gap follows, so one is taken
    // off. Empty text has none to take off and would come out negative.
    return text.empty() ? 0.f : w - style.tracking;
}

Shape StrokeFont::text(std::string_view text, Vec2 origin, const Style& style) {
    const auto letters = layout(text, origin, style);
    // Empty or all-blank text yields a shape that is 1e9 away from every point, so callers still
    // get a Shape to work with.
    if (letters.empty()) return Shape([](Vec2) { return 1e9f; }, Bounds{0.f, 0.f, -1.f, -1.f});
    std::vector<Shape> shapes;
    for (const auto& g : letters) shapes.push_back(g.shape);
    return Shape::unite(std::move(shapes));
}

Shape StrokeFont::centred(std::string_view t, Vec2 centre, const Style& style) {
    return text(t, {centre.x - width(t, style) * 0.5f, centre.y - style.capHeight * 0.5f}, style);
}

}  // namespace art
