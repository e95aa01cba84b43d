// Switches, levers and the goal: what each does when the player walks into it.
#include <gtest/gtest.h>

#include "LevelStage.h"
#include "camera/CameraManager.h"
#include "common/eGameState.h"
#include "engine/core/Layers.h"
#include "flow/InGameManager.h"
#include "flow/ResetPos.h"
#include "player/PlayerManager.h"
#include "player/TimeSpriteProduction.h"
#include "presentation/SoundManager.h"
#include "sdk/Haptics.h"
#include "services/RemoteSetter.h"

using engine::Color;
using engine::Vec3;
using Type = ObstacleManager::eObstacleType;

namespace {

// Compares the four components one by one within 1e-4, so float rounding does not fail a test and
// a failure names the component that is off. Alpha counts as well: the lever's expected glow has
// 3.5 there, a switch's has 0.
void ExpectColor(const Color& actual, const Color& expected) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-4f) << "component " << i;
}

}  // namespace

// Each case builds its pieces with the LevelStage helpers, fills in only the fields it needs, then
// walks the player on with Touch and off with Leave. Touch itself lets 0.05 s pass, so whatever
// the press started has already run that long when the first check is made.
class SwitchTest : public LevelStage {};

struct GlowCase {
    eSwitchColor color;
    Color expected;  // the glow after the press
};

// Blue and Red each bring a glow of their own. Yellow and None expect the starting glow back, so a
// press with those colours must still count as a click but leave the emission alone.
TEST_F(SwitchTest, NormalOpenSwitchGlowsByItsColourAndKeepsOthersUntouched) {
    const Color before(0.1f, 0.2f, 0.3f, 0.f);
    const GlowCase cases[] = {
        {eSwitchColor::Blue, Color(0.14f, 0.646f, 1.498f, 0.f)},
        {eSwitchColor::Red, Color(2.1f, 0.4875f, 0.4875f, 0.f)},
        {eSwitchColor::Yellow, before},
        {eSwitchColor::None, before},
    };
    // A second renderer shares the switch material: recolouring must not reach it.
    engine::MeshRenderer& neighbour = AddRenderer(Make("Neighbour"), {&glowMtrl_});
    // Raised before each use, so the four switches stand at x 20, 40, 60 and 80, and each touch is
    // meant for one of them.
    float x = 0.f;
    for (const GlowCase& c : cases) {
        SCOPED_TRACE(int(c.color));
        ObstacleManager& sw = AddObstacle("Switch", Type::SwitchOpen, Vec3(x += 20.f, 0.f, 0.f));
        sw.m_switchColorType = c.color;
        sw.m_switchRdr = &AddRenderer(sw.gameObject(), {&glowMtrl_});
        Touch(sw);
        EXPECT_TRUE(sw.m_isSwitchClick);
        ExpectColor(sw.m_switchRdr->material()->GetColor("_EmissionColor"), c.expected);
        Leave();
    }
    // The press has to recolour the switch renderer's own copy of the material. Writing to the
    // shared one would show up here, in the neighbour's glow and in glowMtrl_ itself.
    ExpectColor(neighbour.material()->GetColor("_EmissionColor"), before);
    ExpectColor(glowMtrl_.GetColor("_EmissionColor"), before);
}

TEST_F(SwitchTest, NormalOpenSwitchPlaysSlotZeroShakesTicksAndLightsTheGems) {
    ObstacleManager& sw = AddObstacle("Switch", Type::SwitchOpen);
    engine::MeshRenderer& gemA = AddRenderer(Make("GemA"), {&glowMtrl_});
    engine::MeshRenderer& gemB = AddRenderer(Make("GemB"), {&glowMtrl_});
    sw.m_doorGemRdr = {&gemA, &gemB};
    // One material for two renderers: both gems must end up with entry 0, so the material list
    // need not be as long as the renderer list.
    sw.m_doorGemMtrl = {&gemMtrl_};
    Step(0.02f);

    Touch(sw);
    EXPECT_TRUE(SlotPlaying(0));
    EXPECT_FALSE(SlotPlaying(1));
    EXPECT_TRUE(ShakeRunning());
    EXPECT_EQ(sdk::Haptics::selectionCount(), 1u);
    // Compares addresses, not colours: the gem must hold the door material itself as its shared
    // material, not a copy that looks the same.
    EXPECT_EQ(gemA.sharedMaterial(), &gemMtrl_);
    EXPECT_EQ(gemB.sharedMaterial(), &gemMtrl_);
    // Both routines were started by the press.
    EXPECT_TRUE(sw.m_ObsCoroutine);
    EXPECT_TRUE(sw.m_ObsCoroutine2);
}

