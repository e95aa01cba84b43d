// The short interface productions: the fail and new-chapter entrances (timeline, buttons and
// what hiding a panel mid-entrance does), the pointing hand's loop and the spinning arrow.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "presentation/SoundManager.h"
#include "presentation/UiPd_Fail.h"
#include "presentation/UiPd_Mobius.h"
#include "presentation/UiPd_NewChapter.h"
#include "presentation/UiPd_SecArrow.h"

using engine::Vec2;
using engine::Vec3;

// Common ground for the interface tests: a world built by hand plus a clock that counts the frames
// run since the last reset. Tests show a panel, reset the clock, then step to times measured from
// the showing.
class ProductionsTest : public ::testing::Test {
protected:
    engine::GameObject& Make(const std::string& name, engine::GameObject* parent = nullptr) {
        return world.scene().CreateObject(name, parent ? &parent->transform() : nullptr);
    }
    engine::RectTransform* MakeRect(const std::string& name, engine::GameObject* parent, Vec2 pos = Vec2(0.f)) {
        auto* rt = Make(name, parent).AddComponent<engine::RectTransform>();
        rt->SetAnchoredPosition(pos);
        return rt;
    }
    engine::ParticleSystem* MakeParticles(const std::string& name, engine::GameObject* parent) {
        auto* ps = Make(name, parent).AddComponent<engine::ParticleSystem>();
        // Left silent on creation, so a later isPlaying() can only come from the production that
        // starts it.
        ps->playOnAwake = false;
        return ps;
    }
    // Ticks at 60 frames per second; returns the game time stepped so far in this test.
    float Step(float seconds) {
        // Rounds to whole frames and runs at least one, so even Step(0) ticks the world once.
        const int n = std::max(1, int(std::lround(seconds * 60.f)));
        for (int i = 0; i < n; ++i) world.Tick(1.f / 60.f);
        // Counts the frames really run, not the seconds asked for and not the time scale. 0.583 s
        // becomes 35 frames, or 0.5833 s.
        elapsed_ += float(n) / 60.f;
        return elapsed_;
    }
    // Takes an absolute time on the test's clock. Since the difference is measured from frames
    // really run, rounding does not pile up: from 35 frames, StepTo(0.633) adds 3 and lands on
    // frame 38. A time already reached still costs one frame.
    void StepTo(float t) { Step(t - elapsed_); }
    void ResetClock() { elapsed_ = 0.f; }
    // Reads x alone, which stands for the whole scale as long as the productions scale evenly.
    static float ScaleOf(const engine::Transform& t) { return t.localScale().x; }

    engine::World world;

private:
    float elapsed_ = 0.f;
};

// ---- fail panel ---------------------------------------------------------------------------

class FailProductionTest : public ProductionsTest {
protected:
    // Wires the panel while it is hidden, so the entrance waits for Show(). The closing frame lets
    // the sound manager run once before a panel needs it.
    void SetUp() override {
        sound = Make("SoundManager").AddComponent<SoundManager>();
        SoundManager::uniqueInstance = sound;
        panel = &Make("FailPanel");
        panel->SetActive(false);
        fail = panel->AddComponent<UiPd_Fail>();
        fail->m_rtfSkeleton = MakeRect("Skeleton", panel, Vec2(0.f, 40.f));
        fail->m_imgFail = &MakeRect("Title", panel)->transform();
        fail->m_effectSmokeRing = MakeParticles("Smoke", panel);
        fail->m_retryButton = Make("Retry", panel).AddComponent<engine::Button>();
        fail->m_skipButton = Make("Skip", panel).AddComponent<engine::Button>();
        // As in the game scene: locked until the first entrance ends.
        fail->m_retryButton->SetEnabled(false);
        fail->m_skipButton->SetEnabled(false);
        Step(1.f / 60.f);
    }
    // Time zero is the moment of activation. No frame is ticked here, so whatever a test reads
    // right after Show() was set during SetActive itself.
    void Show() {
        panel->SetActive(true);
        ResetClock();
    }
    float SkeletonY() const { return fail->m_rtfSkeleton->anchoredPosition().y; }
    // Also checks on each call that both buttons agree, which lets the retry button answer for the
    // two.
    bool ButtonsOn() const {
        EXPECT_EQ(fail->m_retryButton->enabled(), fail->m_skipButton->enabled());
        return fail->m_retryButton->enabled();
    }

