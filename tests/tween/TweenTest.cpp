/*
 * Checks the timing, easing, looping and ending rules of tweens by stepping a world by hand and
 * reading the moved transform or variable after a known number of frames. A test creates a tween,
 * configures it through chained calls before the first tick, advances it with Tick (0.1 s a frame
 * unless told otherwise) and compares the result with a value worked out by hand. A tween runs on
 * when its handle is dropped, so a handle is kept only where the test queries or controls it.
 * Linear easing is set where the expected value should be simply proportional to time.
 */
#include <cmath>
#include <vector>

#include "TweenFixture.h"
#include "engine/core/Check.h"

using namespace engine;

namespace {

using Tweens = TweenFixture;

// Out-quad is 1 - (1 - t)^2, which gives 0.75 at half time: 7.5 of 10 and 3 of 4. Linear easing
// would give 5 and 2.
TEST_F(Tweens, DefaultEaseIsOutQuad) {
    DOLocalMoveX(tf, 10.f, 1.f);
    float value = 0.f;
    DOTo([&] { return value; }, [&](float v) { value = v; }, 4.f, 1.f);
    Tick(5);
    EXPECT_NEAR(X(), 7.5f, 1e-4f);
    EXPECT_NEAR(value, 3.f, 1e-4f);
}

TEST_F(Tweens, LinearReachesItsEndAndGoes) {
    int completes = 0;
    Tween t = DOLocalMoveX(tf, 10.f, 1.f).SetEase(Ease::Linear).OnComplete([&] { ++completes; });
    Tick(3);
    EXPECT_NEAR(X(), 3.f, 1e-4f);
    EXPECT_TRUE(t.IsPlaying());
    Tick(7);
    EXPECT_FLOAT_EQ(X(), 10.f);
    EXPECT_EQ(completes, 1);
    // By default a finished tween removes itself, so its handle goes dead and the count of active
    // tweens falls to zero.
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(DOActiveCount(), 0);
}

TEST_F(Tweens, StartValueIsReadWhenTheDelayEnds) {
    int starts = 0;
    DOLocalMoveX(tf, 10.f, 1.f).SetEase(Ease::Linear).SetDelay(0.5f).OnStart([&] { ++starts; });
    Tick(2);
    tf.SetLocalPosition({4.f, 0.f, 0.f});  // moved during the delay
    Tick(2);
    EXPECT_EQ(starts, 0);
    EXPECT_FLOAT_EQ(X(), 4.f);
    Tick(1);  // delay over: the tween starts from where the object is now
    EXPECT_EQ(starts, 1);
    EXPECT_NEAR(X(), 4.f, 1e-4f);
    // Half the way from 4 to 10 is 7. Had the start been read at creation, when x was 0, the
    // result would be 5.
    Tick(5);
    EXPECT_NEAR(X(), 7.f, 1e-4f);
    EXPECT_EQ(starts, 1);
}

TEST_F(Tweens, OnStartCanPlaceTheTargetBeforeTheStartIsRead) {
    tf.SetLocalScale(Vec3(1.1f));
    // OnStart runs before the start value is read, so the tween goes from 0 to 2.2. Read the other
    // way round, the value after one tick would be 1.65.
    DOScale(tf, 2.2f, 0.2f).SetEase(Ease::Linear).OnStart([this] { tf.SetLocalScale(Vec3(0.f)); });
    Tick(1);
    EXPECT_NEAR(tf.localScale().x, 1.1f, 1e-4f);  // halfway from 0, not from 1.1
}

// `steps` counts finished loops and `completes` the end of the whole tween, so an endless tween
// (loops -1) gathers steps but never completes.
struct LoopCase {
    int loops;
    LoopType type;
    Ease ease;
    int ticks;        // of 0.1 s, on a 1 s tween from 0 to 10
    float x;
    bool active;
    int steps;
    int completes;
};

TEST_F(Tweens, Loops) {
    // Odd loops of a yoyo run backward: 35 ticks are three loops and a half, so x is 5 on the way
    // back. For out-quad, 12 ticks are 0.2 into the return, which mirrors to 0.8 and gives 1 -
    // 0.2^2 = 0.96, so 9.6. Incremental loops start where the last one ended: 15 ticks give 10 +
    // 5.
    const LoopCase cases[] = {
        {1, LoopType::Yoyo, Ease::Linear, 10, 10.f, false, 1, 1},
        {2, LoopType::Yoyo, Ease::Linear, 10, 10.f, true, 1, 0},
        {2, LoopType::Yoyo, Ease::Linear, 15, 5.f, true, 1, 0},
        {2, LoopType::Yoyo, Ease::Linear, 20, 0.f, false, 2, 1},
        {2, LoopType::Yoyo, Ease::OutQuad, 12, 9.6f, true, 1, 0},  // the way back is the way out reversed
        {-1, LoopType::Yoyo, Ease::Linear, 35, 5.f, true, 3, 0},
        {-1, LoopType::Yoyo, Ease::Linear, 102, 2.f, true, 10, 0},
        {3, LoopType::Restart, Ease::Linear, 15, 5.f, true, 1, 0},
        {3, LoopType::Restart, Ease::Linear, 30, 10.f, false, 3, 1},
        {-1, LoopType::Restart, Ease::Linear, 47, 7.f, true, 4, 0},
        {3, LoopType::Incremental, Ease::Linear, 15, 15.f, true, 1, 0},
        {3, LoopType::Incremental, Ease::Linear, 30, 30.f, false, 3, 1},
    };
    for (const LoopCase& c : cases) {
        tf.SetLocalPosition(Vec3(0.f));
        int steps = 0, completes = 0;
        Tween t = DOLocalMoveX(tf, 10.f, 1.f).SetEase(c.ease).SetLoops(c.loops, c.type)
                      .OnStepComplete([&] { ++steps; }).OnComplete([&] { ++completes; });
        Tick(c.ticks);
        SCOPED_TRACE(testing::Message() << "loops " << c.loops << " type " << int(c.type) << " ticks " << c.ticks);
        EXPECT_NEAR(X(), c.x, 1e-3f);
        EXPECT_EQ(t.IsActive(), c.active);
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(completes, c.completes);
        // The endless cases are still running here. Left alive, they would move the same object
        // during the next case and call back into counters that have gone out of scope.
        t.Kill();
    }
}

TEST_F(Tweens, KillWithoutCompleteFreezesAndRunsNothing) {
    int updates = 0, others = 0;
    Tween t = DOLocalMoveX(tf, 10.f, 1.f).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo)
                  .OnUpdate([&] { ++updates; })
                  .OnStepComplete([&] { ++others; })
                  .OnComplete([&] { ++others; });
    Tick(3);
    EXPECT_EQ(updates, 3);
    t.Kill();
    EXPECT_FALSE(t.IsActive());
    // Thirty ticks are 3 s, longer than the 2 s of both loops, so any callback that could still
    // come would have come by now.
    Tick(30);
    EXPECT_NEAR(X(), 3.f, 1e-4f);
    EXPECT_EQ(updates, 3);
    EXPECT_EQ(others, 0);
    t.Kill(true);  // a dead handle does nothing
    EXPECT_NEAR(X(), 3.f, 1e-4f);
    EXPECT_EQ(others, 0);
}

