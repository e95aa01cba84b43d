// The camera rig: follow and framings, the intro's tutorial schedule, retry, clear and shake.
#include <algorithm>

#include <gtest/gtest.h>

#include "GameTestWorld.h"
#include "camera/CameraManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "flow/InGameManager.h"
#include "player/PlayerManager.h"
#include "presentation/TutorialManager.h"

using engine::Vec3;

namespace {

float Dist(const Vec3& a, const Vec3& b) { return glm::length(a - b); }

// Holds one game world per test and short readers for the values that the camera moves or fades.
class CamTest : public ::testing::Test {
protected:
    // Progress has to be stored after loading but before the first frame. Slot 1 stores nothing
    // and so plays as a new player.
    void Play(int slot = 1) {
        ASSERT_TRUE(w.LoadStage());
        if (slot > 1) w.StoreProgress(slot, slot);
        ASSERT_TRUE(w.RunToStart());
    }
    CameraManager& cam() { return w.cam(); }
    Vec3 CamPos() { return cam().transform().position(); }
    Vec3 PlayerPos() { return w.player().transform().position(); }
    // Opacity of the screen wipe: 0 shows the stage, 1 covers it.
    float Swipe() { return w.Obj("/Canvas/Swipe").GetComponent<engine::Image>()->color.a; }
    eGameState State() { return w.game().m_curGameState; }
    GameTestWorld w;
};

}  // namespace

TEST_F(CamTest, FollowsOnlyInStartWithTheFramingOfTheDrag) {
    Play();
    // Normal framing: one frame moves rate x frame time of the way.
    engine::Transform& pt = w.player().transform();
    // Opens a gap of 20 units, so that one frame of following is large enough to measure.
    pt.SetPosition(pt.position() + Vec3(0.f, 0.f, 20.f));
    const Vec3 from = CamPos();
    w.Tick();
    // Read after the Tick, so the target includes any move the player made in that frame.
    const Vec3 target = PlayerPos() + cam().m_offset;
    // At a speed of 3, for example, one frame covers 3 / 60 = 0.05 of the gap.
    const float f = cam().m_camZoomInMoveSpeed / 60.f;
    EXPECT_LT(Dist(CamPos(), from + (target - from) * f), 1e-3f);

    // Pulled back while dragging.
    cam().m_isZoomOut = true;
    cam().m_camZoomOutMoveSpeed = 120.f;  // a fraction above 1 is clamped: it lands on the target
    w.Tick();
    EXPECT_LT(Dist(CamPos(), PlayerPos() + cam().m_offset2), 1e-3f);

    // Any other state: no follow.
    for (eGameState s : {eGameState::Ready, eGameState::Clear, eGameState::End, eGameState::None}) {
        w.game().m_curGameState = s;
        const Vec3 held = CamPos();
        pt.SetPosition(pt.position() + Vec3(5.f, 0.f, 0.f));
        w.Tick(3);
        // Compared exactly, without a tolerance: outside Start the camera must not be written to
        // at all.
        EXPECT_EQ(CamPos(), held);
    }
}

TEST_F(CamTest, StartPositionIsTheCloseUpAndTheIntroGlideTargetIsTakenOnce) {
    Play();
    cam().m_isZoomOut = true;
    cam().CameraStartPos();
    EXPECT_FALSE(cam().m_isZoomOut);
    EXPECT_LT(Dist(CamPos(), PlayerPos() + cam().m_startOffset), 1e-4f);

    w.game().m_curGameState = eGameState::Ready;
    cam().m_camZoomInMoveSpeed = 0.f;  // keep the follow that starts with Start out of the way
    const Vec3 glideTarget = PlayerPos() + cam().m_offset;
    // At launch and after a death the wipe covers the screen when the intro starts.
    w.Obj("/Canvas/Swipe").GetComponent<engine::Image>()->color.a = 1.f;
    cam().CameraZoomOut();
    EXPECT_EQ(Swipe(), 1.f) << "the wipe thins from where it stands";
    engine::Transform& pt = w.player().transform();
    pt.SetPosition(pt.position() + Vec3(30.f, 0.f, 0.f));  // the player moving meanwhile changes nothing
    w.TickSeconds(0.3f);
    EXPECT_LT(Dist(CamPos(), PlayerPos() - Vec3(30.f, 0.f, 0.f) + cam().m_startOffset), 1e-4f) << "0.3 s delay";
    w.TickSeconds(0.25f);
    EXPECT_EQ(Swipe(), 0.f) << "wiped away in 0.5 s";
    ASSERT_TRUE(w.TickUntil([this] { return State() == eGameState::Start; }, 0.6f));
    EXPECT_LT(Dist(CamPos(), glideTarget), 1e-3f);
    EXPECT_TRUE(w.player().m_canTouch);
}