    SoundManager* sound = nullptr;
    engine::GameObject* panel = nullptr;
    UiPd_Fail* fail = nullptr;
};

// Everything here is read before a single frame has passed: the skeleton has already left its
// scene height of 40 for 550, and the title is already shrunk to nothing.
TEST_F(FailProductionTest, EntranceStartsWithSoundSmokeAndTheSkeletonHigh) {
    Show();
    EXPECT_FLOAT_EQ(SkeletonY(), 550.f);
    EXPECT_FLOAT_EQ(fail->m_rtfSkeleton->anchoredPosition().x, 0.f);
    EXPECT_FLOAT_EQ(ScaleOf(*fail->m_imgFail), 0.f);
    EXPECT_TRUE(fail->m_effectSmokeRing->isPlaying());
    ASSERT_EQ(sound->m_ltEffectPlayer.size(), 1u);
    EXPECT_FLOAT_EQ(sound->m_ltEffectPlayer[0]->volume, 0.7f);
    EXPECT_FALSE(sound->m_ltEffectPlayer[0]->loop);
    EXPECT_TRUE(fail->seq.IsActive());
    EXPECT_FALSE(ButtonsOn());
}

// The skeleton falls from 550 to 410 in 0.3 s, rises to 430 by 0.4 s and is down again by 0.45 s.
// The title starts growing at 0.4 s and is full at 0.65 s. At 0.2 s the fall has covered 1 -
// (1/3)^2 = 8/9 of 140, which puts the skeleton near 425.6.
TEST_F(FailProductionTest, SkeletonDropsBouncesAndTheTitlePopsOnTheLanding) {
    Show();
    struct Case {
        float t, skeletonY, titleScale;
    };
    // Ease-out quadratic throughout: the fall covers 8/9 of its way at two thirds of its time.
    const Case cases[] = {
        {0.2f, 550.f - 140.f * (8.f / 9.f), 0.f},
        {0.3f, 410.f, 0.f},
        {0.4f, 430.f, 0.f},
        {0.45f, 410.f, 1.f - (0.8f * 0.8f)},  // the title is a fifth into its 0.25 s
        {0.65f, 410.f, 1.f},
        {1.0f, 410.f, 1.f},
    };
    for (const Case& c : cases) {
        StepTo(c.t);
        EXPECT_NEAR(SkeletonY(), c.skeletonY, 0.5f) << "at " << c.t << " s";
        EXPECT_NEAR(ScaleOf(*fail->m_imgFail), c.titleScale, 0.01f) << "at " << c.t << " s";
    }
    // Straight down: the drop never drifts sideways.
    EXPECT_NEAR(fail->m_rtfSkeleton->anchoredPosition().x, 0.f, 1e-4f);
}

// The two times bracket the unlock, which falls about 1.15 s after the showing: the title is full
// at 0.65 s and a pause follows.
TEST_F(FailProductionTest, ButtonsUnlockWhenTheEntranceEnds) {
    Show();
    StepTo(1.1f);
    EXPECT_FALSE(ButtonsOn());
    StepTo(1.2f);
    EXPECT_TRUE(ButtonsOn());
    EXPECT_FALSE(fail->seq.IsActive());
}

