// Tutorial art: the pointing hand, the bobbing and spinning arrows, the two first-stage hint
// pictures (each on its own dark plate), the little figures of the popups, and the fail panel's
// skeleton.
#include <cmath>

#include "art/Icons.h"
#include "art/Palette.h"
#include "art/Recipes.h"
#include "art/StrokeFont.h"
#include "art/UiStyle.h"

namespace art::recipes {

namespace {

using namespace palette;

// Degrees counter-clockwise. The drawn hand, its pivot in addTutorials() and the motion marks in
// rewindHint() share this angle, so that the computed fingertip stays on the drawn one.
constexpr float kHandTilt = 15.f;
constexpr Vec2 kFingertip = Icons::kFingertip;
constexpr Rgba kBone = Rgba::hex(0xF6F0E0);

// Pivot, border and pixelsPerUnit keep Picture's defaults, so a caller that needs another pivot
// sets it on the result before adding it to the list.
Picture make(std::string name, int w, int h, std::string kind, std::function<void(Canvas&)> draw) {
    Picture p;
    p.name = std::move(name);
    p.width = w;
    p.height = h;
    p.kind = std::move(kind);
    p.draw = std::move(draw);
    return p;
}

// Draws a white outlined shape with a soft shadow, the way tutorial pieces stand out on any
// background.
void cutout(Canvas& c, const Shape& s, const Paint& fill, float outline, Rgba outlineColour = ink) {
    // The shadow is cast by the grown shape, so it follows the outline's edge, and its offset and
    // softness scale with the outline: a width of 0.06 gives an offset of (0.024, -0.072).
    c.shadow(s.grown(outline), {outline * 0.4f, -outline * 1.2f}, outline * 1.2f, shadow);
    c.fill(s.grown(outline), outlineColour);
    c.fill(s, fill);
}

// Draws the hand in a nested frame. `at` is in the caller's frame and has to go through toPixel()
// because a frame's origin is in canvas pixels; `scale` multiplies the caller's scale. In a
// 256-tall pixelsUp frame, (418, 104) at scale 60 gives origin (418, 152) and 60 pixels per icon
// unit. The caller's frame is put back at the end, so callers can go on in their own coordinates.
void hand(Canvas& c, Vec2 at, float scale, float tilt) {
    const Frame saved = c.frame();
    c.setFrame({saved.toPixel(at), saved.scale * scale});
    cutout(c, Icons::handPointer().rotated(tilt), Paint::linear({0.f, 1.f}, {0.f, -1.f}, white, creamShade), 0.06f);
    c.fill(Icons::handCreases().rotated(tilt), ink.withAlpha(0.45f));
    c.setFrame(saved);
}

// Replaces the canvas frame with a unit frame and leaves it set. The fade comes after the last
// layer, so the parts are composed at their own strengths first.
void figure(Canvas& c, Rgba bodyTop, Rgba bodyBottom, Rgba rim, Rgba eyes, float opacity) {
    c.setFrame(Frame::unit(c.width(), c.height()));
    c.softFill(Shape::ellipse({0.f, -0.8f}, {0.5f, 0.12f}), 0.06f, shadow.withAlpha(0.3f));
    const Shape bodyShape = Shape::ellipse({0.f, -0.08f}, {0.56f, 0.7f});
    c.fill(bodyShape.grown(0.07f), rim);
    c.fill(bodyShape, Paint::linear({0.f, 0.62f}, {0.f, -0.78f}, bodyTop, bodyBottom));
    for (float side : {-1.f, 1.f}) {
        c.fill(Shape::ellipse({side * 0.2f, 0.1f}, {0.075f, 0.12f}), eyes);
        // Both glints shift to the right instead of mirroring with `side`, so the eyes look lit
        // from one direction.
        c.fill(Shape::circle({side * 0.2f + 0.025f, 0.15f}, 0.028f), white);
    }
    // The pivot is the ellipse's own centre; the default pivot at (0, 0) would swing the shine
    // away from its place on the head.
    c.fill(Shape::ellipse({-0.2f, 0.34f}, {0.14f, 0.08f}).rotated(25.f, {-0.2f, 0.34f}), white.withAlpha(0.6f));
    c.fade(opacity);
}

// Switches the canvas to pixelsUp and leaves it there. `y` is the middle of the letters in pixels
// from the bottom, and the fixed x of 256 assumes a picture 512 wide.
void caption(Canvas& c, std::string_view words, float y = 30.f) {
    c.setFrame(Frame::pixelsUp(c.height()));
    StrokeFont::Style style{34.f, 9.f, 2.5f};
    const float w = StrokeFont::width(words, style);
    // Height, weight and tracking shrink by one factor, so long captions keep their proportions: a
    // width of 587.5 gives 0.8, hence a cap height of 27.2. The outline and drop below stay the
    // same size.
    if (w > 470.f) style = {style.capHeight * 470.f / w, style.weight * 470.f / w, style.tracking * 470.f / w};
    UiStyle::lettering(c, StrokeFont::centred(words, {256.f, y}, style), white, ink, 4.f, 3.f);
}

// At 0 degrees the tip points to +x, and `deg` turns it counter-clockwise about `at`, the midpoint
// between tip and tails. `size` is the length from tails to tip before the stroke's thickness.
void chevron(Canvas& c, Vec2 at, float deg, float size, Rgba colour) {
    const Shape s = Shape::polyline({at + rotate({-0.5f, 0.9f}, deg) * size, at + rotate({0.5f, 0.f}, deg) * size,
                                     at + rotate({-0.5f, -0.9f}, deg) * size},
                                    size * 0.24f);
    c.fill(s.grown(size * 0.12f), ink.withAlpha(0.6f));
    c.fill(s, colour);
}

// The hints lie over the floor of the first stage, which may be any colour: a dark rounded plate
// under each keeps its white parts readable.
void hintPlate(Canvas& c) {
    // Fixed for a 512x256 picture: the plate spans x 6..506 and y 4..252.
    const Shape plate = Shape::rect({256.f, 128.f}, {250.f, 124.f}, 44.f);
    c.fill(plate, ink.withAlpha(0.72f));
    c.stroke(plate.grown(-3.f), 3.f, white.withAlpha(0.45f));
}

void movingHint(Canvas& c) {
    c.setFrame(Frame::pixelsUp(c.height()));
    hintPlate(c);
    // The caption goes on top: the scene's hand hangs below the knob.
    const Vec2 centre{256.f, 116.f};
    c.fill(Shape::circle(centre, 58.f), white.withAlpha(0.18f));
    c.glow(Shape::ring(centre, 58.f, 7.f), 6.f, ink.withAlpha(0.3f));
    c.fill(Shape::ring(centre, 58.f, 7.f), white.withAlpha(0.9f));
    // Right, up, left, down. At 78 from the centre the chevrons clear the ring, whose outer edge
    // is at 61.5, and the upper one ends just below the caption.
    for (int i = 0; i < 4; ++i)
        chevron(c, centre + direction(static_cast<float>(i) * 90.f) * 78.f, static_cast<float>(i) * 90.f, 11.f, gold);
    // The offset is about 32 long, so with its radius of 28 the knob reaches 60 from the centre,
    // still within the ring's outer edge.
    const Vec2 knob = centre + Vec2{28.f, 16.f};
    c.shadow(Shape::circle(knob, 28.f), {0.f, -4.f}, 5.f, shadow);
    c.fill(Shape::circle(knob, 28.f), Paint::linear(knob + Vec2{0.f, 28.f}, knob - Vec2{0.f, 28.f}, white, creamShade));
    c.stroke(Shape::circle(knob, 19.f), 4.f, teal);
    // The hand is the scene's own, moved over the knob by the hint's production.
    caption(c, "DRAG TO MOVE", 226.f);
}

// The character and its trailing shadow (the ghost), for the rewind hint.
void smallCharacter(Canvas& c, Vec2 feet, float h, bool ghost) {
    // `h` is the full body height and `feet` its lowest point, so characters of different heights
    // stand on the same line.
    const float r = h * 0.5f;
    const Vec2 centre = feet + Vec2{0.f, r};
    const Rgba top = ghost ? tealLight : Rgba::hex(0xFF8A7A);
    const Rgba bottom = ghost ? teal : Rgba::hex(0xE8574F);
    const Shape body = Shape::ellipse(centre, {r * 0.72f, r});
    // Opacity goes into each fill instead of a final c.fade(), because the plate and other parts
    // of the hint are already on the canvas.
    const float opacity = ghost ? 0.85f : 1.f;
    c.fill(Shape::ellipse(feet, {r * 0.75f, r * 0.18f}), shadow, opacity);
    c.fill(body.grown(3.f), ghost ? tealDark : ink, opacity);
    c.fill(body, Paint::linear(centre + Vec2{0.f, r}, centre - Vec2{0.f, r}, top, bottom), opacity);
    for (float side : {-1.f, 1.f})
        c.fill(Shape::ellipse(centre + Vec2{side * r * 0.28f, r * 0.18f}, {r * 0.1f, r * 0.15f}),
               ghost ? tealDark.darker(0.4f) : ink, opacity);
}

void rewindHint(Canvas& c) {
    c.setFrame(Frame::pixelsUp(c.height()));
    hintPlate(c);
    // The clock, small at the left (the scene's spinning arrow circles it).
    const Vec2 clock{104.f, 156.f};
    const Frame saved = c.frame();
    // Inside this frame one unit is 44 pixels, so the clock's parts are sized relative to its
    // centre. The saved frame must return before the pixel coordinates further down are used.
    c.setFrame({saved.toPixel(clock), 44.f});
    c.fill(Shape::circle({0.f, 0.f}, 0.86f), Paint::linear({0.f, 0.86f}, {0.f, -0.86f}, tealLight.mix(teal, 0.2f), tealDark));
    c.fill(Shape::circle({0.f, 0.f}, 0.72f), cream);
    for (int i = 0; i < 12; ++i) {
        const Vec2 d = direction(static_cast<float>(i) * 30.f);
        c.fill(Shape::capsule(d * 0.5f, d * 0.6f, i % 3 == 0 ? 0.05f : 0.03f), slate);
    }
    c.fill(Shape::capsule({0.f, 0.f}, direction(105.f) * 0.36f, 0.07f), ink);
    c.fill(Shape::capsule({0.f, 0.f}, direction(20.f) * 0.52f, 0.05f), tealDark);
    c.fill(Shape::circle({0.f, 0.f}, 0.08f), gold);
    c.setFrame(saved);
    // The character, its shadow behind it, and the jump back that lands on the shadow.
    const Vec2 ghostAt{214.f, 82.f}, now{306.f, 82.f};
    c.fill(Shape::capsule({190.f, 80.f}, {334.f, 80.f}, 3.f), white.withAlpha(0.35f));
    smallCharacter(c, ghostAt, 58.f, true);
    smallCharacter(c, now, 62.f, false);
    std::vector<Vec2> arc;
    // The arc runs from (292, 158) above the character to (224, 154) above the ghost. The control
    // point (258, 190) is not touched: halfway along, the curve is at y 173.
    const Vec2 from = now + Vec2{-14.f, 76.f}, to = ghostAt + Vec2{10.f, 72.f};
    const Vec2 mid = (from + to) * 0.5f + Vec2{0.f, 34.f};
    // A quadratic curve by repeated blending: `a` and `b` slide along the two control legs, and
    // the point slides between them by the same t.
    for (int i = 0; i <= 12; ++i) {
        const float t = static_cast<float>(i) / 12.f;
        const Vec2 a = from * (1.f - t) + mid * t, b = mid * (1.f - t) + to * t;
        arc.push_back(a * (1.f - t) + b * t);
    }
    // Both points are read before pop_back() removes the last one. Their difference gives the
    // heading for the arrow head, here about -136 degrees, down and to the left.
    const Vec2 tip = arc.back(), before = arc[arc.size() - 2];
    const float deg = std::atan2(tip.y - before.y, tip.x - before.x) * 180.f / kPi;
    // Without its last point the line stops about 8 pixels short of `tip`. The head's base lies 9
    // behind `tip` and its point 6 beyond, so the two still join while the round line end stays
    // clear of the point.
    arc.pop_back();
    const Shape head = Shape::polygon({tip + direction(deg) * 6.f, tip + direction(deg) * 6.f + rotate({-1.f, 0.6f}, deg) * 15.f,
                                       tip + direction(deg) * 6.f + rotate({-1.f, -0.6f}, deg) * 15.f});
    const Shape band = Shape::polyline(arc, 4.f) | head;
    c.fill(band.grown(3.f), ink);
    c.fill(band, Paint::linear(from, to, tealLight, teal));
    // The finger lifting off, with motion marks above its tip.
    const Vec2 handAt{418.f, 104.f};
    hand(c, handAt, 60.f, kHandTilt);
    // Repeats the rotation and scale that hand() applies, so it must change together with the call
    // above.
    const Vec2 fingertip = handAt + rotate(kFingertip, kHandTilt) * 60.f;
    for (float dx : {-16.f, 0.f, 16.f}) {
        // The outer marks start 4.8 pixels lower than the middle one and lean outwards by 4,
        // forming a small fan.
        const Vec2 a = fingertip + Vec2{dx, 14.f + std::fabs(dx) * -0.3f};
        c.fill(Shape::capsule(a, a + Vec2{dx * 0.25f, 12.f}, 3.f).grown(2.f), ink.withAlpha(0.6f));
        c.fill(Shape::capsule(a, a + Vec2{dx * 0.25f, 12.f}, 3.f), white);
    }
    caption(c, "LET GO TO JUMP BACK TO YOUR SHADOW");
}

// A shaft with two knobs at each end, set to either side along the normal `n`. `a` and `b` must
// differ, since their difference gives the direction. The parts are united before the outline is
// grown, so no ink shows at the joints.
void bone(Canvas& c, Vec2 a, Vec2 b, float r) {
    const Vec2 d = normalize(b - a), n{-d.y, d.x};
    const float k = r * 1.05f;
    const Shape s = Shape::capsule(a, b, r) | Shape::circle(a + n * k * 0.8f, k) | Shape::circle(a - n * k * 0.8f, k) |
                    Shape::circle(b + n * k * 0.8f, k) | Shape::circle(b - n * k * 0.8f, k);
    c.fill(s.grown(0.035f), ink);
    c.fill(s, kBone);
}

// Limbs are painted first, then the ribs and pelvis, then the skull, so each later part covers the
// inner ends of what it overlaps.
void skeleton(Canvas& c) {
    c.setFrame(Frame::unit(c.width(), c.height()));
    // Arms flung up and legs apart, as if dropping in.
    bone(c, {-0.18f, -0.12f}, {-0.62f, 0.12f}, 0.045f);
    bone(c, {0.18f, -0.12f}, {0.62f, 0.12f}, 0.045f);
    bone(c, {-0.1f, -0.56f}, {-0.3f, -0.9f}, 0.05f);
    bone(c, {0.1f, -0.56f}, {0.3f, -0.9f}, 0.05f);
    Shape ribs = Shape::capsule({0.f, -0.02f}, {0.f, -0.5f}, 0.045f);
    for (int i = 0; i < 3; ++i) {
        const float y = -0.12f - 0.11f * static_cast<float>(i);
        const float w = 0.2f - 0.03f * static_cast<float>(i);
        // The radius is chosen so that the circle passes through (-w, y) and (w, y) from a centre
        // 0.16 above. For the first rib w is 0.2 and y is -0.12, giving a radius of about 0.256;
        // the 200 to 340 degree part is its lower bow.
        ribs = ribs | Shape::arc({0.f, y + 0.16f}, std::sqrt(w * w + 0.16f * 0.16f), 200.f, 340.f, 0.05f);
    }
    ribs = ribs | Shape::ellipse({0.f, -0.56f}, {0.16f, 0.07f});
    c.fill(ribs.grown(0.035f), ink);
    c.fill(ribs, kBone);
    const Shape cranium = Shape::ellipse({0.f, 0.44f}, {0.4f, 0.36f});
    const Shape jaw = Shape::rect({0.f, 0.14f}, {0.24f, 0.14f}, 0.09f);
    // The jaw reaches up to y 0.28 and the cranium down to 0.08, so they overlap, and the smooth
    // union rounds the notches at the cheeks.
    const Shape skull = cranium.smoothUnion(jaw, 0.08f);
    c.shadow(skull, {0.02f, -0.05f}, 0.05f, shadow);
    c.fill(skull.grown(0.04f), ink);
    c.fill(skull, Paint::linear({0.f, 0.8f}, {0.f, 0.f}, white, kBone.darker(0.06f)));
    for (float side : {-1.f, 1.f}) {
        c.fill(Shape::ellipse({side * 0.16f, 0.42f}, {0.11f, 0.12f}), ink);
        c.fill(Shape::circle({side * 0.16f + 0.03f, 0.45f}, 0.03f), white);
    }
    c.fill(Shape::polygon({{-0.05f, 0.27f}, {0.05f, 0.27f}, {0.f, 0.34f}}).grown(0.012f), ink);
    for (float x : {-0.11f, -0.037f, 0.037f, 0.11f}) c.fill(Shape::capsule({x, 0.06f}, {x, 0.16f}, 0.012f), ink);
    c.fill(Shape::capsule({-0.15f, 0.16f}, {0.15f, 0.16f}, 0.012f), ink);
}

}  // namespace

void addTutorials(std::vector<Picture>& out) {
    Picture handPic = make("tut_hand", 256, 256, "sprite", [](Canvas& c) {
        c.setFrame(Frame::unit(c.width(), c.height()));
        // The position and scale are repeated in the pivot calculation below; change both
        // together.
        hand(c, {0.06f, -0.02f}, 0.94f, kHandTilt);
    });
    // The fingertip is the hand's point, so a path of points is touched by the tip.
    const Vec2 tip = Vec2{0.06f, -0.02f} + rotate(kFingertip, kHandTilt) * 0.94f;
    // Maps the unit frame's -1..1 to the pivot's 0..1, which works on both axes because the
    // picture is square. The tip comes to about (-0.24, 0.75), so the pivot is about (0.38, 0.87).
    handPic.pivot = {0.5f + tip.x * 0.5f, 0.5f + tip.y * 0.5f};
    out.push_back(handPic);

    Picture arrow = make("tut_arrow", 128, 128, "sprite", [](Canvas& c) {
        c.setFrame(Frame::unit(c.width(), c.height()));
        const Shape a = Shape::polygon({{-0.2f, 0.82f}, {0.2f, 0.82f}, {0.2f, 0.12f}, {0.52f, 0.12f}, {0.f, -0.74f},
                                        {-0.52f, 0.12f}, {-0.2f, 0.12f}})
                            .grown(0.05f);
        cutout(c, a, Paint::linear({0.f, 0.9f}, {0.f, -0.8f}, goldLight, gold), 0.08f);
    });
    // 0.1 is y -0.8 in the unit frame; the polygon's lowest point, -0.74, grown by 0.05 ends at
    // -0.79.
    arrow.pivot = {0.5f, 0.1f};  // its tip, which points down at what it shows
    out.push_back(arrow);

    out.push_back(make("tut_spin_arrow", 128, 128, "sprite", [](Canvas& c) {
        c.setFrame(Frame::unit(c.width(), c.height()));
        // The end angle runs past 360 so that the sweep stays counter-clockwise: 278 degrees, with
        // the head at 48.
        const Shape a = Icons::arcArrow({0.f, 0.f}, 0.62f, 130.f, 408.f, 0.2f, 0.3f);
        cutout(c, a, Paint::linear({0.f, 0.8f}, {0.f, -0.8f}, tealLight, teal), 0.07f, white);
    }));

    // Both hints need this size, as the plate and caption use fixed pixel positions for 512x256.
    out.push_back(make("tut_moving", 512, 256, "picture", movingHint));
    out.push_back(make("tut_rewind", 512, 256, "picture", rewindHint));

    out.push_back(make("tut_figure", 128, 128, "sprite",
                       [](Canvas& c) { figure(c, body, creamShade, gold, eye, 1.f); }));
    out.push_back(make("tut_figure_ghost", 128, 128, "sprite",
                       [](Canvas& c) { figure(c, tealLight, teal, tealDark, tealDark.darker(0.4f), 0.7f); }));

    out.push_back(make("fail_skeleton", 256, 256, "sprite", skeleton));
}

}  // namespace art::recipes
