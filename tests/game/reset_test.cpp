// Level object reset by type, the stage map's appear routine and the stands.
#include <gtest/gtest.h>

#include "GameTestWorld.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Assets.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tween.h"
#include "flow/InGameManager.h"
#include "flow/MapManager.h"
#include "flow/ResetPos.h"
#include "flow/StandProduction.h"
#include "level/GolemManager.h"
#include "level/ObstacleManager.h"

using engine::Color;
using engine::GameObject;
using engine::Vec3;

namespace {

// Each axis is checked on its own with a non-fatal expectation, so one failure reports every axis
// that is off. The default tolerance of 0.001 absorbs float rounding, yet it is far below the
// whole-unit moves the tests make.
void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Angles compared as rotations (Euler triples have several spellings).
void ExpectSameRotation(const engine::Quat& a, const engine::Quat& b) { EXPECT_LT(engine::QuatAngle(a, b), 0.05f); }

// Holds a fresh world for one test, so poses, materials and running tweens made through it belong
// to that test.
struct ResetWorld {
    GameTestWorld w;
    engine::Scene& s() { return w.world.scene(); }

    // An object with a ResetPos of `type`, recorded where it stands now.
    ResetPos& Make(const std::string& name, ResetPos::eType type, Vec3 pos = Vec3(0.f), Vec3 euler = Vec3(0.f),
                   engine::Transform* parent = nullptr) {
        GameObject& o = s().CreateObject(name, parent);
        // The pose goes onto the transform before the ResetPos is added. A component that records
        // on waking therefore finds the intended start pose instead of the default one.
        o.transform().SetLocalPosition(pos);
        o.transform().SetLocalEulerAngles(euler);
        auto* r = o.AddComponent<ResetPos>();
        // The type is set after the component is added, so on an active object it must not matter
        // at waking. The tests rely on it being read when ResetPosition runs.
        r->m_type = type;
        return *r;
    }
};

}  // namespace

// An Obstacle reset restores the local position and the authored active flag at once, and ends a
// tween still moving the object. It leaves the rotation alone. The door covers the tween and the
// rotation, and the second object covers a flag that was authored as off.
TEST(LevelReset, ObstacleIsBackAtOnceAndItsInterruptedTweenNeverCompletes) {
    ResetWorld rw;
    ResetPos& door = rw.Make("Door", ResetPos::eType::Obstacle, Vec3(1.f, 2.f, 3.f), Vec3(0.f, 30.f, 0.f));
    ResetPos& hidden = rw.Make("Hidden", ResetPos::eType::Obstacle, Vec3(4.f, 0.f, 0.f));
    // The object itself is still active here; only the authored flag says off. The reset must
    // therefore switch it off, which shows that the flag decides and not the current state.
    hidden.m_isActive = false;
    rw.w.Tick();

    bool completed = false;
    engine::DOMove(door.transform(), Vec3(0.f, -10.f, 0.f), 1.f).OnComplete([&] { completed = true; });
    // The recorded angle is 30 degrees about y. Turning the door to 90 lets the later check tell a
    // kept rotation from a restored one.
    door.transform().SetLocalEulerAngles(Vec3(0.f, 90.f, 0.f));
    // At 0.3 s of a one second move the door is on its way, with 0.7 s left to run when the reset
    // arrives.
    rw.w.TickSeconds(0.3f);
    door.gameObject().SetActive(false);

    door.ResetPosition();
    hidden.ResetPosition();
    ExpectNear(door.transform().localPosition(), Vec3(1.f, 2.f, 3.f));
    EXPECT_TRUE(door.gameObject().activeSelf());
    ExpectSameRotation(door.transform().localRotation(), engine::EulerToQuat(Vec3(0.f, 90.f, 0.f)));
    EXPECT_FALSE(hidden.gameObject().activeSelf()) << "authored inactive";
    // A full second is longer than the 0.7 s the move had left. A tween that survived the reset
    // would finish in this time, set the flag and carry the door down to y -10.
    rw.w.TickSeconds(1.f);
    EXPECT_FALSE(completed);
    ExpectNear(door.transform().localPosition(), Vec3(1.f, 2.f, 3.f));
}

