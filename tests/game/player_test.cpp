// The player: the whole stage loop on the test stage, walking and facing, the obstacle ray, the
// rewind and its edge cases, trails and haptics, death (fall and monster) and the stage clear.
#include <gtest/gtest.h>

#include <cmath>

#include "GameTestWorld.h"
#include "camera/CameraManager.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/StateDump.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "flow/InGameManager.h"
#include "player/AlterEgoMaterial.h"
#include "player/Joystick.h"
#include "player/PlayerManager.h"
#include "player/TimeSpriteProduction.h"
#include "presentation/UiTut.h"
#include "sdk/Haptics.h"

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {

float Dist(const Vec3& a, const Vec3& b) { return glm::length(a - b); }

// The yaw of a rotation in 0..360.
float Yaw(const engine::Transform& t) { return t.eulerAngles().y; }

// Fixture for the player tests. Each test gets its own GameTestWorld and drives it only through
// simulated touches and ticks, then reads the player's public fields through the short accessors
// below. The accessors look their object up again at every call, so a value a test needs later,
// such as a position before a rewind, has to be copied first.
class PlayTest : public ::testing::Test {
protected:
    // Loads the test stage on `slot` (shown as `shown`) and plays until the state is Start.
    void Play(int slot, int shown = 0) {
        // ASSERT macros return from the function they stand in, so this helper must return void,
        // and a failure here ends Play() but not the test that called it.
        ASSERT_TRUE(w.LoadStage());
        // Progress goes in after the load and before the run, so the run to Start already plays
        // the chosen slot. Play(1) stores nothing and takes the default progress, Play(3) stores
        // slot 3 shown as 3, and Play(2, 1) stores slot 2 shown as 1.
        if (slot > 1 || shown > 0) w.StoreProgress(slot, shown > 0 ? shown : slot);
        ASSERT_TRUE(w.RunToStart());
    }
    PlayerManager& p() { return w.player(); }
    Vec3 Pos() { return p().transform().position(); }
    GameObject& Ego() { return w.Obj("/AlterEgo"); }
    GameObject& Clock() { return w.Obj("/TimeClock"); }
    // Looks are told apart by the identity of the shared material, so the tests compare this
    // pointer with the material fields of PlayerManager.
    engine::Material* Body() { return p().m_skinMesh->sharedMaterial(); }
    bool Kinematic() { return p().m_rigid->isKinematic; }
    bool ColliderOn() { return p().m_boxCollider->enabled(); }
    bool Retry() { return w.Obj("/Canvas/Retry").GetComponent<engine::Button>()->interactable; }
    // Ticks until the rewind becomes available. Arming comes one second into a walk, so callers
    // that start from a fresh walk pass 1.2 s to leave some slack.
    bool ArmWithin(float seconds) { return w.TickUntil([this] { return p().m_alterEgoCanMove; }, seconds); }
    bool RewindEndsWithin(float seconds) { return w.TickUntil([this] { return !p().m_isRewinding; }, seconds); }
    GameTestWorld w;
};

}  // namespace

