// The title, the touch-to-start prompt and the word badges, all in the stroke font.
#include <algorithm>

#include "art/Palette.h"
#include "art/Recipes.h"
#include "art/StrokeFont.h"
#include "art/UiStyle.h"

namespace art::recipes {

namespace {

using namespace palette;

// The style shrunk (keeping its proportions) until the text fits `maxWidth`.
StrokeFont::Style fit(std::string_view text, float maxWidth, StrokeFont::Style s) {
    // Text that already fits keeps its style and is never enlarged. A width of 400 against a
    // maxWidth of 300 gives k = 0.75, so a cap height of 40 becomes 30 and weight and tracking
    // shrink by the same factor.
    const float w = StrokeFont::width(text, s);
    if (w <= maxWidth) return s;
    const float k = maxWidth / w;
    return {s.capHeight * k, s.weight * k, s.tracking * k};
}

// The pivot, border and pixelsPerUnit keep their Picture defaults: centred, no nine-slice, 100.
// The draw function is only stored here and runs later, so it must not refer to locals of its
// caller.
Picture text(std::string name, int width, int height, std::function<void(Canvas&)> draw) {
    Picture p;
    p.name = std::move(name);
    p.width = width;
    p.height = height;
    p.kind = "text";
    p.draw = std::move(draw);
    return p;
}

// A chunky title word whose letters tilt and bob a little, alternately, like stacked blocks.
void titleWord(Canvas& c, std::string_view word, Rgba top, Rgba bottom, float phase) {
    c.setFrame(Frame::pixelsUp(c.height()));
    const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    // Sizes follow the canvas: at height 192 the style starts with a cap height of about 127 and a
    // weight of about 36. The 60 leaves 30 units a side for the outline and the tilted corners.
    const StrokeFont::Style style = fit(word, w - 60.f, {h * 0.66f, h * 0.19f, h * 0.04f});
    const float x0 = (w - StrokeFont::width(word, style)) * 0.5f;
    const float y0 = (h - style.capHeight) * 0.5f + 4.f;
    const auto letters = StrokeFont::layout(word, {x0, y0}, style);
    std::vector<Shape> placed;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        // Only the parity of the truncated phase counts. With 0 the first letter tilts
        // counter-clockwise and rises; with 1 it does the opposite, so the two title words
        // alternate in opposition.
        const float sign = ((i + static_cast<std::size_t>(phase)) % 2 == 0) ? 1.f : -1.f;
        // Turning comes before moving because the pivot is the centre of the letter where it was
        // laid out; after the move that pivot would be 4 units off.
        placed.push_back(letters[i].shape.rotated(4.f * sign, letters[i].centre).moved({0.f, 4.f * sign}));
    }
    const Shape all = Shape::unite(std::move(placed));
    // Taken from the fitted weight, so a shrunk word gets a proportionally thinner outline.
    const float outline = style.weight * 0.38f;
    UiStyle::lettering(c, all, Paint::linear({0.f, y0 + style.capHeight}, {0.f, y0}, top, bottom), ink, outline,
                       outline * 0.9f);
    // A shine along the upper part of each letter.
    const Shape shine = all.grown(-style.weight * 0.22f) & Shape::halfPlane({0.f, y0 + style.capHeight * 0.62f}, {0.f, -1.f});
    // The half plane faces down, so the intersection keeps what lies above 62% of the cap height.
    // Shrinking first leaves a rim of the gradient visible around the shine.
    c.fill(shine, white.withAlpha(0.3f));
}

// The glow goes down first so the star stays crisp on top. Four tips starting at 90 degrees point
// up, left, down and right; size 20 gives valleys at 4.4.
void sparkle(Canvas& c, Vec2 at, float size, Rgba colour) {
    c.glow(Shape::circle(at, size * 0.12f), size * 0.7f, colour.withAlpha(0.35f));
    c.fill(Shape::star(at, size, size * 0.22f, 4, 90.f), colour);
}

}  // namespace

