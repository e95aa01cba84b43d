// Pictures shown in the 3D scene: the joystick, the direction arrow, the rewind clock, the
// character's face, the portal swirl and the particle sprites.
#include <algorithm>
#include <cmath>

#include "art/Icons.h"
#include "art/Palette.h"
#include "art/Recipes.h"

namespace art::recipes {

namespace {

using namespace palette;

// The unnamed namespace keeps this apart from the helper of the same name in TutorialRecipes.cpp,
// which shares the outer namespace.
Picture make(std::string name, int w, int h, std::string kind, std::function<void(Canvas&)> draw) {
    Picture p;
    p.name = std::move(name);
    p.width = w;
    p.height = h;
    p.kind = std::move(kind);
    p.draw = std::move(draw);
    return p;
}

// Shared by the face and both hands so that they keep their proportions in the scene. The face's
// radius is 0.8 * 128, about 102 pixels, so the 96 pixel minute hand ends inside it.
constexpr float kClockPixelsPerUnit = 256.f;  // the face is one unit across

// The disc is almost clear in the middle, alpha 0.05, and rises to 0.3 at the edge, so the scene
// shows through. The dark glow under the ring keeps the white line readable on a light floor.
void joystickBase(Canvas& c) {
    c.setFrame(Frame::unit(c.width(), c.height()));
    const Shape disc = Shape::circle({0.f, 0.f}, 0.9f);
    c.fill(disc, Paint::radial({0.f, 0.f}, 0.9f, {{0.f, white.withAlpha(0.05f)}, {0.75f, white.withAlpha(0.14f)},
                                                 {1.f, white.withAlpha(0.3f)}}));
    const Shape ring = Shape::ring({0.f, 0.f}, 0.88f, 0.07f);
    c.glow(ring, 0.08f, ink.withAlpha(0.25f));
    c.fill(ring, white.withAlpha(0.85f));
    // One chevron pointing up is turned in quarter steps around the origin, which gives up, left,
    // down and right.
    for (int i = 0; i < 4; ++i) {
        const Shape chevron =
            Shape::polyline({{-0.1f, 0.6f}, {0.f, 0.7f}, {0.1f, 0.6f}}, 0.035f).rotated(static_cast<float>(i) * 90.f);
        c.fill(chevron, white.withAlpha(0.7f));
    }
}

void joystickKnob(Canvas& c) {
    c.setFrame(Frame::unit(c.width(), c.height()));
    const Shape knob = Shape::circle({0.f, 0.04f}, 0.78f);
    c.shadow(knob, {0.f, -0.08f}, 0.1f, shadow);
    // The gradient runs between the knob's own top and bottom, 0.04 + 0.78 and 0.04 - 0.78; move
    // or resize the knob and these ends must follow.
    c.fill(knob, Paint::linear({0.f, 0.82f}, {0.f, -0.74f}, white, creamShade));
    c.stroke(knob.grown(-0.2f), 0.07f, teal.withAlpha(0.8f));
    c.fill(Shape::ellipse({-0.18f, 0.38f}, {0.26f, 0.14f}).rotated(20.f, {-0.18f, 0.38f}), white.withAlpha(0.7f));
}

void directionArrow(Canvas& c) {
    c.setFrame(Frame::unit(c.width(), c.height()));
    const Shape head = Shape::polygon({{0.f, 0.9f}, {-0.42f, 0.46f}, {0.f, 0.6f}, {0.42f, 0.46f}}).grown(0.05f);
    // 420 is 60 degrees plus a full turn, so the ring covers 300 degrees and leaves its gap from
    // 60 to 120, centred below the arrow head.
    const Shape ring = Shape::arc({0.f, 0.f}, 0.36f, 120.f, 420.f, 0.06f);
    c.glow(head, 0.12f, teal.withAlpha(0.45f));
    c.fill(head, Paint::linear({0.f, 0.95f}, {0.f, 0.42f}, white, white.mix(tealLight, 0.5f)));
    c.glow(ring, 0.08f, teal.withAlpha(0.3f));
    c.fill(ring, white.withAlpha(0.75f));
}

// Parts that stick out at the top are painted first, so that the face covers their inner ends. The
// dial, at radius 0.8 - 0.11 = 0.69, lies over the face and leaves a coloured rim.
void clockFace(Canvas& c) {
    c.setFrame(Frame::unit(c.width(), c.height()));
    const float r = 0.8f;
    // 52 and 128 lie 38 degrees to either side of straight up.
    for (float a : {52.f, 128.f}) {
        const Vec2 at = direction(a) * 0.86f;
        c.fill(Shape::circle(at, 0.17f), Paint::linear(at + Vec2{0.f, 0.17f}, at - Vec2{0.f, 0.17f}, teal, tealDark));
    }
    c.fill(Shape::rect({0.f, 0.86f}, {0.05f, 0.1f}, 0.03f), tealDark);
    const Shape face = Shape::circle({0.f, 0.f}, r);
    c.shadow(face, {0.f, -0.04f}, 0.05f, shadow);
    c.fill(face, Paint::linear({0.f, r}, {0.f, -r}, tealLight.mix(teal, 0.2f), tealDark));
    const Shape dial = face.grown(-0.11f);
    c.fill(dial, Paint::radial({-0.15f, 0.2f}, 0.9f, {{0.f, white}, {1.f, cream.mix(creamShade, 0.6f)}}));
    for (int i = 0; i < 12; ++i) {
        const bool major = i % 3 == 0;
        // Starts at twelve o'clock and goes clockwise: i 0 is 90 degrees, i 3 is 0, the three
        // o'clock mark. Every third mark starts further in and is thicker.
        const float a = 90.f - static_cast<float>(i) * 30.f;
        const Vec2 d = direction(a);
        c.fill(Shape::capsule(d * (major ? 0.46f : 0.53f), d * 0.59f, major ? 0.045f : 0.028f), major ? ink : slate);
    }
    // A short counter-clockwise sweep inside the dial tells the clock runs backwards.
    c.fill(Icons::arcArrow({0.f, 0.f}, 0.34f, 35.f, 150.f, 0.05f, 0.09f), teal.withAlpha(0.6f));
}

// A hand `length` pixels from the pivot (16 px above the bottom) to the tip.
void clockHand(Canvas& c, float length, float halfWidth, Rgba colour, float capRadius, Rgba capColour) {
    c.setFrame(Frame::pixelsUp(c.height()));
    const Vec2 pivot{c.width() * 0.5f, 16.f};
    // The capsule's round end adds halfWidth beyond its end point, so that much is taken off
    // first: the hour hand's line is 66 - 7 = 59 long and its tip lands at 66.
    const Shape hand = Shape::capsule(pivot, pivot + Vec2{0.f, length - halfWidth}, halfWidth);
    c.fill(hand.grown(1.5f), white.withAlpha(0.6f));
    c.fill(hand, colour);
    c.fill(Shape::circle(pivot, capRadius), capColour);
}

void characterFace(Canvas& c) {
    c.setFrame(Frame::pixelsUp(c.height()));
    // White: the body colour shows through unchanged where the texture multiplies it.
    c.fill(Shape::rect({128.f, 128.f}, {128.f, 128.f}), white);
    // Eyes and cheeks are mirrored around x 128, but the glints keep the same offset in both eyes,
    // as light from one side would. All positions assume a 256 pixel square.
    for (float side : {-1.f, 1.f}) {
        const Vec2 eyeAt{128.f + side * 40.f, 142.f};
        c.fill(Shape::ellipse(eyeAt, {15.f, 23.f}), eye);
        c.fill(Shape::circle(eyeAt + Vec2{5.f, 9.f}, 5.5f), white);
        c.fill(Shape::circle(eyeAt + Vec2{-5.f, -9.f}, 2.5f), white.withAlpha(0.8f));
        c.softFill(Shape::ellipse({128.f + side * 72.f, 108.f}, {19.f, 10.f}), 4.f, blush.withAlpha(0.6f));
    }
    // The arc is the bottom part of a circle, from 210 to 330 degrees, so it curves up at the ends
    // into a smile.
    c.fill(Shape::arc({128.f, 116.f}, 12.f, 210.f, 330.f, 5.f), eye);
}

void portalSwirl(Canvas& c) {
    c.setFrame(Frame::unit(c.width(), c.height()));
    const Paint swirl(Paint::Fn([](Vec2 p) {
        const float r = length(p);
        const float a = std::atan2(p.y, p.x);
        // The 3 gives three arms, and 9 * r twists them as the radius grows. The factor of the
        // angle must be a whole number: atan2 jumps by a full turn at the -x axis, and only then
        // does the cosine match on both sides without a seam.
        const float arms = 0.5f + 0.5f * std::cos(3.f * a + 9.f * r);
        // Teal starts to mix in at r 1/6 and reaches its full share of 0.35 at r 1.
        const Rgba base = portal.mix(teal, std::clamp(r * 1.2f - 0.2f, 0.f, 1.f) * 0.35f);
        // The white core falls off with the square of the distance to the edge: 0.85 in the
        // centre, about 0.21 at r 0.5.
        const Rgba core = base.mix(white, std::pow(std::clamp(1.f - r, 0.f, 1.f), 2.f) * 0.85f);
        const Rgba lit = core.mix(white, arms * 0.35f);
        // Between the arms the swirl keeps 0.45 of its alpha, so it never breaks into separate
        // blades. The second factor stays 1 up to r 2/3 and then drops slowly.
        return lit.withAlpha((0.45f + 0.55f * arms) * std::clamp(1.4f - r * 0.6f, 0.f, 1.f));
    }));
    c.softFill(Shape::circle({0.f, 0.f}, 0.86f), 0.12f, swirl);
}

void particleSoft(Canvas& c) {
    c.setFrame(Frame::unit(c.width(), c.height()));
    c.fill(Shape::circle({0.f, 0.f}, 1.f), Paint(Paint::Fn([](Vec2 p) {
               // Alpha is (1 - r * r) squared: 1 in the centre, about 0.56 at half the radius and
               // 0 at the edge, so the disc shows no border.
               const float t = std::clamp(1.f - dot(p, p), 0.f, 1.f);
               return white.withAlpha(t * t);
           })));
}

// Contact shadow: a dense core that fades out softly, so the figure standing on it looks
// grounded; white, the material tints it.
void shadowBlob(Canvas& c) {
    c.setFrame(Frame::unit(c.width(), c.height()));
    c.fill(Shape::circle({0.f, 0.f}, 1.f), Paint(Paint::Fn([](Vec2 p) {
               // Full alpha up to radius 0.3, then a smooth step down to 0 at the edge; at 0.65,
               // halfway, t is 0.5 and so is the alpha.
               const float t = std::clamp((1.f - std::sqrt(dot(p, p))) / 0.7f, 0.f, 1.f);
               return white.withAlpha(t * t * (3.f - 2.f * t));
           })));
}

void particleSparkle(Canvas& c) {
    c.setFrame(Frame::unit(c.width(), c.height()));
    c.glow(Shape::circle({0.f, 0.f}, 0.1f), 0.55f, white.withAlpha(0.55f));
    // The small faint star is turned 45 degrees from the large one, so its points show in the gaps
    // between the others.
    c.fill(Shape::star({0.f, 0.f}, 0.55f, 0.09f, 4, 45.f), white.withAlpha(0.6f));
    c.fill(Shape::star({0.f, 0.f}, 0.96f, 0.13f, 4, 90.f), white);
}

void particleSmoke(Canvas& c) {
    c.setFrame(Frame::unit(c.width(), c.height()));
    // The four circles are merged into one shape before painting; soft fills of separate circles
    // would overlap and show inside the cloud.
    const Shape puff = Shape::circle({-0.3f, -0.12f}, 0.4f)
                           .smoothUnion(Shape::circle({0.28f, -0.16f}, 0.38f), 0.2f)
                           .smoothUnion(Shape::circle({0.02f, 0.22f}, 0.44f), 0.2f)
                           .smoothUnion(Shape::circle({0.f, -0.38f}, 0.3f), 0.2f);
    c.softFill(puff, 0.1f, Paint::linear({0.f, 0.66f}, {0.f, -0.7f}, white, Rgba::hex(0xD9DAE4)));
    c.softFill(Shape::circle({-0.12f, 0.3f}, 0.2f), 0.12f, white.withAlpha(0.6f));
}

}  // namespace

// Each named picture gets its scale and pivot before push_back, which copies it; later changes
// would not reach the list.
void addWorld(std::vector<Picture>& out) {
    out.push_back(make("joystick_base", 256, 256, "icon", joystickBase));
    out.push_back(make("joystick_knob", 128, 128, "icon", joystickKnob));

    Picture arrow = make("arrow_direction", 256, 256, "sprite", directionArrow);
    arrow.pixelsPerUnit = 128.f;  // two units across, the character's feet in the middle
    out.push_back(arrow);

    Picture face = make("clock_face", 256, 256, "sprite", clockFace);
    face.pixelsPerUnit = kClockPixelsPerUnit;
    out.push_back(face);
    Picture hour = make("clock_hand_hour", 32, 96, "sprite",
                        [](Canvas& c) { clockHand(c, 66.f, 7.f, ink, 11.f, ink); });
    // The same 16 pixels above the bottom that clockHand uses for its pivot, as a fraction of the
    // height, so the hand turns around its cap. Both hands need this to stay in step with
    // clockHand.
    hour.pivot = {0.5f, 16.f / 96.f};
    hour.pixelsPerUnit = kClockPixelsPerUnit;
    out.push_back(hour);
    Picture minute = make("clock_hand_minute", 32, 128, "sprite",
                          [](Canvas& c) { clockHand(c, 96.f, 5.f, tealDark, 7.f, gold); });
    minute.pivot = {0.5f, 16.f / 128.f};
    minute.pixelsPerUnit = kClockPixelsPerUnit;
    out.push_back(minute);

    out.push_back(make("character_face", 256, 256, "texture", characterFace));
    out.push_back(make("portal_swirl", 256, 256, "texture", portalSwirl));

    out.push_back(make("particle_soft", 64, 64, "particle", particleSoft));
    out.push_back(make("particle_sparkle", 64, 64, "particle", particleSparkle));
    out.push_back(make("particle_smoke", 64, 64, "particle", particleSmoke));
    out.push_back(make("shadow_blob", 128, 128, "texture", shadowBlob));
    // Sets no frame, so it relies on the canvas's initial one being in pixels; the square covers 0
    // to 16 on both axes, whichever way y runs.
    out.push_back(make("white_square", 16, 16, "texture", [](Canvas& c) {
        c.fill(Shape::rect({8.f, 8.f}, {8.f, 8.f}), white);
    }));
}

}  // namespace art::recipes
