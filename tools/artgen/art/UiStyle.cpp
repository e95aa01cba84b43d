/*
 * Paints the shared interface pieces as stacks of flat and gradient layers, from back to front: a
 * shadow, a lip or rim, the face, then any shine. Nothing is remembered between calls, so the
 * order of fills inside each method alone decides what covers what. panel replaces the canvas's
 * frame with the pixel frame and leaves it set; the others draw in whatever frame the caller
 * chose.
 */
#include "art/UiStyle.h"

#include "art/Palette.h"

namespace art {

void UiStyle::discButton(Canvas& c, Rgba top, Rgba bottom, Rgba lip) {
    const float r = 0.86f;
    const Shape face = Shape::circle({0.f, 0.05f}, r);
    c.shadow(Shape::circle({0.f, 0.f}, r), {0.f, -0.06f}, 0.06f, palette::shadow);
    c.fill(face.moved({0.f, -0.1f}), lip);
    c.fill(face, Paint::linear({0.f, r + 0.05f}, {0.f, -r + 0.05f}, top, bottom));
    // Cutting the ellipse with a slightly smaller face keeps the shine 0.06 away from the button's
    // edge.
    const Shape shine = Shape::ellipse({0.f, 0.5f}, {0.56f, 0.26f}) & face.grown(-0.06f);
    c.fill(shine, Paint::linear({0.f, 0.78f}, {0.f, 0.26f}, palette::white.withAlpha(0.38f), palette::white.withAlpha(0.f)));
}

void UiStyle::pillButton(Canvas& c, Vec2 centre, Vec2 half, Rgba top, Rgba bottom, Rgba lip) {
    // Face and lip together fill exactly the given height. For half.y 50 the lip is 7 deep: the
    // face spans +50 to -43, and its copy moved down by 7 ends at -50.
    const float lipDepth = half.y * 0.14f;
    const Shape face = Shape::rect(centre + Vec2{0.f, lipDepth * 0.5f}, {half.x, half.y - lipDepth * 0.5f}, half.y);
    c.shadow(Shape::rect(centre, half, half.y), {0.f, -lipDepth * 0.6f}, lipDepth * 0.6f, palette::shadow);
    c.fill(face.moved({0.f, -lipDepth}), lip);
    c.fill(face, Paint::linear(centre + Vec2{0.f, half.y}, centre - Vec2{0.f, half.y}, top, bottom));
    const Shape shine = Shape::rect(centre + Vec2{0.f, half.y * 0.45f}, {half.x - half.y * 0.45f, half.y * 0.26f},
                                    half.y * 0.26f);
    c.fill(shine, Paint::linear(centre + Vec2{0.f, half.y * 0.72f}, centre + Vec2{0.f, half.y * 0.2f},
                                palette::white.withAlpha(0.35f), palette::white.withAlpha(0.f)));
}

void UiStyle::icon(Canvas& c, const Shape& shape, Rgba colour, float drop) {
    c.fill(shape.moved({0.f, -drop}), colour.darker(0.35f).withAlpha(0.35f));
    c.fill(shape, colour);
}

void UiStyle::lettering(Canvas& c, const Shape& text, const Paint& fill, Rgba outlineColour, float outline,
                        float shadowDrop) {
    const Shape rim = text.grown(outline);
    c.shadow(rim, {0.f, -shadowDrop}, outline * 0.6f, palette::shadow.withAlpha(0.45f));
    // A second rim, lowered by half the drop, thickens the outline below the letters; a drop of 5
    // adds 2.5.
    c.fill(rim.moved({0.f, -shadowDrop * 0.5f}), outlineColour);
    c.fill(rim, outlineColour);
    c.fill(text, fill);
}

void UiStyle::panel(Canvas& c, float margin, float corner, Rgba top, Rgba bottom, Rgba rim, float rimWidth) {
    const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    c.setFrame(Frame::pixelsUp(c.height()));
    // Raised a little to leave the shadow more room: a margin of 20 gives 17 above and 23 below,
    // with the shadow shifted 7 down.
    const Vec2 centre{w * 0.5f, h * 0.5f + margin * 0.15f};
    const Vec2 half{w * 0.5f - margin, h * 0.5f - margin};
    const Shape outer = Shape::rect(centre, half, corner);
    c.shadow(outer, {0.f, -margin * 0.35f}, margin * 0.45f, palette::shadow);
    c.fill(outer, rim);
    const Shape inner = outer.grown(-rimWidth);
    c.fill(inner, Paint::linear({0.f, centre.y + half.y}, {0.f, centre.y - half.y}, top, bottom));
    // A thin light line just inside the rim reads as a bevel.
    c.stroke(inner.grown(-rimWidth * 0.35f), rimWidth * 0.25f, palette::white.withAlpha(0.35f));
}

}  // namespace art
