/*
 * Checks the easing curves as plain functions of time, with no world or running tween. Evaluate
 * takes a curve and a time, and the tests sample it at the ends, at worked points and along the
 * whole range. The end points are checked for every curve in a shared table, while overshoot and
 * steady rise are checked for selected curves.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/tween/Tween.h"

using engine::Ease;
using engine::Evaluate;

namespace {

// Filled in by hand, so a new curve gets its end points checked only once it is added here.
constexpr Ease kAll[] = {
    Ease::Linear, Ease::InSine, Ease::OutSine, Ease::InOutSine, Ease::InQuad, Ease::OutQuad,
    Ease::InOutQuad, Ease::InCubic, Ease::OutCubic, Ease::InOutCubic, Ease::InQuart, Ease::OutQuart,
    Ease::InOutQuart, Ease::InExpo, Ease::OutExpo, Ease::InOutExpo, Ease::InCirc, Ease::OutCirc,
    Ease::InOutCirc, Ease::InBack, Ease::OutBack, Ease::InOutBack, Ease::InElastic, Ease::OutElastic,
    Ease::InOutElastic, Ease::InBounce, Ease::OutBounce, Ease::InOutBounce};

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
    for (Ease e : kAll) {
        EXPECT_NEAR(Evaluate(e, 0.f), 0.f, 1e-5f) << int(e);
        EXPECT_NEAR(Evaluate(e, 1.f), 1.f, 1e-5f) << int(e);
        // Out of range times are clamped, not extrapolated.
        EXPECT_NEAR(Evaluate(e, -0.5f), 0.f, 1e-5f) << int(e);
        EXPECT_NEAR(Evaluate(e, 1.5f), 1.f, 1e-5f) << int(e);
    }
}

TEST(Ease, KnownValues) {
    struct Case { Ease ease; float t; float expected; };
    // OutQuad at 0.5 is 1 - 0.5 * 0.5 = 0.75, and InExpo is 2 to the power -5, or 1/32. InBounce
    // mirrors OutBounce: 1 - 0.765625 = 0.234375.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.5f, 0.5f},
        {Ease::OutSine, 0.5f, std::sin(engine::kPi / 4.f)},
        {Ease::InExpo, 0.5f, 1.f / 32.f},
        {Ease::OutCirc, 0.5f, std::sqrt(0.75f)},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::OutBounce, 1.f / 2.75f, 1.f},  // first touchdown
        {Ease::InOutBounce, 0.5f, 0.5f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-4f) << int(c.ease) << " at " << c.t;
}

TEST(Ease, BackAndElasticOvershoot) {
    float maxOutBack = 0.f, minInBack = 0.f, maxOutElastic = 0.f;
    // Samples 101 points, so an extreme can fall between two of them; the tolerance of 0.01 covers
    // that.
    for (int i = 0; i <= 100; ++i) {
        float t = i / 100.f;
        maxOutBack = std::max(maxOutBack, Evaluate(Ease::OutBack, t));
        minInBack = std::min(minInBack, Evaluate(Ease::InBack, t));
        maxOutElastic = std::max(maxOutElastic, Evaluate(Ease::OutElastic, t));
    }
    EXPECT_NEAR(maxOutBack, 1.1f, 0.01f);  // the usual 10 % overshoot
    EXPECT_NEAR(minInBack, -0.1f, 0.01f);
    EXPECT_GT(maxOutElastic, 1.05f);
}

TEST(Ease, MonotoneCurvesNeverGoBack) {
    // Back, elastic and bounce curves turn back by design and can't be listed here.
    const Ease monotone[] = {Ease::InSine, Ease::OutQuad, Ease::InOutCubic, Ease::OutQuart,
                             Ease::InOutExpo, Ease::InOutCirc, Ease::OutExpo};
    for (Ease e : monotone) {
        float prev = 0.f;
        for (int i = 1; i <= 200; ++i) {
            float v = Evaluate(e, i / 200.f);
            // The small allowance absorbs float rounding where a curve is nearly flat.
            EXPECT_GE(v + 1e-6f, prev) << int(e) << " at " << i;
            prev = v;
        }
    }
}

}  // namespace