// Hiding resets the panel but does not stop the sequence. The buttons therefore lock at once and
// unlock again when the old entrance reaches its end, even though nobody sees the panel.
TEST_F(FailProductionTest, HidingMidEntranceLocksAtOnceAndTheRunningEntranceStillUnlocks) {
    Show();
    StepTo(1.2f);
    ASSERT_TRUE(ButtonsOn());
    panel->SetActive(false);
    EXPECT_FALSE(ButtonsOn());

    // Shown again and hidden 0.5 s after it appeared.
    Show();
    StepTo(0.5f);
    panel->SetActive(false);
    EXPECT_FALSE(ButtonsOn());
    // Hiding parks the skeleton at 500, not at the 550 where an entrance begins. These values are
    // read before the next frame because the entrance is still running, with the title's growth
    // (0.4 to 0.65 s) not yet finished.
    EXPECT_FLOAT_EQ(SkeletonY(), 500.f);
    EXPECT_FLOAT_EQ(ScaleOf(*fail->m_imgFail), 0.f);
    EXPECT_TRUE(fail->seq.IsActive());
    // 0.65 s later the entrance that kept running completes on the hidden panel.
    StepTo(1.1f);
    EXPECT_FALSE(ButtonsOn());
    StepTo(1.2f);
    EXPECT_TRUE(ButtonsOn());
    EXPECT_FALSE(panel->activeSelf());
}

// The first entrance is left to finish, as 2 s is well past its end near 1.15 s, so this covers a
// plain second showing rather than an interrupted one.
TEST_F(FailProductionTest, EveryShowingRestartsFromTheFirstStep) {
    Show();
    StepTo(2.f);
    panel->SetActive(false);
    Step(0.5f);
    Show();
    EXPECT_FLOAT_EQ(SkeletonY(), 550.f);
    EXPECT_FLOAT_EQ(ScaleOf(*fail->m_imgFail), 0.f);
    // One player per showing: the first one is kept after its sound, so the count grows to two.
    EXPECT_EQ(sound->m_ltEffectPlayer.size(), 2u);
    StepTo(0.3f);
    EXPECT_NEAR(SkeletonY(), 410.f, 0.5f);
}

// The instance is cleared after SetUp has set it. The entrance must still run through to the
// unlock, and the manager object that still exists must receive no player.
TEST_F(FailProductionTest, WorksWithoutTheSoundManager) {
    SoundManager::uniqueInstance = nullptr;
    Show();
    StepTo(1.2f);
    EXPECT_TRUE(ButtonsOn());
    EXPECT_TRUE(sound->m_ltEffectPlayer.empty());
}

// ---- new-chapter panel ----------------------------------------------------------------------

class NewChapterProductionTest : public ProductionsTest {
protected:
    // Same wiring as for the fail panel, but the panel is shown at the end, so each test body
    // begins at time zero of the entrance.
    void SetUp() override {
        panel = &Make("NewChapter");
        panel->SetActive(false);
        chapter = panel->AddComponent<UiPd_NewChapter>();
        chapter->m_imgNew = &MakeRect("Badge", panel)->transform();
        chapter->m_imgChapter = &MakeRect("ChapterImage", panel)->transform();
        chapter->m_effectItemSparkle = MakeParticles("Sparkle", panel);
        chapter->m_okButton = Make("Ok", panel).AddComponent<engine::Button>();
        chapter->m_okButton->SetEnabled(false);
        Step(1.f / 60.f);
        panel->SetActive(true);
        ResetClock();
    }
    engine::GameObject* panel = nullptr;
    UiPd_NewChapter* chapter = nullptr;
};