// Pop-in, camera intro, walk, arming after 1 s, the alter ego following, the rewind back to it.
TEST_F(PlayTest, OneStageLoopFromPopInToRewind) {
    // Play() is not used here because it would run past the Ready state, the pop-in and the camera
    // intro, which are the first things this test looks at.
    ASSERT_TRUE(w.LoadStage());
    w.cam().m_isTutFinish.fill(true);
    w.Tick();
    EXPECT_EQ(w.game().m_curGameState, eGameState::Ready);

    // The stage comes up after 0.5 s and the player is placed at its start, scaled to nothing.
    w.TickSeconds(0.5f);
    ASSERT_TRUE(w.Obj("/Stages/Stage01").activeSelf());
    const Vec3 start = w.Obj("/Stages/Stage01/Start").transform().position();
    EXPECT_LT(Dist(Pos(), start), 1e-3f);
    EXPECT_EQ(p().transform().localScale(), Vec3(0.f));
    // The intro is checked at both ends: the camera begins at the start point plus m_startOffset
    // and, once the state is Start, has glided to the start point plus m_offset.
    EXPECT_LT(Dist(w.cam().transform().position(), start + w.cam().m_startOffset), 1e-3f) << "camera close-up";
    EXPECT_FALSE(p().m_canTouch);

    // Pop-in: full size after 0.2 s, kinematic meanwhile, the appear sound and effect.
    w.Tick();
    EXPECT_TRUE(Kinematic());
    EXPECT_TRUE(p().m_playerAppearEffect[0]->isPlaying());
    w.TickSeconds(0.22f);
    EXPECT_TRUE(w.Obj("/Sound/Fx09").GetComponent<engine::AudioSource>()->isPlaying()) << "the appear sound";
    EXPECT_NEAR(p().transform().localScale().x, 1.f, 1e-4f);
    EXPECT_NE(p().m_trailRendererObj[0]->GetComponent<engine::TrailRenderer>(), nullptr) << "trails once popped in";

    // The intro glide ends about 1.05 s after the pop-in and hands over.
    ASSERT_TRUE(w.TickUntil([this] { return w.game().m_curGameState == eGameState::Start; }, 1.2f));
    EXPECT_TRUE(p().m_canTouch);
    EXPECT_LT(Dist(w.cam().transform().position(), start + w.cam().m_offset), 1e-2f);
    EXPECT_TRUE(w.Obj("/Canvas/TouchToStart").activeSelf()) << "the title shows on the first stage entry";
    EXPECT_EQ(w.Obj("/Canvas/Swipe").GetComponent<engine::Image>()->color.a, 0.f);

    // Walk: the first touch removes the title; the stick up walks straight ahead (yaw -10).
    w.BeginWalk();
    EXPECT_FALSE(w.Obj("/Canvas/TouchToStart").activeSelf());
    EXPECT_TRUE(p().m_isMouseDown);
    EXPECT_TRUE(p().m_isTouch);
    EXPECT_FALSE(Kinematic());
    EXPECT_TRUE(ColliderOn());
    EXPECT_TRUE(w.cam().m_isZoomOut);
    EXPECT_FALSE(Retry()) << "no retry while walking";
    EXPECT_NEAR(Yaw(p().transform()), 350.f, 1e-3f);
    EXPECT_EQ(p().m_skinMesh->material()->GetColor("_FlatRimColor"), engine::Color(0.82f, 0.7f, 0.27f, 1.f));
    EXPECT_EQ(p().m_skinMesh->material()->GetFloat("_OutlineWidth"), 3.f);
    // Taken right after the walk begins, because this is the spot where the alter ego must appear
    // on arming.
    const Vec3 walkStart = Pos();

    w.TickSeconds(0.5f);
    EXPECT_FALSE(p().m_alterEgoCanMove);
    EXPECT_FALSE(Ego().activeSelf());
    EXPECT_GT(p().m_movePosList.size(), 5u);
    // At 33.5 units a second, half a second covers 16.75 units at most; the bound of 14 leaves
    // room for the frames in which the walk gets going.
    EXPECT_GT(Dist(Pos(), walkStart), 14.f) << "33.5 units a second";

    // Armed one second into the walk: alter ego at the walk's start, armed look, clock shown.
    ASSERT_TRUE(ArmWithin(0.6f));
    EXPECT_TRUE(Ego().activeSelf());
    EXPECT_LT(Dist(Ego().transform().position(), walkStart), 1e-3f);
    w.Tick();  // the alter ego's model takes its own look on its first frame
    EXPECT_EQ(Ego().GetComponent<engine::SkinnedMeshRenderer>()->sharedMaterial(),
              Ego().GetComponent<AlterEgoMaterial>()->m_mtrlB_false);
    EXPECT_EQ(Body(), p().m_canTimbackMtrl);
    EXPECT_EQ(p().m_trailRendererObj[0]->GetComponent<engine::TrailRenderer>()->sharedMaterial(),
              p().m_trailRendererChangeMtrl);
    EXPECT_TRUE(Clock().activeSelf());

    // The alter ego walks the recorded path behind the player.
    w.TickSeconds(0.4f);
    const Vec3 ego = Ego().transform().position();
    EXPECT_GT(Dist(ego, walkStart), 1.f);
    // The gap between the two is what the rewind will undo, so it has to be clearly open before
    // the release; otherwise the run back would prove little.
    EXPECT_GT(Dist(Pos(), ego), 10.f);
    // The rewind empties the path, so its length is read now; the time limit for the playback is
    // worked out from it below.
    const std::size_t pathBefore = p().m_movePosList.size();

    // Release while armed: the rewind runs the player back to where the alter ego stands.
    w.Release();
    w.Tick();
    EXPECT_TRUE(p().m_isRewinding);
    EXPECT_FALSE(p().m_canTouch);
    EXPECT_TRUE(Retry());
    // About four frames at 60 a second: the rewind flag is up after one tick, while the collider,
    // the body and the material are checked a little into the playback.
    w.TickSeconds(0.07f);
    EXPECT_FALSE(ColliderOn()) << "the player passes through everything while it runs back";
    EXPECT_TRUE(Kinematic());
    EXPECT_EQ(Body(), p().m_alterEgoMtrl);
    // The limit allows one frame for each recorded point plus ten spare ones. A path of 20 points,
    // for example, gets 30 frames, or half a second.
    ASSERT_TRUE(RewindEndsWithin(float(pathBefore + 10) / 60.f));
    // The alter ego is already switched off here, but an inactive object keeps its transform, so
    // its last position can still be read and compared.
    const Vec3 egoEnd = Ego().transform().position();
    EXPECT_LT(Dist(Pos(), egoEnd), 1e-3f);
    EXPECT_FALSE(Ego().activeSelf());
    EXPECT_TRUE(p().m_movePosList.empty());
    EXPECT_TRUE(p().m_canTouch);
    EXPECT_TRUE(ColliderOn());
    EXPECT_FALSE(Kinematic());
    EXPECT_EQ(Body(), p().m_defaultMtrl);
    EXPECT_FALSE(w.cam().m_isZoomOut);
    EXPECT_FALSE(p().m_alterEgoCanMove);

    // The state dump shows the loop's state under the declared names.
    const engine::Json dump = engine::StateDump::Dump(w.world);
    // The dump has its own forms for some fields: the path appears only as a count under
    // m_movePosListCount, and the game state as its name rather than a number.
    const engine::Json* pm = engine::StateDump::FindComponent(*engine::StateDump::FindObject(dump, "/Player"),
                                                              "PlayerManager");
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ((*pm)["m_movePosListCount"], 0);
    EXPECT_EQ((*pm)["m_canTouch"], true);
    const engine::Json* gm = engine::StateDump::FindComponent(
        *engine::StateDump::FindObject(dump, "/GameManager"), "InGameManager");
    EXPECT_EQ((*gm)["m_curGameState"], "Start");
    EXPECT_EQ((*gm)["m_stageNum"], 1);
}