TEST_F(Tweens, KillWithCompleteJumpsToTheEndAndCompletesOnce) {
    struct Case { int loops; LoopType type; float delay; float end; };
    const Case cases[] = {
        {1, LoopType::Restart, 0.f, 10.f},
        {2, LoopType::Yoyo, 0.f, 0.f},      // the end of a yoyo pair is its start
        {3, LoopType::Incremental, 0.f, 30.f},
        {-1, LoopType::Yoyo, 0.f, 10.f},    // endless: the far end of a forward loop
        {1, LoopType::Restart, 5.f, 10.f},  // still waiting: starts and ends at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "loops " << c.loops << " delay " << c.delay);
        tf.SetLocalPosition(Vec3(0.f));
        int starts = 0, updates = 0, completes = 0;
        Tween t = DOLocalMoveX(tf, 10.f, 1.f).SetLoops(c.loops, c.type).SetDelay(c.delay)
                      .OnStart([&] { ++starts; }).OnUpdate([&] { ++updates; })
                      .OnComplete([&] { ++completes; });
        Tick(3);
        // The counts are taken just before the kill to show that the jump runs OnComplete alone.
        // In the delayed case OnStart has not run, and it is not run by the jump either.
        const int updatesBefore = updates, startsBefore = starts;
        t.Kill(true);
        EXPECT_NEAR(X(), c.end, 1e-4f);
        EXPECT_EQ(completes, 1);
        EXPECT_EQ(updates, updatesBefore);
        EXPECT_EQ(starts, startsBefore);
        EXPECT_FALSE(t.IsActive());
        Tick(5);
        EXPECT_EQ(completes, 1);
    }
}