TEST_F(SwitchTest, PressSinksHalfAUnitAndBackWithTheColliderOffMeanwhile) {
    ObstacleManager& sw = AddObstacle("Switch", Type::SwitchOpen, Vec3(0.f, 2.f, 0.f));
    Touch(sw);
    auto* box = sw.gameObject().GetComponent<engine::BoxCollider>();
    EXPECT_FALSE(box->enabled());
    // The touch itself took 0.05 s of the 0.2 s way down.
    Step(0.15f);
    // The bottom is only a turning point, so it gets a looser tolerance than the resting height
    // checked after the way up.
    EXPECT_NEAR(sw.transform().localPosition().y, 1.5f, 0.02f);
    Step(0.2f);
    EXPECT_NEAR(sw.transform().localPosition().y, 2.f, 1e-4f);
    EXPECT_TRUE(box->enabled());
}

// Two things could stop a second press: the collider being off, or the switch remembering that it
// was used. This case waits until the first no longer applies, so that the second is what gets
// tested, and then shows that ResetPosition clears it.
TEST_F(SwitchTest, UsedSwitchStaysUsedUntilTheLevelResetReArmsIt) {
    ObstacleManager& sw = AddObstacle("Switch", Type::SwitchOpen);
    sw.m_switchColorType = eSwitchColor::Red;
    sw.m_switchRdr = &AddRenderer(sw.gameObject(), {&glowMtrl_});
    auto* reset = sw.gameObject().AddComponent<ResetPos>();
    reset->m_type = ResetPos::eType::Switch;
    reset->m_switchColor = eSwitchColor::Red;

    Touch(sw);
    ASSERT_EQ(sdk::Haptics::selectionCount(), 1u);
    // Kept to compare handles later: a second run of the routine would replace it, even if nothing
    // else about the switch looked different.
    const engine::Coroutine firstRun = sw.m_ObsCoroutine;
    Step(0.5f);  // the press tween is over and the collider is back on
    Leave();
    Touch(sw);
    EXPECT_EQ(sdk::Haptics::selectionCount(), 1u) << "a used switch must not fire again";
    EXPECT_EQ(sw.m_ObsCoroutine, firstRun);

    reset->ResetPosition();
    EXPECT_FALSE(sw.m_isSwitchClick);
    // The player is still on the switch from the refused touch. Stepping off first makes the next
    // touch a new entry, which is what fires a switch.
    Leave();
    Touch(sw);
    EXPECT_EQ(sdk::Haptics::selectionCount(), 2u);
    EXPECT_TRUE(sw.m_isSwitchClick);
}