// Both types restore the same recorded local angle of 45 degrees but apply it in different spaces.
// Under a parent turned by 90 degrees the monster ends at 45 in world space, while the lever ends
// at 45 in local space, which is 90 + 45 = 135 in world space.
TEST(LevelReset, MonstersGetWorldAnglesAndLeversLocalAnglesFromTheRecordedLocalOnes) {
    ResetWorld rw;
    GameObject& turned = rw.s().CreateObject("Turned");
    // The parent must be turned. Under an unrotated parent local and world angles agree, and the
    // two types could not be told apart.
    turned.transform().SetEulerAngles(Vec3(0.f, 90.f, 0.f));
    ResetPos& monster = rw.Make("Monster", ResetPos::eType::Monster, Vec3(0.f, 0.f, 5.f), Vec3(0.f, 45.f, 0.f),
                                &turned.transform());
    ResetPos& lever = rw.Make("Lever", ResetPos::eType::Lever, Vec3(0.f, 0.f, 5.f), Vec3(0.f, 45.f, 0.f),
                              &turned.transform());
    auto* obs = lever.gameObject().AddComponent<ObstacleManager>();
    auto* leverRdr = lever.gameObject().AddComponent<engine::MeshRenderer>();
    engine::Assets& assets = engine::Assets::Of(rw.w.world);
    // The lever needs at least two materials, because the reset writes the glow of the one at
    // index 1.
    leverRdr->SetSharedMaterials({assets.AddMaterial("LeverBase", engine::Material()),
                                  assets.AddMaterial("LeverGlow", engine::Material())});
    rw.w.Tick();

    for (ResetPos* r : {&monster, &lever}) {
        // Both position and angles are moved away from the recorded ones, so each check below
        // needs the reset to have written its value.
        r->transform().SetLocalPosition(Vec3(9.f));
        r->transform().SetLocalEulerAngles(Vec3(10.f, 10.f, 10.f));
    }
    obs->m_isSwitchClick = true;
    // The colour only has to differ from the red that the reset is expected to write.
    leverRdr->material(1)->SetColor("_EmissionColor", Color(3.f));

    monster.ResetPosition();
    lever.ResetPosition();
    ExpectNear(monster.transform().localPosition(), Vec3(0.f, 0.f, 5.f));
    ExpectSameRotation(monster.transform().rotation(), engine::EulerToQuat(Vec3(0.f, 45.f, 0.f)));
    ExpectSameRotation(lever.transform().localRotation(), engine::EulerToQuat(Vec3(0.f, 45.f, 0.f)));
    ExpectSameRotation(lever.transform().rotation(), engine::EulerToQuat(Vec3(0.f, 135.f, 0.f)));
    EXPECT_FALSE(obs->m_isSwitchClick);
    // The glow goes back to pure red with an alpha of 0, whatever it was before.
    EXPECT_EQ(leverRdr->material(1)->GetColor("_EmissionColor"), Color(1.f, 0.f, 0.f, 0.f));
}