TEST_F(Tweens, CompleteWithoutAutoKillStaysForRestart) {
    int completes = 0;
    Tween t = DOLocalMoveX(tf, 10.f, 1.f).SetEase(Ease::Linear).SetAutoKill(false)
                  .OnComplete([&] { ++completes; });
    Tick(2);
    t.Complete();
    // With auto-kill off, a completed tween stays active but no longer plays, and that is what
    // makes the later Restart possible.
    EXPECT_TRUE(t.IsActive());
    EXPECT_TRUE(t.IsComplete());
    EXPECT_FALSE(t.IsPlaying());
    EXPECT_FLOAT_EQ(X(), 10.f);
    // Completing a tween that is already complete must not run OnComplete again; only after a
    // restart may it be called a second time.
    t.Complete();
    EXPECT_EQ(completes, 1);
    t.Restart();  // back to the start value read the first time
    EXPECT_NEAR(X(), 0.f, 1e-5f);
    Tick(5);
    EXPECT_NEAR(X(), 5.f, 1e-4f);
    Tick(5);
    EXPECT_EQ(completes, 2);
    EXPECT_TRUE(t.IsActive());
}

TEST_F(Tweens, KillByTarget) {
    GameObject& other = world.scene().CreateObject("Other");
    int completes = 0;
    auto count = [&] { ++completes; };
    DOLocalMoveX(tf, 10.f, 1.f).SetEase(Ease::Linear).OnComplete(count);
    DOScale(tf, 2.f, 1.f).SetEase(Ease::Linear).OnComplete(count);
    DOLocalMoveX(other.transform(), 10.f, 1.f).OnComplete(count);
    float value = 0.f;
    int tag = 0;
    // DOTo moves a plain variable and has no object as its target, so the address of `tag` serves
    // as the key to find it by. The value of `tag` plays no part.
    DOTo([&] { return value; }, [&](float v) { value = v; }, 1.f, 1.f, &tag);
    Tick(4);
    EXPECT_TRUE(DOIsTweening(&tf));
    // DOKill returns how many tweens it ended: the move and the scale here, and none when asked
    // again. Tweens on the other object and on the tag are left alone.
    EXPECT_EQ(DOKill(tf), 2);
    EXPECT_FALSE(DOIsTweening(&tf));
    EXPECT_EQ(DOKill(tf), 0);
    EXPECT_EQ(DOKill(&tag, true), 1);
    EXPECT_FLOAT_EQ(value, 1.f);
    Tick(10);
    // Frozen after 0.4 s: x at 4 of 10, and the scale at 1.4 on its way from 1 to 2.
    EXPECT_NEAR(X(), 4.f, 1e-4f);
    EXPECT_NEAR(tf.localScale().x, 1.4f, 1e-4f);
    EXPECT_FLOAT_EQ(other.transform().localPosition().x, 10.f);
    EXPECT_EQ(completes, 1);  // only the other object's tween
}

TEST_F(Tweens, KillByTargetWithCompleteAndCompleteByTarget) {
    int completes = 0;
    DOLocalMoveX(tf, 10.f, 1.f).OnComplete([&] { ++completes; });
    // An endless tween has no last value of its own, so killing it with completion puts it at the
    // far end of its forward loop, a scale of 2, and counts as a completion.
    DOScale(tf, 2.f, 1.f).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { ++completes; });
    Tick(2);
    EXPECT_EQ(DOKill(tf, true), 2);
    EXPECT_FLOAT_EQ(X(), 10.f);
    EXPECT_FLOAT_EQ(tf.localScale().y, 2.f);
    EXPECT_EQ(completes, 2);

    Tween kept = DOLocalMoveY(tf, 3.f, 1.f).SetAutoKill(false);
    DOLocalMoveZ(tf, 4.f, 1.f);
    // Both moves jump to their ends and are counted. The z move then removes itself, while `kept`
    // stays because its auto-kill is off, which leaves one active tween.
    EXPECT_EQ(DOComplete(&tf), 2);
    EXPECT_EQ(tf.localPosition(), Vec3(10.f, 3.f, 4.f));
    EXPECT_TRUE(kept.IsActive());
    EXPECT_EQ(DOActiveCount(), 1);
    EXPECT_EQ(DOKillAll(), 1);
    EXPECT_EQ(DOActiveCount(), 0);
}

