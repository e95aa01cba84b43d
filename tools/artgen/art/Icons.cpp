/*
 * Builds the interface's symbols by joining, cutting and rounding simple shapes around the origin.
 * Nothing is painted or stored here: each function returns a fresh shape, and the caller picks
 * colour, size and place. Some shapes are made to be combined, so their coordinates depend on each
 * other: the waves and the mute cross fit beside the speaker, the slash fits its gap, and the
 * creases fit the hand. Moving one of a pair means checking the other.
 */
#include "art/Icons.h"

#include <cmath>

namespace art {

Shape Icons::speaker() {
    const Shape box = Shape::rect({-0.52f, 0.f}, {0.2f, 0.24f}, 0.06f);
    const Shape cone = Shape::polygon({{-0.42f, 0.22f}, {0.02f, 0.58f}, {0.02f, -0.58f}, {-0.42f, -0.22f}}).grown(0.05f);
    // The shift left makes room for the waves or the cross; the cone's mouth ends up at x = -0.01.
    return (box | cone).moved({-0.08f, 0.f});
}

Shape Icons::speakerWaves() {
    // Both arcs are centred almost at the speaker's mouth, so the sound seems to spread from it.
    const Vec2 c{-0.02f, 0.f};
    return Shape::arc(c, 0.36f, -48.f, 48.f, 0.13f) | Shape::arc(c, 0.63f, -50.f, 50.f, 0.13f);
}

Shape Icons::muteCross() {
    // The cross starts at x = 0.46 - 0.22 - 0.075 = 0.165, clear of the speaker's mouth.
    const Vec2 c{0.46f, 0.f};
    const float s = 0.22f;
    return Shape::capsule(c + Vec2{-s, -s}, c + Vec2{s, s}, 0.075f) | Shape::capsule(c + Vec2{-s, s}, c + Vec2{s, -s}, 0.075f);
}

Shape Icons::musicNote() {
    const Shape head1 = Shape::ellipse({-0.36f, -0.46f}, {0.23f, 0.17f}).rotated(22.f, {-0.36f, -0.46f});
    const Shape head2 = Shape::ellipse({0.4f, -0.32f}, {0.23f, 0.17f}).rotated(22.f, {0.4f, -0.32f});
    // Each stem's right side lines up with the right end of its note head (-0.36 + 0.23 = -0.13)
    // and its foot is at the head's centre height.
    const Shape stem1 = Shape::rect({-0.185f, 0.06f}, {0.055f, 0.52f}, 0.02f);
    const Shape stem2 = Shape::rect({0.575f, 0.2f}, {0.055f, 0.52f}, 0.02f);
    const Shape beam = Shape::polygon({{-0.24f, 0.58f}, {0.63f, 0.74f}, {0.63f, 0.46f}, {-0.24f, 0.3f}}).grown(0.02f);
    return head1 | head2 | stem1 | stem2 | beam;
}

Shape Icons::phone() {
    const Shape body = Shape::rect({0.f, 0.f}, {0.3f, 0.54f}, 0.12f);
    const Shape screen = Shape::rect({0.f, 0.05f}, {0.2f, 0.35f}, 0.04f);
    const Shape button = Shape::circle({0.f, -0.42f}, 0.05f);
    return body - screen - button;
}

Shape Icons::vibration() {
    // `dir` points the bends away from the phone. The outer pair is shrunk about its own middle,
    // so it stays at x = ±0.72.
    auto zig = [](float x, float dir) {
        return Shape::polyline({{x, 0.3f}, {x + 0.1f * dir, 0.15f}, {x, 0.f}, {x + 0.1f * dir, -0.15f}, {x, -0.3f}}, 0.05f);
    };
    return zig(-0.5f, -1.f) | zig(0.5f, 1.f) | zig(-0.72f, -1.f).scaled(0.7f, {-0.72f, 0.f}) |
           zig(0.72f, 1.f).scaled(0.7f, {0.72f, 0.f});
}

Shape Icons::slash() { return Shape::capsule({-0.62f, 0.62f}, {0.62f, -0.62f}, 0.08f); }
Shape Icons::slashGap() { return slash().grown(0.08f); }

Shape Icons::gear() {
    Shape g = Shape::circle({0.f, 0.f}, 0.52f);
    // Teeth sit 45 degrees apart, and the half step of 22.5 puts a gap at the top. They start at
    // 0.47, inside the disc's 0.52, so they join it.
    for (int i = 0; i < 8; ++i)
        g = g | Shape::rect({0.f, 0.64f}, {0.13f, 0.17f}, 0.05f).rotated(static_cast<float>(i) * 45.f + 22.5f);
    return g - Shape::circle({0.f, 0.f}, 0.21f);
}

// 418 is 58 degrees plus a full turn, which keeps the end above the start; the band covers 278
// degrees.
Shape Icons::retryArrow() { return arcArrow({0.f, 0.f}, 0.5f, 140.f, 418.f, 0.17f, 0.25f); }

Shape Icons::arcArrow(Vec2 centre, float radius, float fromDeg, float toDeg, float width, float head) {
    const Shape band = Shape::arc(centre, radius, fromDeg, toDeg, width);
    const Vec2 p = centre + direction(toDeg) * radius;
    const Vec2 t = direction(toDeg + 90.f);  // counter-clockwise travel
    const Vec2 n = direction(toDeg);
    // The corners are drawn in by this much and grown back, which rounds the head and keeps its
    // size. Its back edge lies slightly behind the band's end, so the two overlap.
    const float round = head * 0.14f;
    const Shape tip = Shape::polygon({p + t * (head * 1.2f - round), p + n * (head - round) - t * (head * 0.16f),
                                      p - n * (head - round) - t * (head * 0.16f)})
                          .grown(round);
    return band | tip;
}

Shape Icons::skipForward() {
    const Shape a = Shape::polygon({{-0.66f, 0.42f}, {-0.66f, -0.42f}, {-0.08f, 0.f}});
    const Shape b = Shape::polygon({{-0.06f, 0.42f}, {-0.06f, -0.42f}, {0.52f, 0.f}});
    const Shape bar = Shape::rect({0.62f, 0.f}, {0.07f, 0.42f}, 0.02f);
    return (a | b).grown(0.045f) | bar.grown(0.02f);
}

Shape Icons::cross() {
    const float s = 0.42f;
    return Shape::capsule({-s, -s}, {s, s}, 0.12f) | Shape::capsule({-s, s}, {s, -s}, 0.12f);
}

Shape Icons::handPointer() {
    // The tip is at 0.74 + 0.13 = 0.87, which kFingertip repeats; change both together.
    const Shape finger = Shape::capsule({-0.1f, -0.05f}, {-0.1f, 0.74f}, 0.13f);
    const Shape palm = Shape::rect({0.1f, -0.36f}, {0.34f, 0.32f}, 0.2f);
    const Shape k1 = Shape::capsule({0.13f, -0.08f}, {0.13f, 0.06f}, 0.12f);
    const Shape k2 = Shape::capsule({0.345f, -0.13f}, {0.345f, 0.f}, 0.115f);
    const Shape k3 = Shape::capsule({0.53f, -0.2f}, {0.53f, -0.09f}, 0.1f);
    const Shape thumb = Shape::capsule({-0.2f, -0.42f}, {-0.44f, -0.16f}, 0.12f);
    const Shape cuff = Shape::rect({0.1f, -0.8f}, {0.28f, 0.12f}, 0.05f);
    return finger.smoothUnion(palm, 0.08f).smoothUnion(k1, 0.04f).smoothUnion(k2, 0.04f).smoothUnion(k3, 0.04f)
               .smoothUnion(thumb, 0.06f) |
           cuff;
}

Shape Icons::handCreases() {
    // The first three creases run where neighbouring fingers meet: x = 0.015 lies between the
    // index finger's side at 0.03 and the next one's at 0.01.
    return Shape::capsule({0.015f, -0.22f}, {0.015f, -0.02f}, 0.02f) |
           Shape::capsule({0.24f, -0.26f}, {0.24f, -0.08f}, 0.02f) |
           Shape::capsule({0.44f, -0.3f}, {0.44f, -0.16f}, 0.02f) |
           Shape::capsule({-0.19f, -0.62f}, {0.38f, -0.62f}, 0.02f);
}

Shape Icons::playTriangle() {
    return Shape::polygon({{-0.3f, 0.42f}, {-0.3f, -0.42f}, {0.45f, 0.f}}).grown(0.06f);
}

}  // namespace art