TEST_F(NewChapterProductionTest, BadgeThenPictureThenSparklesThenOk) {
    EXPECT_FLOAT_EQ(ScaleOf(*chapter->m_imgNew), 0.f);
    EXPECT_FLOAT_EQ(ScaleOf(*chapter->m_imgChapter), 0.f);
    // Times on whole frames; ease-out quadratic: 0.84 at 60 % of a step.
    struct Case {
        float t, badge, picture;
        bool sparkles, ok;
    };
    const Case cases[] = {
        {0.15f, 0.84f, 0.f, false, false},
        {0.25f, 1.f, 0.f, false, false},
        {0.4f, 1.f, 0.84f, false, false},
        {0.5f, 1.f, 1.f, false, false},
        {0.583f, 1.f, 1.f, false, false},
        {0.633f, 1.f, 1.f, true, false},
        {1.083f, 1.f, 1.f, true, false},
        {1.133f, 1.f, 1.f, true, true},
    };
    for (const Case& c : cases) {
        StepTo(c.t);
        EXPECT_NEAR(ScaleOf(*chapter->m_imgNew), c.badge, 0.02f) << "at " << c.t << " s";
        EXPECT_NEAR(ScaleOf(*chapter->m_imgChapter), c.picture, 0.02f) << "at " << c.t << " s";
        EXPECT_EQ(chapter->m_effectItemSparkle->isPlaying(), c.sparkles) << "at " << c.t << " s";
        EXPECT_EQ(chapter->m_okButton->enabled(), c.ok) << "at " << c.t << " s";
    }
}

// Hidden at 0.3 s, while the picture is growing. The reset shows at once, yet the sequence carries
// on and unlocks OK on the hidden panel.
TEST_F(NewChapterProductionTest, HidingLocksOkAndShrinksThePicturesButTheEntranceRunsOn) {
    StepTo(0.3f);
    panel->SetActive(false);
    EXPECT_FALSE(chapter->m_okButton->enabled());
    EXPECT_FLOAT_EQ(ScaleOf(*chapter->m_imgNew), 0.f);
    EXPECT_FLOAT_EQ(ScaleOf(*chapter->m_imgChapter), 0.f);
    // Hiding does not reset the test's clock, so 1.2 s still counts from the first showing and
    // lies past the unlock.
    StepTo(1.2f);
    EXPECT_TRUE(chapter->m_okButton->enabled());
    // Shown again: from the first step.
    panel->SetActive(true);
    ResetClock();
    EXPECT_FLOAT_EQ(ScaleOf(*chapter->m_imgNew), 0.f);
    StepTo(0.25f);
    EXPECT_NEAR(ScaleOf(*chapter->m_imgNew), 1.f, 1e-4f);
}

// ---- pointing hand --------------------------------------------------------------------------

class MobiusTest : public ProductionsTest {
protected:
    // The hand starts on its rest place, and the root stays hidden until a test shows it, so each
    // test can still change the list of points first.
    void SetUp() override {
        root = &Make("Hint");
        root->SetActive(false);
        mobius = root->AddComponent<UiPd_Mobius>();
        mobius->m_rtfHand = MakeRect("Hand", root, Vec2(-50.f, -50.f));
        mobius->m_rtfHandStartPos = MakeRect("HandStart", root, Vec2(-50.f, -50.f));
        for (int i = 0; i < 3; ++i)
            mobius->m_rtfHandPoint.push_back(MakeRect("P" + std::to_string(i), root, points[i]));
        Step(1.f / 60.f);
    }
    Vec2 Hand() const { return mobius->m_rtfHand->anchoredPosition(); }
    // Indices of the points the hand reaches, in order, over `seconds` of play.
    std::vector<int> Visits(float seconds) {
        // Samples the hand after each frame and notes a point when the hand is within 0.001 of it.
        // Frames spent resting on the same point count once, so the result is the order of visits
        // and not the time spent.
        std::vector<int> seen;
        for (int f = 0; f < int(std::lround(seconds * 60.f)); ++f) {
            Step(1.f / 60.f);
            for (int i = 0; i < 3; ++i)
                if (glm::distance(Hand(), points[i]) < 1e-3f && (seen.empty() || seen.back() != i)) seen.push_back(i);
        }
        return seen;
    }
    // The loops and the i % 3 check below rely on there being three points; a change in their
    // number must be made there too.
    const Vec2 points[3] = {Vec2(0.f, 200.f), Vec2(200.f, 0.f), Vec2(0.f, -200.f)};
    engine::GameObject* root = nullptr;
    UiPd_Mobius* mobius = nullptr;
};