TEST_F(PlayTest, StickDirectionSetsTheFacingAtOnce) {
    Play(1);
    struct Case {
        Vec2 drag;
        float yaw;
    };
    // The yaw is the stick's angle clockwise from up, less ten degrees. Right is 90 - 10 = 80,
    // down is 180 - 10 = 170, left is 270 - 10 = 260, and up gives -10, which reads as 350.
    for (const Case& c : {Case{Vec2(0.f, 100.f), 350.f}, Case{Vec2(100.f, 0.f), 80.f}, Case{Vec2(0.f, -100.f), 170.f},
                          Case{Vec2(-100.f, 0.f), 260.f}}) {
        SCOPED_TRACE(c.yaw);
        w.Press(Vec2(270.f, 400.f));
        w.Tick();
        w.Move(Vec2(270.f, 400.f) + c.drag);
        // One tick after the move is all the facing gets, so a turn that was smoothed over several
        // frames would fail here.
        w.Tick();
        EXPECT_NEAR(Yaw(p().transform()), c.yaw, 1e-3f);
        // Each walk lasts only a few frames, far short of the second needed to arm, so the release
        // ends it without a rewind and the next case starts from an ordinary standing player.
        w.Release();
        w.TickSeconds(0.1f);
    }
}

TEST_F(PlayTest, PressThatNeverLeavesTheDeadZoneFacesMinusTenAndEndsAsAWalkEnd) {
    Play(1);
    const Vec3 before = Pos();
    w.Press(Vec2(270.f, 300.f));
    w.TickSeconds(0.3f);
    EXPECT_FALSE(p().m_isMouseDown);
    EXPECT_NEAR(Yaw(p().transform()), 350.f, 1e-3f);
    EXPECT_LT(Dist(Pos(), before), 0.05f);
    // The release takes the walk-end branch: it enables retry and empties the path.
    w.Obj("/Canvas/Retry").GetComponent<engine::Button>()->interactable = false;
    p().m_movePosList.push_back(Vec3(1.f));
    w.Release();
    w.Tick();
    EXPECT_TRUE(Retry());
    EXPECT_TRUE(p().m_movePosList.empty());
    EXPECT_FALSE(p().m_isRewinding);
}

TEST_F(PlayTest, ReleaseBeforeArmingEndsTheWalkWithoutRewind) {
    Play(1);
    w.BeginWalk();
    w.TickSeconds(0.6f);
    // The path must hold something before the release, or finding it empty afterwards would not
    // show that the walk's end cleared it.
    ASSERT_FALSE(p().m_movePosList.empty());
    w.Release();
    w.Tick();
    EXPECT_FALSE(p().m_isRewinding);
    EXPECT_FALSE(p().m_isMouseDown);
    EXPECT_TRUE(p().m_movePosList.empty());
    EXPECT_TRUE(p().m_isWalking) << "a walk that ends without a rewind leaves recording on";
    EXPECT_FALSE(w.cam().m_isZoomOut);
    const Vec3 stopped = Pos();
    // 0.6 s of walking plus 0.8 s of waiting goes past the one second mark, so an arming timer
    // that survived the release would have brought out the alter ego by now.
    w.TickSeconds(0.8f);
    EXPECT_LT(Dist(Pos(), stopped), 0.05f) << "the walk routine is stopped";
    EXPECT_FALSE(Ego().activeSelf()) << "arming was stopped with the walk";
    EXPECT_EQ(Body(), p().m_defaultMtrl);
}