// A Switch reset paints the base white, picks the glow from m_switchColor and clears the clicked
// flag. With the colour None the glow is not written, so the value set just before the reset has
// to survive.
TEST(LevelReset, SwitchGetsWhiteBaseAndItsColoursGlowAndIsReArmed) {
    struct Case {
        eSwitchColor color;
        Color emission;
    };
    // The None case expects this grey to survive. It matches none of the three glow colours, so a
    // wrongly written glow would show.
    const Color kept(0.3f, 0.3f, 0.3f, 0.f);
    const Case cases[] = {{eSwitchColor::Blue, Color(0.07f, 0.09f, 0.75f, 0.f)},
                          {eSwitchColor::Red, Color(0.75f, 0.f, 0.f, 0.f)},
                          {eSwitchColor::Yellow, Color(1.f, 0.621f, 0.f, 0.f)},
                          {eSwitchColor::None, kept}};
    ResetWorld rw;
    engine::Material* shared = engine::Assets::Of(rw.w.world).AddMaterial("Switch", engine::Material());
    // All four switches share this material. Its glow of 0.9 differs from everything written
    // later, so a write that reached the shared material would be seen at the end.
    shared->SetColor("_EmissionColor", Color(0.9f));
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(i);
        // The trace above reads the counter before it is raised here, so trace 0 belongs to
        // Switch0.
        ResetPos& sw = rw.Make("Switch" + std::to_string(i++), ResetPos::eType::Switch);
        sw.m_switchColor = c.color;
        auto* rdr = sw.gameObject().AddComponent<engine::MeshRenderer>();
        rdr->SetSharedMaterial(shared);
        auto* obs = sw.gameObject().AddComponent<ObstacleManager>();
        // Asking for material() gives the renderer its own copy, and these two colours land on
        // that copy. Grey is used for the base so that a return to white is a visible change.
        rdr->material()->SetColor("_Color", Color(0.5f));
        rdr->material()->SetColor("_EmissionColor", kept);
        obs->m_isSwitchClick = true;

        // The renderer and the obstacle manager joined the object after the ResetPos, and no frame
        // has run since. The reset has to work with components that arrived later.
        sw.ResetPosition();
        EXPECT_EQ(rdr->material()->GetColor("_Color"), Color(1.f));
        EXPECT_EQ(rdr->material()->GetColor("_EmissionColor"), c.emission);
        EXPECT_FALSE(obs->m_isSwitchClick);
    }
    EXPECT_EQ(shared->GetColor("_EmissionColor"), Color(0.9f)) << "only each renderer's own copy changes";
}

// For both gem types the first material of the list is chosen when the flag is true and the second
// when it is false. For example, GemClose with a false flag ends with GemOff.
TEST(LevelReset, GemsGetTheirStartingMaterial) {
    ResetWorld rw;
    engine::Assets& assets = engine::Assets::Of(rw.w.world);
    engine::Material* on = assets.AddMaterial("GemOn", engine::Material());
    engine::Material* off = assets.AddMaterial("GemOff", engine::Material());
    struct Case {
        ResetPos::eType type;
        bool flag;
        engine::Material* expected;
    };
    for (const Case& c : {Case{ResetPos::eType::GemOpen, true, on}, Case{ResetPos::eType::GemOpen, false, off},
                          Case{ResetPos::eType::GemClose, true, on}, Case{ResetPos::eType::GemClose, false, off}}) {
        ResetPos& gem = rw.Make("Gem", c.type);
        // Both flags and both lists get the same values, so each case holds whichever pair its
        // type reads.
        gem.m_isOpen = gem.m_isClose = c.flag;
        gem.m_doorOpenMtrl = gem.m_doorCloseMtrl = {on, off};
        // The renderer is given no material, so the one found after the reset can only have come
        // from the reset.
        auto* rdr = gem.gameObject().AddComponent<engine::MeshRenderer>();
        gem.ResetPosition();
        // Pointers are compared, so the renderer must hold the listed material itself and not a
        // copy of it.
        EXPECT_EQ(rdr->sharedMaterial(), c.expected);
    }
}

// With the roof on, the first part goes to y 10, the first two parts are shown and the third is
// not touched. With the roof off, the first part goes to y 30 and all three parts are hidden. In
// both cases the prison returns to its recorded place and the listed colliders end up disabled.
TEST(LevelReset, PrisonRebuildsItsStartingShapeAndEndsWithCollidersOff) {
    for (bool roofOn : {true, false}) {
        SCOPED_TRACE(roofOn ? "roof on" : "roof off");
        ResetWorld rw;
        ResetPos& prison = rw.Make("Prison", ResetPos::eType::Prison, Vec3(0.f, 2.f, 0.f));
        prison.m_isRoofOn = roofOn;
        std::vector<GameObject*> kids;
        // The order of creation matters, because the parts are told apart by their place under the
        // prison.
        for (int i = 0; i < 3; ++i) kids.push_back(&rw.s().CreateObject("Part" + std::to_string(i), &prison.transform()));
        // One collider sits on the prison itself and one on a part, so the list is what counts and
        // not the object that carries the collider.
        prison.m_colliderPrison = {prison.gameObject().AddComponent<engine::BoxCollider>(),
                                   kids[1]->AddComponent<engine::BoxCollider>()};
        rw.w.Tick();
        // The prison, recorded at y 2, is raised to 19 and its first part to 55. Neither value is
        // an expected result.
        prison.transform().SetLocalPosition(Vec3(0.f, 19.f, 0.f));
        kids[0]->transform().SetLocalPosition(Vec3(0.f, 55.f, 0.f));
        // Each part starts in the state opposite to the one its group should reach. With the roof
        // on they all start hidden, so the third part still being hidden shows that the reset did
        // not turn it on.
        for (GameObject* k : kids) k->SetActive(!roofOn);

        prison.ResetPosition();
        ExpectNear(prison.transform().localPosition(), Vec3(0.f, 2.f, 0.f));
        // The height is a fixed one for each roof state. It is neither the 55 set above nor the 0
        // at which the part was created.
        ExpectNear(kids[0]->transform().localPosition(), Vec3(0.f, roofOn ? 10.f : 30.f, 0.f));
        EXPECT_EQ(kids[0]->activeSelf(), roofOn);
        EXPECT_EQ(kids[1]->activeSelf(), roofOn);
        EXPECT_FALSE(kids[2]->activeSelf()) << (roofOn ? "left as it was" : "hidden");
        for (engine::BoxCollider* c : prison.m_colliderPrison) EXPECT_FALSE(c->enabled());
    }
}