// Replays the intro for each listed slot in a world of its own, twice where there is a popup: the
// first pass must open it and stay in Ready, the second must go straight to Start.
TEST_F(CamTest, IntroOpensEachStageTutorialOncePerLaunch) {
    struct Case {
        int slot;
        int tutorial;        // -1: none
        bool hidesTitle;     // SetTouchToStart(false) right after opening
        bool startOnlyAfter;  // already seen: Start without touching the title overlay
    };
    // Slots 2, 6, 10 and 27 hide the title prompt when their popup opens, while 1, 14 and 21 leave
    // it. Slot 3 stands for stages without a popup.
    const Case cases[] = {{1, 0, false, false},  {2, 1, true, false},  {6, 2, true, false}, {10, 3, true, false},
                          {14, 4, false, true},  {21, 5, false, true}, {27, 6, true, false}, {3, -1, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("slot " + std::to_string(c.slot));
        // A new world per case, so popups already seen in one case do not count in the next.
        GameTestWorld local;
        ASSERT_TRUE(local.LoadStage());
        InGameManager& g = local.game();
        CameraManager& cm = local.cam();
        auto tutorial = [&](int i) { return &local.Obj("/Canvas/TutRoot/Tut" + std::to_string(i)); };
        // The first intro of the run (slot 1) opens its popup; then replay the intro on the slot under test.
        ASSERT_TRUE(local.TickUntil([&] { return tutorial(0)->activeSelf(); }, 2.5f));
        // Puts back what the first intro changed: popups closed, none marked as seen, state Ready.
        for (int i = 0; i < 7; ++i) tutorial(i)->SetActive(false);
        cm.m_isTutFinish.fill(false);
        g.m_curGameState = eGameState::Ready;

        // Title state before: shown once this run, so a later "false" hides it again.
        g.SetTouchToStart(true);
        engine::GameObject& prompt = local.Obj("/Canvas/TouchToStart");
        prompt.SetActive(true);

        // Set directly, not through stored progress, because the stage is already running and only
        // the intro is replayed.
        g.m_curStage = c.slot;
        cm.CameraZoomOut();
        // 66 frames, long enough for the delay and the glide to finish and the popup decision to
        // be made.
        local.TickSeconds(1.1f);
        if (c.tutorial >= 0) {
            EXPECT_TRUE(tutorial(c.tutorial)->activeSelf());
            EXPECT_TRUE(cm.m_isTutFinish[std::size_t(c.tutorial)]);
            EXPECT_EQ(g.m_curGameState, eGameState::Ready) << "the popup's close button moves on";
            EXPECT_EQ(prompt.activeSelf(), !c.hidesTitle);
        } else {
            EXPECT_EQ(g.m_curGameState, eGameState::Start);
            EXPECT_FALSE(prompt.activeSelf()) << "SetTouchToStart(true) after the first showing hides it";
        }
        // Without a popup there is no second showing to check.
        if (c.tutorial < 0) continue;

        // The same slot again in this launch: no popup.
        tutorial(c.tutorial)->SetActive(false);
        // Switched on by hand so that it shows whether the second pass touches it: slots 14 and 21
        // leave it on, the others hide it.
        prompt.SetActive(true);
        g.m_curGameState = eGameState::Ready;
        cm.CameraZoomOut();
        local.TickSeconds(1.1f);
        EXPECT_FALSE(tutorial(c.tutorial)->activeSelf());
        EXPECT_EQ(g.m_curGameState, eGameState::Start);
        EXPECT_EQ(prompt.activeSelf(), c.startOnlyAfter) << "only the default branch touches the title";
    }
}

// The reset has to happen behind a fully white screen, so the checks sit just before and just
// after that moment. The comments give the time since Retry.
TEST_F(CamTest, RetryWhitensResetsAndHandsBackOnItsTimeline) {
    Play();
    const Vec3 start = w.Obj("/Stages/Stage01/Start").transform().position();
    engine::Transform& pt = w.player().transform();
    // 25 units from the start, so that a reset which comes too early would fail the distance check
    // below.
    pt.SetPosition(start + Vec3(0.f, 0.f, 25.f));
    // In End the camera does not follow, so whatever moves it now comes from Retry.
    w.game().m_curGameState = eGameState::End;
    w.player().m_canTouch = false;
    cam().Retry();
    w.TickSeconds(0.25f);
    EXPECT_EQ(Swipe(), 0.f);
    w.TickSeconds(0.3f);
    // 33 frames, or 0.55 s: nearly white, but the player has not been moved yet.
    EXPECT_GT(Swipe(), 0.8f);
    EXPECT_GT(Dist(PlayerPos(), start), 20.f) << "not reset before the screen is white";
    w.TickSeconds(0.07f);  // 0.62 s
    EXPECT_EQ(Swipe(), 1.f);
    EXPECT_LT(Dist(PlayerPos(), start), 1e-3f) << "the reset re-placed the player";
    EXPECT_LT(Dist(CamPos(), start + cam().m_startOffset), 1e-3f) << "and snapped the camera to the close-up";
    w.TickSeconds(0.5f);  // 1.12 s
    EXPECT_EQ(Swipe(), 0.f);
    ASSERT_TRUE(w.TickUntil([this] { return State() == eGameState::Start; }, 0.6f));
    w.TickSeconds(0.35f);  // past 1.85 s: the retry's own completion sets Start once more
    EXPECT_EQ(State(), eGameState::Start);
    EXPECT_TRUE(w.player().m_canTouch);
    // The tolerance is wider here because the follow is running again and closes just a fraction
    // of the gap in each frame.
    EXPECT_LT(Dist(CamPos(), start + cam().m_offset), 0.05f);
}

TEST_F(CamTest, ZoomInFliesIntoThePortalAndAsksForTheNextStageAfterOneSecond) {
    Play();
    engine::GameObject& portal = w.world.scene().CreateObject("Portal");
    portal.transform().SetPosition(Vec3(5.f, 3.f, 40.f));
    w.game().m_curGameState = eGameState::Clear;
    const Vec3 from = CamPos();
    cam().CameraZoomIn(&portal.transform());
    w.TickSeconds(0.48f);
    EXPECT_EQ(CamPos(), from) << "0.5 s delay";
    EXPECT_EQ(Swipe(), 0.f);
    w.TickSeconds(0.3f);  // 0.78 s
    EXPECT_GT(Swipe(), 0.f);
    EXPECT_LT(Swipe(), 1.f);
    EXPECT_EQ(w.game().m_stageNum, 1);
    w.TickSeconds(0.2f);  // 0.98 s
    EXPECT_LT(Dist(CamPos(), portal.transform().position()), 0.5f) << "deep in the flight";
    float peak = Swipe();
    w.TickSeconds(0.05f);  // 1.03 s
    EXPECT_EQ(w.game().m_stageNum, 2) << "GoNextStage when the flight ends";
    // The next stage's start is in view at once, the wipe thinning over it: the change never
    // blanks the screen.
    const engine::GameObject* start = w.world.scene().FindWithTag("PlayerStartPos");
    ASSERT_NE(start, nullptr);
    EXPECT_LT(Dist(CamPos(), start->transform().position() + cam().m_startOffset), 1e-3f);
    for (int i = 0; i < 30; ++i) {
        peak = std::max(peak, Swipe());
        w.Tick();
    }
    EXPECT_LT(peak, 1.f);
    EXPECT_GT(peak, 0.5f) << "the flight still whitens the view";
    EXPECT_EQ(Swipe(), 0.f);
}

// After 3 frames the camera is close to the full swing of m_rotateVec. After 13 frames, about
// 0.217 s, it must be back at the rotation it had before, so that repeated shakes do not add up.
TEST_F(CamTest, ShakeSwingsAndComesBackInAFifthOfASecond) {
    Play();
    const engine::Quat before = cam().transform().localRotation();
    cam().CameraShake();
    w.TickSeconds(0.05f);
    EXPECT_LT(engine::QuatAngle(cam().transform().localRotation(), engine::EulerToQuat(cam().m_rotateVec)), 0.5f);
    w.TickSeconds(0.17f);
    EXPECT_LT(engine::QuatAngle(cam().transform().localRotation(), before), 0.01f);
}

TEST_F(CamTest, AResetInTheMiddleOfAShakeLeavesTheCameraLevel) {
    Play();
    const engine::Quat level = cam().transform().localRotation();
    cam().CameraShake();
    w.TickSeconds(0.05f);
    ASSERT_GT(engine::QuatAngle(cam().transform().localRotation(), level), 0.5f) << "swung";
    w.game().ResetGame();
    EXPECT_LT(engine::QuatAngle(cam().transform().localRotation(), level), 0.01f);
    w.TickSeconds(0.5f);
    EXPECT_LT(engine::QuatAngle(cam().transform().localRotation(), level), 0.01f) << "and stays so";
}