TEST_F(PlayTest, ReleaseRightAfterArmingRunsBackToTheWalksStart) {
    Play(1);
    w.BeginWalk();
    const Vec3 walkStart = Pos();
    ASSERT_TRUE(ArmWithin(1.2f));
    // Released on the frame arming is seen, when the alter ego has had next to no time to follow:
    // the shortest rewind a player can get.
    w.Release();
    w.Tick();
    ASSERT_TRUE(p().m_isRewinding);
    ASSERT_TRUE(RewindEndsWithin(1.f));
    // A second of path undone: back at the walk's start, give or take the first recorded step.
    EXPECT_LT(Dist(Pos(), walkStart), 0.07f * PlayerManager::kWalkSpeed);
    // The tolerance here is much tighter than the one above. The run back ends exactly on the
    // alter ego, and it is the alter ego that may stand a step away from the walk's start.
    EXPECT_LT(Dist(Pos(), Ego().transform().position()), 1e-3f);
}

TEST_F(PlayTest, ObstacleAheadStopsTheWalkAndTurningAwayRestoresTheSpeed) {
    Play(2);
    w.BeginWalk();
    // The 4 units to the wall take about 0.12 s at 33.5 units a second, so after 0.3 s the
    // obstacle ray has long stopped the player.
    w.TickSeconds(0.3f);
    EXPECT_TRUE(p().m_isBorder);
    EXPECT_EQ(p().m_moveSpeed, 0.f);
    const Vec3 held = Pos();
    const std::size_t n = p().m_movePosList.size();
    w.TickSeconds(0.3f);
    EXPECT_LT(Dist(Pos(), held), 0.05f) << "the wall is 4 units ahead: no step forward";
    // Recording goes on while the player is held. This has to be an ASSERT because the next line
    // reads the element at index n, which exists only if points were added.
    ASSERT_GT(p().m_movePosList.size(), n + 2);
    EXPECT_LT(Dist(p().m_movePosList.back(), p().m_movePosList[n]), 0.05f) << "recording in place adds equal points";

    w.Move(Vec2(270.f, 200.f));  // stick down: face away from the wall
    w.TickSeconds(0.1f);
    EXPECT_FALSE(p().m_isBorder);
    EXPECT_EQ(p().m_moveSpeed, PlayerManager::kWalkSpeed);
    // A tenth of a second at full speed is about 3.3 units, nearly all of it toward negative z at
    // a yaw of 170, so one unit is a comfortable bound.
    EXPECT_LT(Pos().z, held.z - 1.f);
}

TEST_F(PlayTest, FallingOutOfTheWorldKillsAndTheRetryPlaysTheStageAgain) {
    Play(3);
    const Vec3 start = w.Obj("/Stages/Stage03/Start").transform().position();
    w.BeginWalk();
    ASSERT_TRUE(w.TickUntil([this] { return w.game().m_curGameState == eGameState::End; }, 12.f));
    EXPECT_LT(p().transform().localPosition().y, PlayerManager::kFallHeight);
    // Together with the line above this pins the death to a narrow band under kFallHeight: a fall
    // check that ran late would let the player drop further than 5 units.
    EXPECT_GT(p().transform().localPosition().y, PlayerManager::kFallHeight - 5.f) << "it died on the first step below";
    EXPECT_TRUE(p().m_isDeath);
    EXPECT_FALSE(Ego().activeSelf());
    EXPECT_TRUE(p().m_movePosList.empty());
    EXPECT_TRUE(p().m_dieEffect->isPlaying());
    EXPECT_EQ(p().m_trailRendererObj[0]->GetComponent<engine::TrailRenderer>(), nullptr) << "trails removed";

    // No follow while dead; 1 s later the retry whitens the screen and resets the stage.
    const Vec3 camAtDeath = w.cam().transform().position();
    w.Release();
    // Stops just short of the one second delay, so the camera must still be where it was at the
    // death and the reset must not have begun.
    w.TickSeconds(0.9f);
    EXPECT_EQ(w.cam().transform().position(), camAtDeath);
    EXPECT_EQ(w.game().m_curGameState, eGameState::End);
    ASSERT_TRUE(w.TickUntil([this] { return w.Obj("/Canvas/Swipe").GetComponent<engine::Image>()->color.a >= 1.f; },
                            1.f));
    // The reset follows the fully white screen, so a couple of frames pass before the player is
    // expected back at the start.
    w.Tick(2);
    EXPECT_LT(Dist(Pos(), start), 1e-3f) << "placed at the start again";
    EXPECT_FALSE(p().m_isDeath);
    ASSERT_TRUE(w.TickUntil([this] { return w.game().m_curGameState == eGameState::Start; }, 2.f));
    EXPECT_TRUE(p().m_canTouch);
    EXPECT_EQ(w.game().m_stageNum, 3) << "a retry does not advance";
}