TEST(LevelReset, GolemsGoBackToTheirAuthoredMode) {
    ResetWorld rw;
    // The golem is found when the reset component wakes, so it must be on the object by then.
    engine::Scene& s = rw.s();
    // Building in one batch delays waking until both components and the type are in place.
    s.BeginBuild();
    GameObject& g = s.CreateObject("Golem");
    auto* golem = g.AddComponent<GolemManager>();
    auto* reset = g.AddComponent<ResetPos>();
    reset->m_type = ResetPos::eType::GolemFollow;
    s.EndBuild();
    // The mode starts as the opposite of the authored one, so the first reset has to change it.
    golem->m_monsterType = eMonsterType::Patrol;
    reset->ResetPosition();
    EXPECT_EQ(golem->m_monsterType, eMonsterType::Follow);
    // Only the type changes here, with no new waking. The second reset must follow the type as it
    // is now.
    reset->m_type = ResetPos::eType::GolemPatrol;
    reset->ResetPosition();
    EXPECT_EQ(golem->m_monsterType, eMonsterType::Patrol);
}

// With the type None a reset neither moves the object back nor applies the active flag. Both would
// have changed here, since the object was moved from 1 to 7 and its flag set to off.
TEST(LevelReset, NoneTypeIsIgnored) {
    ResetWorld rw;
    ResetPos& r = rw.Make("Plain", ResetPos::eType::None, Vec3(1.f));
    rw.w.Tick();
    r.transform().SetLocalPosition(Vec3(7.f));
    r.m_isActive = false;
    r.ResetPosition();
    ExpectNear(r.transform().localPosition(), Vec3(7.f));
    EXPECT_TRUE(r.gameObject().activeSelf());
}

// The piece stands at 1 when the component is added, at 2 when its stage is first shown and at 5
// before the reset. Returning to 2 shows that the pose is recorded at the first activation, not
// when the component is added or when the reset is called.
TEST(LevelReset, RecordingHappensWhenTheObjectFirstBecomesActive) {
    ResetWorld rw;
    GameObject& stage = rw.s().CreateObject("Stage");
    stage.SetActive(false);
    ResetPos& r = rw.Make("Piece", ResetPos::eType::Monster, Vec3(1.f), Vec3(0.f), &stage.transform());
    r.transform().SetLocalPosition(Vec3(2.f));  // still the authoring pass: the stage was never shown
    // No frame runs after this call, so the recording has to happen during the activation itself.
    stage.SetActive(true);
    r.transform().SetLocalPosition(Vec3(5.f));
    r.ResetPosition();
    ExpectNear(r.transform().localPosition(), Vec3(2.f));
}