// With m_isNormal off the press differs only in its show: slot 1 instead of slot 0, no shake, a
// grey base colour, no new glow and no gem change. The haptic tick, the door list and the falling
// stands work as for a normal switch.
TEST_F(SwitchTest, AbnormalSwitchGreysShowsItsEffectAboveAndStillDrivesItsLists) {
    ObstacleManager& sw = AddObstacle("FakeSwitch", Type::SwitchOpen, Vec3(4.f, 1.f, -2.f));
    sw.m_isNormal = false;
    sw.m_switchColorType = eSwitchColor::Blue;
    sw.m_switchRdr = &AddRenderer(sw.gameObject(), {&glowMtrl_});
    engine::ParticleSystem& smoke = AddEffect("Smoke");
    sw.m_abnoramlEffect = &smoke;
    engine::MeshRenderer& gem = AddRenderer(Make("Gem"), {&glowMtrl_});
    sw.m_doorGemRdr = {&gem};
    sw.m_doorGemMtrl = {&gemMtrl_};
    engine::GameObject& door = Make("Door", Vec3(0.f, 0.f, 30.f));
    sw.m_openDoorObj = {&door};
    engine::GameObject& bridge = Make("Bridge", Vec3(0.f, 0.f, -30.f));
    bridge.SetLayer(engine::LayerFromName("Obstacle"));
    auto* bridgeBody = bridge.AddComponent<engine::Rigidbody>();
    bridgeBody->isKinematic = true;
    sw.m_disappearStandObj = {bridgeBody};
    Step(0.02f);

    Touch(sw);
    EXPECT_TRUE(SlotPlaying(1));
    EXPECT_FALSE(SlotPlaying(0));
    EXPECT_FALSE(ShakeRunning());
    EXPECT_EQ(sdk::Haptics::selectionCount(), 1u);
    EXPECT_TRUE(smoke.isPlaying());
    const Vec3 at = smoke.transform().position();
    EXPECT_NEAR(at.x, 4.f, 1e-4f);
    // The effect belongs 3 units above the switch: it stands at y 1, so 1 + 3 = 4. The tolerance
    // is too tight for a height taken from the switch once it has begun to sink.
    EXPECT_NEAR(at.y, 4.f, 1e-4f);
    EXPECT_NEAR(at.z, -2.f, 1e-4f);
    ExpectColor(sw.m_switchRdr->material()->GetColor("_Color"), Color(0.5f, 0.5f, 0.5f, 1.f));
    // Blue is set, yet the emission stays at its starting value: on an abnormal switch the grey
    // replaces the colour's glow.
    ExpectColor(sw.m_switchRdr->material()->GetColor("_EmissionColor"), Color(0.1f, 0.2f, 0.3f, 0.f));
    EXPECT_EQ(gem.sharedMaterial(), &glowMtrl_);

    Step(0.6f);
    EXPECT_NEAR(door.transform().localPosition().y, -1.2f, 1e-4f);
    EXPECT_EQ(bridge.layer(), engine::LayerFromName("Bridge"));
}

// m_switchColorType has no say for a close switch. Blue, Yellow and None must all give the same
// red, which is also stronger than the open switch's: 6 in the red component against 2.1.
TEST_F(SwitchTest, CloseSwitchAlwaysGlowsRedWhateverItsColour) {
    float x = 0.f;
    for (eSwitchColor color : {eSwitchColor::Blue, eSwitchColor::Yellow, eSwitchColor::None}) {
        SCOPED_TRACE(int(color));
        ObstacleManager& sw = AddObstacle("CloseSwitch", Type::SwitchClose, Vec3(x += 20.f, 0.f, 0.f));
        sw.m_switchColorType = color;
        sw.m_switchRdr = &AddRenderer(sw.gameObject(), {&glowMtrl_});
        engine::MeshRenderer& gem = AddRenderer(Make("Gem"), {&glowMtrl_});
        sw.m_doorGemRdr = {&gem};
        sw.m_doorGemMtrl = {&gemMtrl_};
        // The haptic counter runs on through the loop, so each round measures its own single tick
        // from this starting value.
        const auto ticks = sdk::Haptics::selectionCount();
        Touch(sw);
        ExpectColor(sw.m_switchRdr->material()->GetColor("_EmissionColor"), Color(6.f, 0.4f, 0.4f, 0.f));
        EXPECT_EQ(gem.sharedMaterial(), &gemMtrl_);
        EXPECT_TRUE(SlotPlaying(0));
        EXPECT_TRUE(ShakeRunning());
        EXPECT_EQ(sdk::Haptics::selectionCount(), ticks + 1);
        EXPECT_TRUE(sw.m_ObsCoroutine);
        EXPECT_TRUE(sw.m_ObsCoroutine2);
        EXPECT_FALSE(sw.gameObject().GetComponent<engine::BoxCollider>()->enabled());
        Leave();
    }
}

TEST_F(SwitchTest, WithVibrationOffNoHapticIsSent) {
    game->m_isVibrateOn = false;
    ObstacleManager& open = AddObstacle("Open", Type::SwitchOpen, Vec3(0.f, 0.f, 0.f));
    ObstacleManager& close = AddObstacle("Close", Type::SwitchClose, Vec3(20.f, 0.f, 0.f));
    ObstacleManager& lever = AddObstacle("Lever", Type::Lever, Vec3(40.f, 0.f, 0.f));
    // The lever needs two materials because its glow goes to the second slot, index 1.
    lever.m_switchRdr = &AddRenderer(lever.gameObject(), {&glowMtrl_, &leverMtrl_});
    for (ObstacleManager* o : {&open, &close, &lever}) {
        Touch(*o);
        // Proves that the touch arrived. Without this check, a press that did not happen would
        // also leave the haptic count at 0.
        EXPECT_TRUE(o->m_isSwitchClick);
        Leave();
    }
    EXPECT_EQ(sdk::Haptics::selectionCount(), 0u);
}