TEST_F(PlayTest, WalkingIntoAMonsterKillsOnce) {
    Play(4);
    w.BeginWalk();
    ASSERT_TRUE(w.TickUntil([this] { return w.game().m_curGameState == eGameState::End; }, 1.f));
    EXPECT_TRUE(p().m_isDeath);
    EXPECT_LT(Pos().z, 9.f);

    // A second contact while dying is ignored.
    w.game().m_curGameState = eGameState::Start;
    engine::Collision again;
    again.gameObject = &w.Obj("/Stages/Stage04/Monster");
    p().OnCollisionEnter(again);
    EXPECT_EQ(w.game().m_curGameState, eGameState::Start);

    // Other layers never kill.
    p().m_isDeath = false;
    engine::Collision floor;
    floor.gameObject = &w.Obj("/Stages/Stage04/Floor");
    p().OnCollisionEnter(floor);
    EXPECT_EQ(w.game().m_curGameState, eGameState::Start);
}

TEST_F(PlayTest, DeathMidWalkStopsEverythingAtOnce) {
    Play(1);
    w.BeginWalk();
    ASSERT_TRUE(ArmWithin(1.2f));
    // Walking on after arming means the alter ego, the path and the armed flag are all live when
    // the death comes, so each check below sees a real change.
    w.TickSeconds(0.2f);
    p().PlayerDeath();
    EXPECT_EQ(w.game().m_curGameState, eGameState::End);
    EXPECT_FALSE(Ego().activeSelf());
    EXPECT_TRUE(p().m_movePosList.empty());
    EXPECT_FALSE(p().m_alterEgoCanMove);
    const Vec3 at = Pos();
    w.TickSeconds(0.5f);
    // Only z is compared, as the walk runs almost entirely along it.
    EXPECT_LT(std::abs(Pos().z - at.z), 0.05f) << "the walk routine stopped";
    EXPECT_TRUE(p().m_movePosList.empty()) << "recording stopped";
}

TEST_F(PlayTest, ASecondDeathRestartsTheDeathSequence) {
    Play(1);
    p().PlayerDeath();
    w.TickSeconds(0.6f);
    p().PlayerDeath();
    engine::Image* swipe = w.Obj("/Canvas/Swipe").GetComponent<engine::Image>();
    w.TickSeconds(0.9f);  // 1.5 s after the first: its shrink and wipe would be under way
    EXPECT_LT(swipe->color.a, 0.1f);
    EXPECT_NEAR(p().transform().localScale().x, 1.f, 1e-3f);
    w.TickSeconds(0.7f);
    EXPECT_GT(swipe->color.a, 0.5f) << "the second death's retry";
}

TEST_F(PlayTest, RewindEndOnTheFirstStageCompletesTheRewindTutorialOnly) {
    for (int shown : {1, 2}) {
        SCOPED_TRACE("displayed stage " + std::to_string(shown));
        // Every pass builds its own world, so tutorial counts and stored progress from one
        // displayed stage can't reach the next.
        GameTestWorld local;
        ASSERT_TRUE(local.LoadStage());
        // The slot is 1 both times and only the displayed number changes, which shows that the
        // lesson goes by the stage number the player sees.
        local.StoreProgress(1, shown);
        ASSERT_TRUE(local.RunToStart());
        PlayerManager& pm = local.player();
        ASSERT_NE(pm.m_uiTut, nullptr);
        pm.m_uiTut->m_isTimebackTutOn = true;
        local.BeginWalk();
        ASSERT_TRUE(local.TickUntil([&] { return pm.m_alterEgoCanMove; }, 1.2f));
        local.Release();
        local.Tick();
        ASSERT_TRUE(pm.m_isRewinding);
        ASSERT_TRUE(local.TickUntil([&] { return !pm.m_isRewinding; }, 1.f));
        EXPECT_EQ(pm.m_uiTut->m_timebackClearCount, shown == 1 ? 1 : 0);
    }
}

// Held against a wall the walk records one spot, so its rewind carries the character nowhere:
// the first stage's rewind lesson (and its second barrier) waits for a rewind that moves it back.
TEST_F(PlayTest, ARewindInPlaceLeavesTheRewindTutorialOpen) {
    Play(2, 1);  // the walled slot, shown as the first stage
    PlayerManager& pm = p();
    ASSERT_NE(pm.m_uiTut, nullptr);
    pm.m_uiTut->m_isTimebackTutOn = true;
    // The lambda hands its result back through this variable, because the ASSERT macros inside it
    // need a function that returns void.
    float moved = 0.f;
    auto rewind = [&](Vec2 stickTo) {
        w.Press(Vec2(270.f, 300.f));
        w.Tick();
        w.Move(stickTo);
        w.Tick();
        ASSERT_TRUE(ArmWithin(1.2f));
        // Measured from the point of release, so the result is how far the rewind carried the
        // player, not how far the walk went.
        const Vec3 from = Pos();
        w.Release();
        w.Tick();
        ASSERT_TRUE(pm.m_isRewinding);
        ASSERT_TRUE(RewindEndsWithin(1.f));
        moved = Dist(Pos(), from);
    };
    // A fatal failure inside the lambda only leaves the lambda; this wrapper makes it end the test
    // too, before a stale distance is compared.
    ASSERT_NO_FATAL_FAILURE(rewind(Vec2(270.f, 400.f)));  // up, into the wall 4 units ahead
    EXPECT_LT(moved, PlayerManager::kTutorialRewindDistance);
    EXPECT_EQ(pm.m_uiTut->m_timebackClearCount, 0) << "a rewind in place teaches nothing";
    w.TickSeconds(0.2f);
    ASSERT_NO_FATAL_FAILURE(rewind(Vec2(270.f, 200.f)));  // down, away from the wall
    // The walk away from the wall is free for about a second, up to 33.5 units, while the held one
    // recorded hardly any movement; the threshold lies between the two.
    EXPECT_GT(moved, PlayerManager::kTutorialRewindDistance);
    EXPECT_EQ(pm.m_uiTut->m_timebackClearCount, 1) << "a rewind that carried it back completes the lesson";
}