// The reset must find pieces under the active stage even when they, or an object above them, are
// switched off. Pieces of an inactive stage keep both their place and their state.
TEST(LevelReset, StageResetAlsoReachesPiecesOfTheActiveStageThatAreOff) {
    ResetWorld rw;
    engine::Scene& s = rw.s();
    GameObject& stage = s.CreateObject("Stage");
    GameObject& other = s.CreateObject("OtherStage");
    GameObject& gm = s.CreateObject("GameManager");
    gm.SetActive(false);  // only its reset is used here
    auto* game = gm.AddComponent<InGameManager>();
    game->m_stageObj = {&stage, &other};
    ResetPos& fallen = rw.Make("Fallen", ResetPos::eType::Obstacle, Vec3(8.f, 0.f, 0.f), Vec3(0.f), &stage.transform());
    // The switch is a child of the stand, so it is off whenever the stand is. A search limited to
    // active objects would miss both.
    ResetPos& rider = rw.Make("Rider", ResetPos::eType::Switch, Vec3(0.f), Vec3(0.f), &fallen.transform());
    auto* riderSwitch = rider.gameObject().AddComponent<ObstacleManager>();
    ResetPos& unseen = rw.Make("Unseen", ResetPos::eType::Obstacle, Vec3(3.f, -6.f, 0.f), Vec3(0.f), &stage.transform());
    unseen.m_isActive = false;
    unseen.gameObject().SetActive(false);  // authored hidden, never shown: it has recorded nothing
    ResetPos& elsewhere = rw.Make("Elsewhere", ResetPos::eType::Obstacle, Vec3(1.f), Vec3(0.f), &other.transform());
    rw.w.Tick();

    // A stand that fell to its end switched itself off, with the switch riding on it.
    riderSwitch->m_isSwitchClick = true;
    fallen.transform().SetLocalPosition(Vec3(8.f, -1000.f, 0.f));
    fallen.gameObject().SetActive(false);
    elsewhere.transform().SetLocalPosition(Vec3(9.f));
    elsewhere.gameObject().SetActive(false);
    // Switching the second stage off leaves the first as the only active one, which is how the
    // reset tells which stage is being played.
    other.SetActive(false);

    // The checks follow without a frame in between, so the whole reset has to be done when this
    // call returns.
    game->ResetGame();
    EXPECT_TRUE(fallen.gameObject().activeSelf());
    ExpectNear(fallen.transform().localPosition(), Vec3(8.f, 0.f, 0.f));
    EXPECT_FALSE(riderSwitch->m_isSwitchClick) << "the switch on the fallen stand is armed again";
    EXPECT_FALSE(unseen.gameObject().activeSelf());
    // The hidden piece must stay where it was authored. A reset that applied an empty record would
    // move it to the origin.
    ExpectNear(unseen.transform().localPosition(), Vec3(3.f, -6.f, 0.f));
    EXPECT_FALSE(elsewhere.gameObject().activeSelf()) << "a stage that is not being played is left alone";
    ExpectNear(elsewhere.transform().localPosition(), Vec3(9.f));
}

// Each SetNavMesh call starts its own routine, which resets the list half a second later. The
// calls come at 0 s and 0.2 s, so the resets are due at about 0.5 s and 0.7 s. No surface is
// assigned, and the list must be reset all the same.
TEST(StageMap, AppearRoutineWithoutSurfaceStillResetsItsListAfterHalfASecond) {
    ResetWorld rw;
    GameObject& stage = rw.s().CreateObject("Stage");
    auto* map = stage.AddComponent<MapManager>();
    ResetPos& piece = rw.Make("Piece", ResetPos::eType::Monster, Vec3(1.f, 0.f, 0.f), Vec3(0.f), &stage.transform());
    map->m_restPos = {&piece};
    rw.w.Tick();
    EXPECT_EQ(MapManager::uniqueInstance, map);

    piece.transform().SetLocalPosition(Vec3(8.f));
    map->SetNavMesh();
    rw.w.TickSeconds(0.2f);
    map->SetNavMesh();  // a second appear routine, 0.2 s behind the first
    rw.w.TickSeconds(0.2f);
    ExpectNear(piece.transform().localPosition(), Vec3(8.f));  // neither is due yet
    // This brings the clock to 0.55 s, after the first routine and before the second.
    rw.w.TickSeconds(0.15f);
    ExpectNear(piece.transform().localPosition(), Vec3(1.f, 0.f, 0.f));
    // Moving the piece away again makes the second reset visible. It is due before the 0.75 s
    // reached by the next ticks.
    piece.transform().SetLocalPosition(Vec3(8.f));
    rw.w.TickSeconds(0.2f);
    // The second routine resets once more.
    ExpectNear(piece.transform().localPosition(), Vec3(1.f, 0.f, 0.f));
}