TEST_F(SwitchTest, WithEffectsOffTheSwitchIsSilentButStillWorks) {
    sound->LoadEffectSound(false);
    ObstacleManager& sw = AddObstacle("Switch", Type::SwitchOpen);
    engine::GameObject& door = Make("Door", Vec3(0.f, 0.f, 30.f));
    sw.m_openDoorObj = {&door};
    Touch(sw);
    for (int slot = 0; slot < kSlotCount; ++slot) EXPECT_FALSE(SlotPlaying(slot)) << "slot " << slot;
    Step(0.6f);
    EXPECT_NEAR(door.transform().localPosition().y, -1.2f, 1e-4f);
}

// Two filters are tested: the layer of whoever walks in, and the type of the piece walked into.
// The counters are not cleared in between, so the zero checks at the end cover both halves.
TEST_F(SwitchTest, OnlyThePlayerLayerAndReactingTypesRespond) {
    ObstacleManager& sw = AddObstacle("Switch", Type::SwitchOpen);
    player->SetLayer(engine::LayerFromName("Monster"));
    Touch(sw);
    EXPECT_FALSE(sw.m_isSwitchClick);
    EXPECT_EQ(sdk::Haptics::selectionCount(), 0u);

    player->SetLayer(engine::LayerFromName("Player"));
    Leave();
    float x = 0.f;
    // These types are things that get driven, or nothing at all. The first stands at x 20, away
    // from the switch left at the origin, which would react now that the player is back on its own
    // layer.
    for (Type t : {Type::AppearStand, Type::DisappearStand, Type::OpenDoor, Type::CloseDoor, Type::Prison, Type::None}) {
        ObstacleManager& piece = AddObstacle("Piece", t, Vec3(x += 20.f, 0.f, 0.f));
        Touch(piece);
        EXPECT_FALSE(piece.m_isSwitchClick) << int(t);
        EXPECT_FALSE(piece.m_ObsCoroutine) << int(t);
        Leave();
    }
    EXPECT_EQ(sdk::Haptics::selectionCount(), 0u);
    for (int slot = 0; slot < kSlotCount; ++slot) EXPECT_FALSE(SlotPlaying(slot)) << "slot " << slot;
}

class LeverTest : public LevelStage {};

// The target pose is fixed in local space and not added to the start: from (3, 0, 5) the lever
// goes to (0, 0.25, 0.3). Its effect must still appear at the starting x and z.
TEST_F(LeverTest, LeverWithNothingToDriveOnlyMovesGlowsAndShowsItsEffect) {
    ObstacleManager& lever = AddObstacle("Lever", Type::Lever, Vec3(3.f, 0.f, 5.f));
    lever.m_switchRdr = &AddRenderer(lever.gameObject(), {&glowMtrl_, &leverMtrl_});
    engine::ParticleSystem& spark = AddEffect("Spark");
    lever.m_leverEffect = &spark;
    Step(0.02f);

    Touch(lever);
    EXPECT_TRUE(lever.m_isSwitchClick);
    EXPECT_TRUE(SlotPlaying(12));
    EXPECT_TRUE(ShakeRunning());
    EXPECT_EQ(sdk::Haptics::selectionCount(), 1u);
    EXPECT_TRUE(spark.isPlaying());
    const Vec3 at = spark.transform().position();
    EXPECT_NEAR(at.x, 3.f, 1e-4f);
    EXPECT_NEAR(at.z, 5.f, 1e-4f);
    ExpectColor(lever.m_switchRdr->material(1)->GetColor("_EmissionColor"), Color(2.625f, 1.225f, 0.3955f, 3.5f));
    // Slot 0's glow is left alone.
    ExpectColor(lever.m_switchRdr->material(0)->GetColor("_EmissionColor"), Color(0.1f, 0.2f, 0.3f, 0.f));
    // Unlike a switch, the lever keeps its collider on during the move. The second touch below
    // therefore reaches it, and only the lever's own used state can refuse it.
    EXPECT_TRUE(lever.gameObject().GetComponent<engine::BoxCollider>()->enabled());
    EXPECT_FALSE(lever.m_ObsCoroutine2) << "a lever never starts the disappear routine";

    Step(0.1f);
    const Vec3 pos = lever.transform().localPosition();
    EXPECT_NEAR(pos.x, 0.f, 1e-4f);
    EXPECT_NEAR(pos.y, 0.25f, 1e-4f);
    EXPECT_NEAR(pos.z, 0.3f, 1e-4f);
    const engine::Quat expected = engine::EulerToQuat(Vec3(-21.34f, 56.f, -27.72f));
    // A quaternion and its negative describe the same rotation, so the dot product may come out as
    // 1 or -1. Taking the absolute value accepts both.
    EXPECT_NEAR(std::abs(glm::dot(lever.transform().localRotation(), expected)), 1.f, 1e-4f);

    // Pulled once per try: walking on it again changes nothing.
    Leave();
    Touch(lever);
    EXPECT_EQ(sdk::Haptics::selectionCount(), 1u);
}