TEST_F(Tweens, TimeScaleZeroFreezesScaledTweensOnly) {
    float unscaled = 0.f;
    world.time.timeScale = 0.f;
    int starts = 0;
    DOLocalMoveX(tf, 10.f, 1.f).SetEase(Ease::Linear).OnStart([&] { ++starts; });
    // SetUpdate(true) makes this tween follow real frame time and ignore timeScale.
    DOTo([&] { return unscaled; }, [&](float v) { unscaled = v; }, 10.f, 1.f).SetEase(Ease::Linear).SetUpdate(true);
    Tick(5);
    EXPECT_EQ(X(), 0.f);
    EXPECT_EQ(starts, 0);
    EXPECT_NEAR(unscaled, 5.f, 1e-4f);
    world.time.timeScale = 0.5f;
    // Four ticks at half speed are 0.2 s of scaled time, so x is 2. The unscaled tween has had
    // nine full ticks by now and stands at 9.
    Tick(4);
    EXPECT_NEAR(X(), 2.f, 1e-4f);
    EXPECT_NEAR(unscaled, 9.f, 1e-4f);
}

TEST_F(Tweens, ZeroDurationCompletesOnTheFirstUpdate) {
    int calls = 0;
    DOVirtualDelay(0.f, [&] { ++calls; });
    Tween move = DOLocalMoveX(tf, 5.f, 0.f);
    int loops = 0;
    // An endless tween of no length could loop without end inside one update. The rule is one loop
    // per update, so 1 + 2 ticks give three steps.
    Tween endless = DOLocalMoveY(tf, 2.f, 0.f).SetLoops(-1).OnStepComplete([&] { ++loops; });
    // Creating a tween changes nothing by itself; even one of zero length waits for the next
    // update.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(X(), 0.f);
    Tick(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(X(), 5.f);
    EXPECT_FALSE(move.IsActive());
    Tick(2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(loops, 3);  // one loop per update, never a hang
    EXPECT_TRUE(endless.IsActive());
}

TEST_F(Tweens, DelayedCallWaitsItsTime) {
    std::vector<double> at;
    DOVirtualDelay(0.35f, [&] { at.push_back(world.time.time); });
    Tick(10);
    ASSERT_EQ(at.size(), 1u);
    // The call comes on the first frame at or after the delay. With frames of 0.1 s, 0.35 s is
    // passed at 0.4.
    EXPECT_NEAR(at[0], 0.4, 1e-5);
}

TEST_F(Tweens, FromStartsAtTheGivenValueAtOnce) {
    tf.SetLocalPosition({2.f, 0.f, 0.f});
    // From turns the tween round: x jumps to the given 10 at once and then runs back to the 2 it
    // had. Halfway is 6.
    DOLocalMoveX(tf, 10.f, 1.f).SetEase(Ease::Linear).From();
    EXPECT_FLOAT_EQ(X(), 10.f);
    Tick(5);
    EXPECT_NEAR(X(), 6.f, 1e-4f);
    Tick(5);
    EXPECT_FLOAT_EQ(X(), 2.f);

    DOScale(tf, 3.f, 1.f).SetRelative().From();  // from current + 3 back to current
    EXPECT_FLOAT_EQ(tf.localScale().z, 4.f);
    Tick(10);
    EXPECT_FLOAT_EQ(tf.localScale().z, 1.f);
}

TEST_F(Tweens, RelativeEndIsAnOffsetFromTheStart) {
    tf.SetLocalPosition({0.f, 3.f, 0.f});
    // Relative makes -0.5 an offset, so the low point is 3 - 0.5 = 2.5 and not -0.5. The second
    // loop brings the height back to 3.
    DOLocalMoveY(tf, -0.5f, 0.2f).SetRelative().SetLoops(2, LoopType::Yoyo);  // a button press
    Tick(2);
    EXPECT_NEAR(tf.localPosition().y, 2.5f, 1e-4f);
    Tick(2);
    EXPECT_NEAR(tf.localPosition().y, 3.f, 1e-4f);
    EXPECT_EQ(DOActiveCount(), 0);
}

TEST_F(Tweens, SingleAxisMovesLeaveTheOtherAxesAlone) {
    GameObject& parent = world.scene().CreateObject("Parent");
    parent.transform().SetPosition({0.f, 10.f, 0.f});
    // With false the local position is kept, so the object takes on the parent's height of 10. The
    // parent has no x or z offset, so the local 7 and 8 set below are world values too.
    tf.SetParent(&parent.transform(), false);
    tf.SetLocalPosition({1.f, 0.f, 2.f});
    DOMoveY(tf, 4.f, 1.f);  // world height 10 -> 4
    Tick(5);
    // The tween must write only the height. If it wrote the whole position from its own start
    // values, this sideways move would be lost.
    tf.SetLocalPosition({7.f, tf.localPosition().y, 8.f});  // moved sideways while rising
    Tick(5);
    EXPECT_NEAR(tf.position().y, 4.f, 1e-4f);
    EXPECT_NEAR(tf.position().x, 7.f, 1e-4f);
    EXPECT_NEAR(tf.position().z, 8.f, 1e-4f);
}

TEST_F(Tweens, LocalRotateTakesTheShortestWayPerAxis) {
    struct Case { Vec3 start, end, mid; };
    // Each axis turns by less than half a circle: 350 to 10 goes forward 20 degrees through 0, and
    // 0 to 270 goes back 90, so its middle is 315. -180 is the same angle as 180, so from 90 the
    // turn is +90 with its middle at 135.
    const Case cases[] = {
        {{0, 350, 0}, {0, 10, 0}, {0, 0, 0}},
        {{0, 10, 0}, {0, 350, 0}, {0, 0, 0}},
        {{0, 0, 0}, {0, 270, 0}, {0, 315, 0}},
        {{0, 90, 0}, {0, -180, 0}, {0, 135, 0}},
        {{0, 0, 350}, {0, 0, 20}, {0, 0, 5}},
        {{10, 0, 0}, {-20, 0, 0}, {-5, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start.y << " -> " << c.end.y);
        tf.SetLocalEulerAngles(c.start);
        DOLocalRotate(tf, c.end, 1.f).SetEase(Ease::Linear);
        Tick(5);
        // Compared as rotations, because one rotation has several sets of angles, such as 315 and
        // -45.
        EXPECT_LT(QuatAngle(tf.localRotation(), EulerToQuat(c.mid)), 0.01f);
        Tick(5);
        EXPECT_LT(QuatAngle(tf.localRotation(), EulerToQuat(c.end)), 0.01f);
    }
}

TEST_F(Tweens, RotationShakeReturnsToWhereItStarted) {
    tf.SetLocalEulerAngles({50.f, 0.f, 0.f});
    const Quat start = tf.localRotation();
    // Each loop lasts one tick of 0.05 s, so odd ticks end at the far rotation and even ticks at
    // the start. An even number of loops is what makes the shake end where it began.
    DOLocalRotate(tf, {45.6f, -15.f, 0.f}, 0.05f).SetLoops(4, LoopType::Yoyo);
    Tick(1, 0.05f);
    EXPECT_LT(QuatAngle(tf.localRotation(), EulerToQuat({45.6f, -15.f, 0.f})), 0.01f);
    Tick(1, 0.05f);
    EXPECT_LT(QuatAngle(tf.localRotation(), start), 0.01f);
    Tick(2, 0.05f);
    EXPECT_LT(QuatAngle(tf.localRotation(), start), 0.01f);
    EXPECT_EQ(DOActiveCount(), 0);
}

TEST_F(Tweens, LookAtTurnsForwardTowardThePoint) {
    tf.SetPosition({1.f, 0.f, 1.f});
    DOLookAt(tf, {11.f, 0.f, 11.f}, 0.5f).SetEase(Ease::Linear);
    Tick(2);
    // The object begins facing kVecForward, so the angle between that and its forward direction is
    // how far it has turned. The point lies 45 degrees to the side, and 0.2 s of 0.5 s gives 18.
    const float turned = glm::degrees(std::acos(glm::dot(tf.forward(), kVecForward)));
    EXPECT_NEAR(turned, 45.f * 0.2f / 0.5f, 0.1f);
    Tick(3);
    EXPECT_NEAR(glm::dot(tf.forward(), glm::normalize(Vec3(1.f, 0.f, 1.f))), 1.f, 1e-5f);
}

TEST_F(Tweens, QuaternionRotationIsSpherical) {
    DOLocalRotateQuaternion(tf, AngleAxis(90.f, kVecUp), 1.f).SetEase(Ease::Linear);
    // Half the time gives half the angle about the same axis: 45 of 90 degrees.
    Tick(5);
    EXPECT_LT(QuatAngle(tf.localRotation(), AngleAxis(45.f, kVecUp)), 0.01f);
}

// Builds its own world so that the seed alone decides the path. Twenty ticks of 0.05 s cover the
// full second, which makes the last sample the end of the shake.
std::vector<Vec3> ShakeSamples(std::uint32_t seed) {
    World w;
    w.random.Seed(seed);
    Transform& t = w.scene().CreateObject("Shaken").transform();
    t.SetLocalPosition({5.f, 5.f, 5.f});
    DOShakePosition(t, 1.f, {1.f, 1.f, 0.f});
    std::vector<Vec3> samples;
    for (int i = 0; i < 20; ++i) {
        w.Tick(0.05f);
        samples.push_back(t.localPosition());
    }
    return samples;
}

TEST(TweenShake, DecaysBackToTheStartAndIsRepeatable) {
    const std::vector<Vec3> a = ShakeSamples(7), b = ShakeSamples(7), c = ShakeSamples(8);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    float largest = 0.f;
    for (const Vec3& p : a) {
        EXPECT_FLOAT_EQ(p.z, 5.f);  // no strength on z
        largest = std::max(largest, glm::length(p - Vec3(5.f)));
        // With a strength of 1 on x and on y, the object can be at most sqrt(2) away from its
        // start. The check on `largest` below makes sure that it moves at all.
        EXPECT_LE(glm::length(p - Vec3(5.f)), std::sqrt(2.f) + 1e-4f);
    }
    EXPECT_GT(largest, 0.3f);
    EXPECT_EQ(a.back(), Vec3(5.f));
}

TEST_F(Tweens, PunchSwingsBothWaysAndSettles) {
    DOPunchScale(tf, Vec3(0.5f), 1.f);
    float most = 1.f, least = 1.f;
    for (int i = 0; i < 20; ++i) {
        Tick(1, 0.05f);
        most = std::max(most, tf.localScale().x);
        least = std::min(least, tf.localScale().x);
    }
    // The punch of 0.5 must reach more than half its strength above the resting scale of 1 and
    // also swing below it. The 20 ticks cover the whole second, so the scale has settled again.
    EXPECT_GT(most, 1.25f);
    EXPECT_LT(least, 0.95f);
    EXPECT_FLOAT_EQ(tf.localScale().x, 1.f);
}

TEST_F(Tweens, StaleHandlesDoNotReachANewTweenInTheSameSlot) {
    Tween old = DOLocalMoveX(tf, 10.f, 1.f);
    old.Kill();
    Tick(1);  // the slot goes back to the pool
    Tween fresh = DOScale(tf, 2.f, 1.f).SetEase(Ease::Linear);
    EXPECT_NE(old.id(), fresh.id());
    EXPECT_FALSE(old.IsActive());
#if STEPBACK_CHECKS
    // Configuring a dead tween is a caller's fault the checks stop at.
    EXPECT_DEATH(old.SetEase(Ease::InQuad), "a tween is configured only while it is alive");
#else
    // Must leave `fresh` alone: in-quad would give a scale of 1.25 at half time, where the check
    // below expects the linear 1.5.
    old.SetEase(Ease::InQuad);
#endif
    // Completing through the old handle must not finish `fresh` either, even if both used the same
    // slot; the differing ids tell them apart.
    old.Kill(true);
    EXPECT_TRUE(fresh.IsActive());
    Tick(5);
    EXPECT_NEAR(tf.localScale().x, 1.5f, 1e-4f);
    EXPECT_FALSE(Tween().IsActive());
}

TEST_F(Tweens, PauseGotoAndPlay) {
    Tween t = DOLocalMoveX(tf, 10.f, 1.f).SetEase(Ease::Linear);
    Tick(2);
    t.Pause();
    Tick(3);
    EXPECT_NEAR(X(), 2.f, 1e-4f);
    EXPECT_FALSE(t.IsPlaying());
    // Goto places the object at once, even while paused, and does not resume the tween: the two
    // ticks that follow leave x at 7 until Play is called.
    t.Goto(0.7f);
    EXPECT_NEAR(X(), 7.f, 1e-4f);
    EXPECT_NEAR(t.Elapsed(), 0.7f, 1e-5f);
    Tick(2);
    EXPECT_NEAR(X(), 7.f, 1e-4f);
    t.Play();
    Tick(2);
    EXPECT_NEAR(X(), 9.f, 1e-4f);
    EXPECT_FLOAT_EQ(t.Duration(), 1.f);
}

}  // namespace