// The mesh is rebuilt on each activation of the stage, once more when SetNavMesh is called and
// again when its routine is due about half a second later.
TEST(StageMap, MeshIsRebuiltOnEveryActivationAndTwiceByTheAppearSequence) {
    ResetWorld rw;
    engine::Scene& s = rw.s();
    s.BeginBuild();
    GameObject& stage = s.CreateObject("Stage");
    auto* map = stage.AddComponent<MapManager>();
    auto* surface = stage.AddComponent<engine::NavMeshSurface>();
    map->m_navMeshSurface = surface;
    GameObject& floor = s.CreateObject("Floor", &stage.transform());
    floor.transform().SetLocalPosition(Vec3(0.f, -1.f, 0.f));
    // The floor is centred at y -1 and is 2 high, which puts its top at y 0.
    floor.AddComponent<engine::BoxCollider>()->size = Vec3(20.f, 2.f, 20.f);
    // The stage is switched off before the build ends, so no mesh exists until the test shows the
    // stage.
    stage.SetActive(false);
    s.EndBuild();
    rw.w.Tick();
    EXPECT_FALSE(surface->hasData());

    stage.SetActive(true);
    // No frame runs between the activation and this check, so the mesh must be built during the
    // activation.
    EXPECT_TRUE(surface->hasData()) << surface->lastError();
    // The generation number is what reveals a rebuild. Once a mesh exists, hasData stays true
    // whether or not it is built again.
    const unsigned afterEnable = surface->generation();
    stage.SetActive(false);
    stage.SetActive(true);
    EXPECT_GT(surface->generation(), afterEnable) << "rebuilt on the next activation too";

    const unsigned before = surface->generation();
    map->SetNavMesh();
    const unsigned afterCall = surface->generation();
    EXPECT_GT(afterCall, before);
    rw.w.TickSeconds(0.4f);
    EXPECT_EQ(surface->generation(), afterCall) << "no rebuild until the appear routine is due";
    // The total since the call is now 0.55 s, just past the half second.
    rw.w.TickSeconds(0.15f);
    EXPECT_GT(surface->generation(), afterCall);
    EXPECT_TRUE(surface->hasData());
}

// On its first frame the stand drops 20 units, from y 5 to -15. SetStand then raises it to
// m_originY at an even speed over m_appearTime.
TEST(StageMap, StandHidesOnItsFirstFrameAndRisesLinearly) {
    ResetWorld rw;
    GameObject& o = rw.s().CreateObject("Stand");
    o.transform().SetLocalPosition(Vec3(2.f, 5.f, 3.f));
    auto* stand = o.AddComponent<StandProduction>();
    stand->m_originY = 5.f;
    stand->m_appearTime = 1.f;
    rw.w.Tick();
    ExpectNear(o.transform().localPosition(), Vec3(2.f, -15.f, 3.f));
    // A second frame must not lower it again, which would put it at y -35.
    rw.w.Tick();
    ExpectNear(o.transform().localPosition(), Vec3(2.f, -15.f, 3.f));  // lowered once only

    stand->SetStand();
    rw.w.TickSeconds(0.5f);
    // Halfway up from -15 to 5 is -5. The stand climbs 20 units a second, about 0.33 in a 60th of
    // a second, so a tolerance of 0.4 allows one frame of difference. A quadratic ease-out would
    // already be at y 0.
    EXPECT_NEAR(o.transform().position().y, -5.f, 0.4f) << "halfway at half time: linear";
    // The total of 1.05 s runs just past the end of the rise, so the exact end position can be
    // checked.
    rw.w.TickSeconds(0.55f);
    ExpectNear(o.transform().position(), Vec3(2.f, 5.f, 3.f));

    stand->SetStand();  // already there: plays, changes nothing
    rw.w.TickSeconds(0.5f);
    ExpectNear(o.transform().position(), Vec3(2.f, 5.f, 3.f));
}
