/*
 * Checks how curves are sampled and what a clip accepts. A curve sorts its keys, blends between
 * them by its mode and holds the end values outside them. A clip refuses badly formed property
 * names with an exception and keeps its events sorted by time.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationCurve.h"

using namespace engine;

TEST(AnimationCurve, InterpolatesBetweenKeysAndHoldsOutside) {
    struct Case {
        Interpolation mode;
        float time;
        float expected;
    };
    // Keys given out of order on purpose: the curve sorts them.
    const std::vector<Keyframe> keys = {{1.f, 2.f}, {0.f, 0.f}, {2.f, 2.f}};
    // Linear at 0.25 is a quarter of the way from 0 to 2, so 0.5. Step holds the earlier key until
    // the next one's time is reached: 0 at 0.99, 2 at 1.
    const Case cases[] = {
        {Interpolation::Linear, -1.f, 0.f},   {Interpolation::Linear, 0.25f, 0.5f},
        {Interpolation::Linear, 1.5f, 2.f},   {Interpolation::Linear, 5.f, 2.f},
        {Interpolation::Smooth, 0.25f, 0.3125f},  // 2 * smoothstep(0.25)
        {Interpolation::Smooth, 0.5f, 1.f},   {Interpolation::Step, 0.99f, 0.f},
        {Interpolation::Step, 1.f, 2.f},
    };
    for (const Case& c : cases) {
        AnimationCurve curve(keys, c.mode);
        EXPECT_NEAR(curve.Evaluate(c.time), c.expected, 1e-5f) << "mode " << int(c.mode) << " at " << c.time;
    }
    EXPECT_EQ(AnimationCurve().Evaluate(1.f), 0.f);
}

TEST(AnimationClip, RejectsPropertiesNothingCanDrive) {
    AnimationClip clip("c", 1.f, false);
    // A transform property needs a known axis, and other properties need text on both sides of the
    // dot.
    for (const char* bad : {"position.x", "localPosition.w", "localScale", "alpha", ".alpha", "Group."})
        EXPECT_THROW(clip.AddCurve("", bad, {{0.f, 0.f}}), std::invalid_argument) << bad;
    EXPECT_NO_THROW(clip.AddCurve("", "CanvasGroup.alpha", {{0.f, 0.f}}));
    EXPECT_NO_THROW(clip.AddCurve("A/B", "active", {{0.f, 0.f}}));
}

TEST(AnimationClip, EventsKeepTimeOrderAndClampToTheClip) {
    AnimationClip clip("c", 1.f, false);
    // B and C share a time and keep the order they were added in; 7 s is pulled back to the clip's
    // length of 1 s.
    clip.AddEvent(0.5f, "B").AddEvent(0.1f, "A").AddEvent(0.5f, "C").AddEvent(7.f, "End");
    ASSERT_EQ(clip.events().size(), 4u);
    EXPECT_EQ(clip.events()[0].function, "A");
    EXPECT_EQ(clip.events()[1].function, "B");
    EXPECT_EQ(clip.events()[2].function, "C");
    EXPECT_EQ(clip.events()[3].time, 1.f);
}