class GoalTest : public LevelStage {
protected:
    // The base SetUp runs first because it provides the player used on the next line. The final
    // Step gives the goal its first frames after the portal exists as its child.
    void SetUp() override {
        LevelStage::SetUp();
        playerMgr = player->AddComponent<PlayerManager>();
        clock = Make("TimeSprite").AddComponent<TimeSpriteProduction>();
        goal = &AddObstacle("Goal", Type::Goal, Vec3(10.f, 0.f, 10.f));
        portal = &Make("Portal", Vec3(0.f, 3.f, 0.f), &goal->gameObject());
        Step(0.05f);
    }
    PlayerManager* playerMgr = nullptr;
    TimeSpriteProduction* clock = nullptr;
    ObstacleManager* goal = nullptr;
    engine::GameObject* portal = nullptr;
};

TEST_F(GoalTest, GoalClearsHidesTheClockAndCarriesThePlayerToTheFirstChild) {
    // The test does not assign m_portalTf, so the goal must have found its child by itself during
    // SetUp.
    EXPECT_EQ(goal->m_portalTf, &portal->transform());
    game->m_curGameState = eGameState::Start;
    Touch(*goal);
    EXPECT_EQ(game->m_curGameState, eGameState::Clear);
    EXPECT_TRUE(SlotPlaying(5));
    EXPECT_FALSE(clock->gameObject().activeSelf());
    Step(0.6f);
    // The player must land on the portal's world position, not its local one: goal (10, 0, 10)
    // plus child offset (0, 3, 0) gives (10, 3, 10).
    const Vec3 at = player->transform().position();
    EXPECT_NEAR(at.x, 10.f, 1e-3f);
    EXPECT_NEAR(at.y, 3.f, 1e-3f);
    EXPECT_NEAR(at.z, 10.f, 1e-3f);
}

// The flag takes away one step only: the stage still ends in Clear, but the clock object stays
// active.
TEST_F(GoalTest, TestStageVariantLeavesTheClockAlone) {
    RemoteSetter::testStage = true;
    Touch(*goal);
    EXPECT_EQ(game->m_curGameState, eGameState::Clear);
    EXPECT_TRUE(clock->gameObject().activeSelf());
}

// The goal keeps no used state as switches and levers do. Putting the game state back to Start
// makes the second Clear visible as a new change.
TEST_F(GoalTest, EveryEntryRunsTheClearAgain) {
    Touch(*goal);
    ASSERT_EQ(game->m_curGameState, eGameState::Clear);
    Step(0.6f);
    game->m_curGameState = eGameState::Start;
    // After the 0.6 s step the sound is well under way. A restart puts its play time back near
    // zero, so a smaller value after the second touch proves a new start and not the first run
    // continuing.
    const float firstPlay = SlotTime(5);
    // The clear turned the player's collider off; a fresh contact needs it back.
    player->GetComponent<engine::BoxCollider>()->SetEnabled(true);
    Leave();
    Touch(*goal);
    EXPECT_EQ(game->m_curGameState, eGameState::Clear);
    EXPECT_LT(SlotTime(5), firstPlay) << "the goal sound starts again";
}