TEST_F(PlayTest, HapticsAtArmingAndRewindEndOnlyWithVibrationOn) {
    for (bool vibrate : {true, false}) {
        SCOPED_TRACE(vibrate ? "vibration on" : "vibration off");
        GameTestWorld local;
        ASSERT_TRUE(local.LoadStage());
        ASSERT_TRUE(local.RunToStart());
        local.game().m_isVibrateOn = vibrate;
        // The haptics record is static and outlives each world. Clearing it after the run to Start
        // leaves only the pulses of this walk: two by the time it is armed, and a third when the
        // rewind ends.
        sdk::Haptics::ClearRecord();
        local.BeginWalk();
        ASSERT_TRUE(local.TickUntil([&] { return local.player().m_alterEgoCanMove; }, 1.2f));
        EXPECT_EQ(sdk::Haptics::selectionCount(), vibrate ? 2u : 0u) << "walk start and arming";
        local.Release();
        local.Tick();
        ASSERT_TRUE(local.player().m_isRewinding);
        ASSERT_TRUE(local.TickUntil([&] { return !local.player().m_isRewinding; }, 1.f));
        EXPECT_EQ(sdk::Haptics::selectionCount(), vibrate ? 3u : 0u) << "and the rewind end";
    }
}

TEST_F(PlayTest, AReleaseDuringThePlaybackIsIgnored) {
    Play(1);
    w.game().m_isVibrateOn = true;
    w.BeginWalk();
    ASSERT_TRUE(ArmWithin(1.2f));
    w.TickSeconds(0.3f);
    // Cleared after arming, so the pulses of the walk's start and of arming don't count and a
    // single rewind end gives exactly 1.
    sdk::Haptics::ClearRecord();
    w.Release();
    w.TickSeconds(0.1f);
    // Makes sure the playback is still running when the second touch is made; after its end the
    // same touch would start an ordinary walk.
    ASSERT_TRUE(p().m_isRewinding);
    w.Press(Vec2(270.f, 300.f));
    w.Tick();
    w.Move(Vec2(270.f, 400.f));
    w.Tick();
    w.Release();
    ASSERT_TRUE(RewindEndsWithin(1.f));
    // Time for a second rewind, had the ignored release queued one, to finish and add its own
    // pulse.
    w.TickSeconds(0.5f);
    EXPECT_EQ(sdk::Haptics::selectionCount(), 1u) << "one rewind end only";
    EXPECT_TRUE(p().m_movePosList.empty());
    EXPECT_LT(Dist(Pos(), Ego().transform().position()), 1e-3f);
}

TEST_F(PlayTest, AStageResetDuringThePlaybackCancelsTheRewind) {
    Play(1);
    const Vec3 start = w.Obj("/Stages/Stage01/Start").transform().position();
    w.BeginWalk();
    ASSERT_TRUE(ArmWithin(1.2f));
    w.TickSeconds(0.3f);
    w.Release();
    w.TickSeconds(0.15f);
    ASSERT_TRUE(p().m_isRewinding);
    w.game().ResetGame();  // the retry button is live again during the playback
    // Checked without a tick in between: the reset itself has to drop the rewind, not some later
    // frame.
    EXPECT_FALSE(p().m_isRewinding);
    EXPECT_FALSE(p().m_alterEgoCanMove);
    EXPECT_TRUE(p().m_movePosList.empty());
    // The position is tested on every one of the 90 frames, 1.5 s in all, because a playback that
    // lived on might pull the player away and put it back unnoticed by a single check at the end.
    for (int i = 0; i < 90; ++i) {
        w.Tick();
        ASSERT_LT(Dist(Pos(), start), 1e-3f) << "frame " << i << ": nothing moves the player off the start";
    }
    ASSERT_TRUE(w.TickUntil([this] { return w.game().m_curGameState == eGameState::Start; }, 2.f));
    // The next walk is an ordinary one.
    w.BeginWalk();
    // Too short to arm. If the cancelled rewind had left its armed state behind, this release
    // would start a rewind.
    w.TickSeconds(0.3f);
    w.Release();
    w.Tick();
    EXPECT_FALSE(p().m_isRewinding);
}