// The first move goes from (-50, -50) to (0, 200), so its middle is (-25, 75). In the following
// 2.5 s an ideal hand makes 12.5 moves, hence at most 13 visits; the lower bound of 9 leaves room
// for frames lost at each step.
TEST_F(MobiusTest, HandCyclesThroughItsPointsOneEveryFifthOfASecond) {
    root->SetActive(true);
    // Linear moves: halfway to the first point after 0.1 s.
    Step(0.1f);
    EXPECT_NEAR(Hand().x, -25.f, 2.f);
    EXPECT_NEAR(Hand().y, 75.f, 2.f);
    const std::vector<int> seen = Visits(2.5f);
    ASSERT_GE(seen.size(), 9u);
    // Roughly one point per 0.2 s (a frame's slack per step at most).
    EXPECT_LE(seen.size(), 13u);
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], int(i % 3)) << i;
}

// The rest place must hold right after hiding and still hold half a second later, which shows that
// the loop has stopped. The second showing then begins at point 0 and does not resume mid-cycle.
TEST_F(MobiusTest, HidingPutsTheHandAtRestAndShowingStartsOverAtTheFirstPoint) {
    root->SetActive(true);
    Step(0.5f);
    root->SetActive(false);
    EXPECT_EQ(Hand(), Vec2(-50.f, -50.f));
    Step(0.5f);  // nothing left running carries it away
    EXPECT_EQ(Hand(), Vec2(-50.f, -50.f));
    root->SetActive(true);
    const std::vector<int> seen = Visits(0.5f);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0], 0);
}

// The list is emptied before the first showing, so the loop begins with nothing to visit.
TEST_F(MobiusTest, NoPointsLeavesTheHandAtRest) {
    mobius->m_rtfHandPoint.clear();
    root->SetActive(true);
    Step(0.5f);
    EXPECT_EQ(Hand(), Vec2(-50.f, -50.f));
}

// ---- spinning arrow -------------------------------------------------------------------------

TEST_F(ProductionsTest, ArrowSpinsAboutItsOwnZInGameTime) {
    struct Case {
        float speed, seconds;
        float timeScale;
        float expectedDegrees;
    };
    const Case cases[] = {
        {90.f, 1.f, 1.f, 90.f},
        {-90.f, 1.f, 1.f, -90.f},  // the other way
        {45.f, 2.f, 1.f, 90.f},
        {90.f, 1.f, 0.f, 0.f},     // a stopped clock stops the arrow
    };
    for (const Case& c : cases) {
        engine::GameObject& o = Make("Arrow");
        // A tilted parent must not matter: the spin is about the arrow's own axis.
        o.transform().SetLocalRotation(engine::EulerToQuat(Vec3(0.f, 0.f, 10.f)));
        auto* arrow = o.AddComponent<UiPd_SecArrow>();
        arrow->m_arrowSpeed = c.speed;
        // Set before the arrow's first frame. With a scale of 0 the frames still run, but no game
        // time passes in them.
        world.time.timeScale = c.timeScale;
        Step(1.f / 60.f);  // starts
        // Taken after the starting frame, so only the turn made during c.seconds is measured.
        const engine::Quat before = o.transform().localRotation();
        Step(c.seconds);
        // Multiplying by the inverse on the left gives the turn in the arrow's own axes, which
        // removes the initial 10 degree tilt.
        const engine::Quat turn = glm::inverse(before) * o.transform().localRotation();
        const Vec3 x = turn * Vec3(1.f, 0.f, 0.f);
        // atan2 answers within -180 to 180 degrees, so speed times seconds has to stay below half
        // a turn, as the 90 in these rows does.
        const float degrees = glm::degrees(std::atan2(x.y, x.x));
        EXPECT_NEAR(degrees, c.expectedDegrees, 0.5f) << "speed " << c.speed << " scale " << c.timeScale;
        // The turned x axis stays in its plane, so the spin has no part about x or y.
        EXPECT_NEAR(x.z, 0.f, 1e-4f);
        world.time.timeScale = 1.f;
        o.SetActive(false);
    }
}
