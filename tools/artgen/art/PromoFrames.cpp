/*
 * Draws single frames of three looping scenes. The frame number becomes a time t from 0 up to but
 * not including 1, the chosen scene paints the whole canvas from it, and the title goes on top.
 * Nothing is remembered between frames, so they can be drawn in any order.
 */
#include "art/PromoFrames.h"

#include <cmath>

#include "art/Palette.h"
#include "art/StrokeFont.h"
#include "art/UiStyle.h"

namespace art {

namespace {

using namespace palette;
constexpr float kTau = 6.2831853f;

// A ball bouncing over a meadow.
void bounce(Canvas& c, float t) {
    const float w = float(c.width()), h = float(c.height());
    c.fill(Shape::rect({w * 0.5f, h * 0.5f}, {w, h}), Paint::linear({0.f, h}, {0.f, 0.f}, Rgba::hex(0x9FE3FF), Rgba::hex(0xE9FBFF)));
    c.fill(Shape::ellipse({w * 0.5f, -h * 0.35f}, {w * 0.9f, h * 0.62f}), Rgba::hex(0x6CC46A));
    // The absolute sine gives two hops per loop, with the ball on the ground at t = 0 and 0.5.
    const float hop = std::fabs(std::sin(t * kTau));
    // Flattening happens only near the ground: 0.75 at hop 0, back to 1 from hop 0.25 upwards.
    // Dividing one radius and multiplying the other keeps the area, so 24 by 24 lands as 32 by 18.
    const float squash = 1.f - 0.25f * (1.f - std::min(hop * 4.f, 1.f));
    const Vec2 ball{w * (0.2f + 0.6f * t), h * 0.3f + hop * h * 0.38f};
    c.shadow(Shape::ellipse({ball.x, h * 0.27f}, {22.f, 6.f}), {0.f, 0.f}, 4.f, shadow);
    c.fill(Shape::ellipse(ball, {24.f / squash, 24.f * squash}), Paint::radial(ball + Vec2{-8.f, 8.f}, 30.f, {{0.f, coral.lighter(0.4f)}, {1.f, coralDark}}));
}

// Stacking blocks that rise one by one.
void blocks(Canvas& c, float t) {
    const float w = float(c.width()), h = float(c.height());
    c.fill(Shape::rect({w * 0.5f, h * 0.5f}, {w, h}), Paint::linear({0.f, h}, {0.f, 0.f}, plum, plumDark));
    const Rgba colours[] = {gold, teal, coral, portal};
    const float rise = t * 4.f;
    for (int i = 0; i < 4; ++i) {
        // Each block owns a quarter of the loop. At t = 0.375 rise is 1.5, so block 0 is in place,
        // block 1 is half opaque and 20 units low, and the others are invisible.
        const float k = std::min(std::max(rise - float(i), 0.f), 1.f);
        const float y = h * 0.18f + float(i) * 34.f;
        const Vec2 at{w * 0.5f + (i % 2 ? 10.f : -10.f), y - (1.f - k) * 40.f};
        c.fill(Shape::rect(at, {46.f, 15.f}, 5.f), colours[i], k);
    }
    c.glow(Shape::star({w * 0.78f, h * 0.78f}, 14.f, 5.f, 4), 18.f, goldLight.withAlpha(0.5f + 0.5f * std::sin(t * kTau)));
}

// A little boat rocking on waves.
void boat(Canvas& c, float t) {
    const float w = float(c.width()), h = float(c.height());
    c.fill(Shape::rect({w * 0.5f, h * 0.5f}, {w, h}), Paint::linear({0.f, h}, {0.f, 0.f}, Rgba::hex(0xFFB677), Rgba::hex(0xFF7AA2)));
    c.fill(Shape::circle({w * 0.7f, h * 0.62f}, 34.f), goldLight);
    const float rock = std::sin(t * kTau) * 8.f;
    const Vec2 hull{w * 0.45f, h * 0.36f};
    // Hull and sail are joined before turning, so they rock as one body about the hull's centre.
    const Shape boatShape = (Shape::rect(hull, {46.f, 12.f}, 8.f) | Shape::polygon({hull + Vec2{-2.f, 14.f}, hull + Vec2{-2.f, 70.f}, hull + Vec2{36.f, 18.f}})).rotated(rock, hull);
    c.fill(boatShape, cream);
    // The waves come after the boat so that the first one overlaps the bottom of the hull.
    for (int i = 0; i < 3; ++i) {
        const float y = h * (0.3f - 0.09f * float(i));
        const float phase = t * kTau + float(i);
        c.fill(Shape::rect({w * 0.5f + std::sin(phase) * 12.f, y}, {w * 0.7f, 6.f}, 6.f), Rgba::hex(0x3B7DD8).lighter(0.15f * float(i)));
    }
}

}  // namespace

std::string PromoFrames::name(int promo) { return "promo_" + std::to_string(promo); }

std::string PromoFrames::title(int promo) {
    static const char* titles[kCount] = {"HOP HOP", "STACKER", "SAIL AWAY"};
    return titles[promo % kCount];
}

void PromoFrames::draw(Canvas& c, int promo, int frame, int frames) {
    c.setFrame(Frame::pixelsUp(c.height()));
    // Frame numbers wrap, so frame 48 of 48 equals frame 0 and the loop does not show it twice. A
    // count of zero gives t = 0 instead of a division by zero.
    const float t = frames > 0 ? float(frame % frames) / float(frames) : 0.f;
    switch (promo % kCount) {
        case 0: bounce(c, t); break;
        case 1: blocks(c, t); break;
        default: boat(c, t); break;
    }
    const float w = float(c.width()), h = float(c.height());
    const StrokeFont::Style s{26.f, 6.f, 3.f};
    UiStyle::lettering(c, StrokeFont::centred(title(promo), {w * 0.5f, h * 0.88f}, s), white, ink, 3.f, 2.f);
}

}  // namespace art