TEST_F(PlayTest, SkipButtonSlidesInOnceAfterSevenSecondsOfStartPerAttempt) {
    Play(1);
    auto* skip = w.Obj("/Canvas/Skip").GetComponent<engine::RectTransform>();
    // Play() returns as the state becomes Start, so the seven seconds run from about here; 6.9 s
    // and then 7.1 s bracket them.
    w.TickSeconds(6.9f);
    EXPECT_FALSE(p().m_setSkipButton);
    w.TickSeconds(0.2f);
    EXPECT_TRUE(p().m_setSkipButton);
    w.TickSeconds(0.6f);
    EXPECT_NEAR(skip->anchoredPosition().x, -160.f, 1e-2f);
    EXPECT_NEAR(skip->anchoredPosition().y, -471.f, 1e-2f);

    // A death leaves Start: the timer restarts and the next attempt shows the button again.
    p().PlayerDeath();
    // One frame outside Start is enough to reset both the flag and the timer.
    w.Tick();
    EXPECT_FALSE(p().m_setSkipButton);
    EXPECT_EQ(p().m_timeCheck, 0.f);
    // The limit covers the whole retry: the one second delay after the death, the wipe, the pop-in
    // and the camera intro.
    ASSERT_TRUE(w.TickUntil([this] { return w.game().m_curGameState == eGameState::Start; }, 4.f));
    w.TickSeconds(6.9f);
    EXPECT_FALSE(p().m_setSkipButton);
    w.TickSeconds(0.2f);
    EXPECT_TRUE(p().m_setSkipButton);
}

TEST_F(PlayTest, InACannonPressesAreIgnoredButTheSkipTimerRuns) {
    Play(1);
    p().m_isOnCanon = true;
    const Vec3 before = Pos();
    w.BeginWalk();
    w.TickSeconds(0.5f);
    EXPECT_FALSE(p().m_isMouseDown);
    EXPECT_FALSE(p().m_isTouch) << "not even the first touch";
    EXPECT_LT(Dist(Pos(), before), 0.05f);
    // The timer has to have run for nearly all of the 0.5 s, which shows that only the touch
    // handling is skipped.
    EXPECT_GT(p().m_timeCheck, 0.45f);
}

TEST_F(PlayTest, APressBeforeStartGetsTheFirstTouchAtTheWalkStart) {
    ASSERT_TRUE(w.LoadStage());
    w.cam().m_isTutFinish.fill(true);
    // Late enough for the stage to be up, which takes 0.5 s, and early enough for the intro to be
    // still running, so the press falls in Ready.
    w.TickSeconds(0.8f);
    ASSERT_EQ(w.game().m_curGameState, eGameState::Ready);
    w.Press(Vec2(270.f, 480.f));  // on the stick's resting centre: no input yet
    w.Tick();
    ASSERT_TRUE(w.TickUntil([this] { return w.game().m_curGameState == eGameState::Start; }, 2.f));
    EXPECT_FALSE(p().m_isTouch) << "the press itself was not seen in Ready";
    // The finger never lifts between the press and this move, so no new press arrives in Start and
    // the first-touch work has to be done by the start of the walk.
    w.Move(Vec2(270.f, 600.f));
    w.Tick(2);
    EXPECT_TRUE(p().m_isMouseDown);
    EXPECT_TRUE(p().m_isTouch);
    EXPECT_FALSE(Kinematic());
}

TEST_F(PlayTest, PopInReachesFullSizeInAFifthAndIdlesAfterHalfASecond) {
    Play(1);
    // Called directly to replay the pop-in on a player already in play. The scale is zero at once,
    // before any tick; the later checks fall at roughly 0.1, 0.22 and 0.52 s.
    p().PlayerReady();
    EXPECT_EQ(p().transform().localScale(), Vec3(0.f));
    EXPECT_FALSE(p().m_isDeath);
    w.Tick();
    EXPECT_TRUE(Kinematic());
    EXPECT_TRUE(p().m_animCtrl->IsInState("Appear"));
    w.TickSeconds(0.1f);
    EXPECT_GT(p().transform().localScale().x, 0.2f);
    w.TickSeconds(0.12f);
    EXPECT_NEAR(p().transform().localScale().x, 1.f, 1e-4f);
    w.TickSeconds(0.3f);
    EXPECT_TRUE(p().m_animCtrl->IsInState("Idle"));
}