void addLettering(std::vector<Picture>& out) {
    out.push_back(text("title_step", 512, 192, [](Canvas& c) { titleWord(c, "STEP", cream, gold, 0.f); }));
    out.push_back(text("title_back", 512, 192, [](Canvas& c) { titleWord(c, "BACK", tealLight, teal, 1.f); }));

    out.push_back(text("ui_touch_to_start", 512, 96, [](Canvas& c) {
        c.setFrame(Frame::pixelsUp(c.height()));
        const auto style = fit("TOUCH TO START", 470.f, {50.f, 12.f, 3.f});
        UiStyle::lettering(c, StrokeFont::centred("TOUCH TO START", {256.f, 50.f}, style), white, ink, 5.f, 4.f);
    }));

    out.push_back(text("fail_title", 512, 160, [](Canvas& c) {
        c.setFrame(Frame::pixelsUp(c.height()));
        const StrokeFont::Style style{104.f, 28.f, 10.f};
        const Shape word = StrokeFont::centred("OOPS!", {256.f, 84.f}, style);
        // The gradient spans exactly the cap height: 84 plus and minus half of 104 gives 136 and
        // 32.
        UiStyle::lettering(c, word, Paint::linear({0.f, 136.f}, {0.f, 32.f}, coral.lighter(0.25f), coralDark), white,
                           9.f, 7.f);
    }));

    out.push_back(text("chapter_badge", 512, 128, [](Canvas& c) {
        c.setFrame(Frame::pixelsUp(c.height()));
        // A ribbon: folded tails behind a band.
        auto tail = [&](float dir) {
            // Every x offset is multiplied by dir, so one outline serves both ends. On the right x
            // is 452 and the tail runs from 412 to 506, with its notch at 486.
            const float x = 256.f + dir * 196.f;
            const Shape t = Shape::polygon({{x - dir * 40.f, 84.f}, {x + dir * 54.f, 84.f}, {x + dir * 34.f, 58.f},
                                            {x + dir * 54.f, 32.f}, {x - dir * 40.f, 32.f}});
            c.shadow(t, {0.f, -4.f}, 4.f, shadow);
            c.fill(t, goldDark);
            c.fill(Shape::polygon({{x - dir * 40.f, 32.f}, {x - dir * 10.f, 32.f}, {x - dir * 40.f, 46.f}}), goldDark.darker(0.3f));
        };
        // Both tails precede the band, which reaches from 56 to 456 and so covers their inner
        // ends.
        tail(-1.f);
        tail(1.f);
        const Shape band = Shape::rect({256.f, 66.f}, {200.f, 38.f}, 10.f);
        c.shadow(band, {0.f, -5.f}, 5.f, shadow);
        c.fill(band, Paint::linear({0.f, 104.f}, {0.f, 28.f}, goldLight, gold));
        c.stroke(band.grown(-6.f), 2.5f, white.withAlpha(0.55f));
        const auto style = fit("NEW CHAPTER", 350.f, {42.f, 11.f, 3.f});
        UiStyle::lettering(c, StrokeFont::centred("NEW CHAPTER", {256.f, 66.f}, style), white, goldDark.darker(0.15f),
                           4.f, 2.f);
    }));

    out.push_back(text("tut_great", 384, 128, [](Canvas& c) {
        c.setFrame(Frame::pixelsUp(c.height()));
        const auto style = fit("GREAT!", 300.f, {76.f, 19.f, 10.f});
        UiStyle::lettering(c, StrokeFont::centred("GREAT!", {192.f, 66.f}, style),
                           Paint::linear({0.f, 104.f}, {0.f, 28.f}, goldLight, gold), ink, 7.f, 5.f);
        sparkle(c, {34.f, 98.f}, 20.f, goldLight);
        sparkle(c, {352.f, 34.f}, 16.f, goldLight);
        sparkle(c, {356.f, 100.f}, 11.f, white);
    }));
}

}  // namespace art::recipes