TEST_F(PlayTest, TrailsAreAddedOnceAndRemovedOnlyWhereTheyExist) {
    Play(1);
    GameObject& a = *p().m_trailRendererObj[0];
    auto count = [](GameObject& o) {
        std::vector<engine::TrailRenderer*> v;
        o.GetComponents(v);
        return v.size();
    };
    // The pop-in has already added the trails, so both calls meet existing ones and the count must
    // stay at one.
    p().SetTrailRenderer(true);
    p().SetTrailRenderer(true);
    EXPECT_EQ(count(a), 1u);
    engine::TrailRenderer* tr = a.GetComponent<engine::TrailRenderer>();
    EXPECT_EQ(tr->sharedMaterial(), p().m_trailRendererMtrl);
    EXPECT_EQ(tr->startWidth, 0.5f);
    EXPECT_EQ(tr->endWidth, 0.025f);
    EXPECT_NEAR(tr->time, 0.9f, 1e-6f);

    p().SetTrailRenderer(false);
    // Removal takes effect at the end of the frame, so the count is only right after a tick.
    w.Tick();
    EXPECT_EQ(count(a), 0u);
    p().SetTrailRenderer(false);  // none left: nothing to do
    p().ClearTrailRenderer();
    w.Tick();
    EXPECT_EQ(count(a), 0u);

    // Off and on within one frame: the removed one goes at the frame's end, a new one stays.
    p().SetTrailRenderer(true);
    // This tick lets the new trail settle as an existing one, so the off and on that follow really
    // share a single frame.
    w.Tick();
    p().SetTrailRenderer(false);
    p().SetTrailRenderer(true);
    w.Tick();
    EXPECT_EQ(count(a), 1u);
}

TEST_F(PlayTest, WalkingIntoTheGoalClearsTheStageAndTheNextSlotBegins) {
    Play(5);
    engine::Transform& portal = w.Obj("/Stages/Stage05/Goal/Portal").transform();
    w.BeginWalk();
    ASSERT_TRUE(w.TickUntil([this] { return w.game().m_curGameState == eGameState::Clear; }, 1.f));
    EXPECT_EQ(w.joystick().handle->anchoredPosition(), Vec2(0.f)) << "the stick is reset at the clear";
    EXPECT_FALSE(ColliderOn());
    EXPECT_TRUE(Kinematic());
    EXPECT_TRUE(p().m_movePosList.empty());
    // The carry into the portal takes half a second; the extra 0.02 s is about one frame of slack.
    w.TickSeconds(0.52f);
    EXPECT_LT(Dist(Pos(), portal.position()), 1e-3f);
    EXPECT_NEAR(p().transform().localScale().x, 0.f, 1e-4f);
    EXPECT_TRUE(p().m_goalEffect->isPlaying());
    EXPECT_LT(Dist(p().m_goalEffect->transform().position(), portal.position()), 1e-3f);
    ASSERT_TRUE(w.TickUntil([this] { return w.game().m_stageNum == 6; }, 0.6f));
    EXPECT_EQ(w.game().m_realStageNum, 6);
    // The advance is also written to the stored progress, not just held in the manager's fields.
    EXPECT_EQ(w.prefs.GetInt("CurStage"), 6);
    EXPECT_FALSE(w.Obj("/Stages/Stage05").activeSelf());
    ASSERT_TRUE(w.TickUntil([this] { return w.game().m_curGameState == eGameState::Start; }, 3.f));
    EXPECT_LT(Dist(Pos(), w.Obj("/Stages/Stage06/Start").transform().position()), 1e-2f);
}

TEST_F(PlayTest, ClearCarriesThePlayerIntoThePortalWithABounceShrink) {
    Play(1);
    w.BeginWalk();
    w.TickSeconds(0.3f);
    // A portal made by the test stands in for a stage goal, which lets Clear() be called directly.
    // It is set higher as well as ahead, so the carry has to move the player on both axes.
    engine::GameObject& portal = w.world.scene().CreateObject("Portal");
    portal.transform().SetPosition(Pos() + Vec3(0.f, 3.f, 12.f));
    // The state is set by hand because calling Clear() directly goes round the goal contact that
    // would lead to it in play.
    w.game().m_curGameState = eGameState::Clear;
    p().Clear(&portal.transform());
    // The touch was never released, so the axes read zero only because the clear resets the stick.
    EXPECT_EQ(w.joystick().Horizontal(), 0.f);
    EXPECT_EQ(w.joystick().Vertical(), 0.f);
    EXPECT_FALSE(Ego().activeSelf());
    EXPECT_TRUE(p().m_movePosList.empty());
    EXPECT_FALSE(w.cam().m_isZoomOut);
    w.TickSeconds(0.25f);
    const float halfway = p().transform().localScale().x;
    // Only a range is checked halfway, since a bounce curve isn't at half size at half time; the
    // exact end value is checked at 0.52 s.
    EXPECT_GT(halfway, 0.f);
    EXPECT_LT(halfway, 1.f);
    w.TickSeconds(0.27f);
    EXPECT_LT(Dist(Pos(), portal.transform().position()), 1e-3f);
    EXPECT_NEAR(p().transform().localScale().x, 0.f, 1e-4f);
}
