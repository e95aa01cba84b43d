// Golems: the patrol loop, noticing the player, the alert and the chase over the mesh, the
// prison stop, and the reset that the level reset and the player's death call.
#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "LevelStage.h"
#include "common/eGameState.h"
#include "engine/core/Layers.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Collision.h"
#include "engine/physics/SphereCollider.h"
#include "engine/platform/Log.h"
#include "flow/InGameManager.h"
#include "flow/MapManager.h"
#include "level/GolemFindArea.h"
#include "level/GolemManager.h"
#include "player/PlayerManager.h"

using engine::Vec3;

class GolemTest : public LevelStage {
protected:
    // The base SetUp has to run first, because player and game are used right after it. The state
    // is set to Start since a golem patrols only in that state.
    void SetUp() override {
        LevelStage::SetUp();
        thePlayer = player->AddComponent<PlayerManager>();
        game->m_curGameState = eGameState::Start;
    }
    PlayerManager* thePlayer = nullptr;

    // A golem as the prefab builds it: body box on "Monster", a noticing sphere child, a mark.
    GolemManager& AddGolem(const std::string& name, Vec3 pos, eMonsterType mode, float speed = 0.f,
                           std::vector<engine::Transform*> path = {}) {
        engine::GameObject& g = Make(name, pos);
        g.SetLayer(engine::LayerFromName("Monster"));
        g.AddComponent<engine::BoxCollider>()->size = Vec3(2.f);
        // The body is added before GolemManager. The helper does not assign m_rigid, so the
        // component has to find the body itself, and it wakes as soon as it is added.
        auto* body = g.AddComponent<engine::Rigidbody>();
        body->isKinematic = true;
        body->useGravity = false;
        auto* agent = g.AddComponent<engine::NavMeshAgent>();
        agent->speed = 8.f;
        // A kinematic body and a disabled agent are the waiting state, the same one that Reset
        // brings back after a chase.
        agent->SetEnabled(false);
        engine::GameObject& area = Make(name + "Sight", Vec3(0.f), &g);
        auto* sphere = area.AddComponent<engine::SphereCollider>();
        sphere->isTrigger = true;
        // Tests rely on this radius: a player at x = 3 is noticed by a golem at the origin, one at
        // x = 25 is not.
        sphere->radius = 6.f;
        auto* find = area.AddComponent<GolemFindArea>();
        engine::GameObject& mark = Make(name + "Mark", Vec3(0.f, 2.f, 0.f), &g);
        auto* golem = g.AddComponent<GolemManager>();
        golem->m_monsterType = mode;
        golem->m_moveSpeed = speed;
        golem->m_tfPatrolPath = std::move(path);
        golem->m_colliderFindPlayer = sphere;
        golem->m_tfExclamationMark = &mark.transform();
        find->theGolem = golem;
        // Created in code the component woke before its fields were set: take the copy again.
        golem->m_originMoveSpeed = speed;
        return *golem;
    }

    // A walkable floor around the origin with its surface built.
    engine::NavMeshSurface& AddFloor() {
        engine::GameObject& stage = Make("Stage");
        // The box is 1 high and centred at -0.5, so the walkable top lies at height 0. It reaches
        // 40 units from the origin on each side, which covers the places the tests send the player
        // to.
        engine::GameObject& floor = Make("Floor", Vec3(0.f, -0.5f, 0.f), &stage);
        floor.AddComponent<engine::BoxCollider>()->size = Vec3(80.f, 1.f, 80.f);
        auto* surface = stage.AddComponent<engine::NavMeshSurface>();
        EXPECT_TRUE(surface->BuildNavMesh()) << surface->lastError();
        return *surface;
    }

    engine::Transform& Waypoint(const std::string& name, Vec3 pos) { return Make(name, pos).transform(); }
    static float MarkY(const GolemManager& g) { return g.m_tfExclamationMark->localPosition().y; }
};

TEST_F(GolemTest, PatrolVisitsWaypointsInOrderAndWrapsWithoutMovingOnTheReachFrame) {
    engine::Transform& a = Waypoint("A", Vec3(10.f, 0.f, 0.f));
    engine::Transform& b = Waypoint("B", Vec3(10.f, 0.f, 10.f));
    GolemManager& g = AddGolem("Golem", Vec3(0.f), eMonsterType::Patrol, 6.f, {&a, &b});

    // One frame at speed 6 covers 6 / 60 = 0.1 units, the distance expected below.
    Step(1.f / 60.f);
    const Vec3 p1 = g.transform().position();
    EXPECT_NEAR(p1.x, 0.1f, 1e-4f) << "speed x frame time toward waypoint 0";
    EXPECT_NEAR(p1.z, 0.f, 1e-4f);
    EXPECT_GT(glm::dot(g.transform().forward(), Vec3(1.f, 0.f, 0.f)), 0.f) << "turning toward the waypoint";

    // Walk until the reach frame: the index moves on and the golem stands still that frame.
    int guard = 0;
    while (g.m_pos == 0 && guard++ < 600) Step(1.f / 60.f);
    // The loop above is limited to 600 frames, or ten seconds, so a golem that does not arrive
    // fails here instead of hanging the test.
    ASSERT_EQ(g.m_pos, 1);
    const Vec3 atReach = g.transform().position();
    // A frame moves the golem 0.1 units, so the step that first brings it within 2 can leave it no
    // closer than about 1.9. A further step on the reach frame would break the lower limit.
    EXPECT_LT(glm::distance(atReach, a.position()), 2.f);
    EXPECT_GE(glm::distance(atReach, a.position()), 1.9f) << "stops short: within 2 the waypoint counts as reached";

    guard = 0;
    while (g.m_pos == 1 && guard++ < 600) Step(1.f / 60.f);
    EXPECT_EQ(g.m_pos, 0) << "past the last waypoint it heads for the first";

    // Only in Start, and only in Patrol mode.
    const Vec3 before = g.transform().position();
    game->m_curGameState = eGameState::Ready;
    // At speed 6 this would move the golem 1.2 units, so an unchanged position means that the
    // patrol is off.
    Step(0.2f);
    EXPECT_EQ(g.transform().position(), before);
    game->m_curGameState = eGameState::Start;
    g.m_monsterType = eMonsterType::None;
    Step(0.2f);
    EXPECT_EQ(g.transform().position(), before);
}

TEST_F(GolemTest, APrisonStopsThePatrolButTheGolemStillTurns) {
    engine::Transform& a = Waypoint("A", Vec3(0.f, 0.f, 30.f));
    GolemManager& g = AddGolem("Golem", Vec3(0.f), eMonsterType::Patrol, 6.f, {&a});
    engine::GameObject& prison = Make("Prison", Vec3(0.f));
    prison.SetLayer(engine::LayerFromName("PrisonForGolem"));
    auto* box = prison.AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    box->size = Vec3(4.f);
    // The golem faces +x while the waypoint lies along +z. The dot product with +z therefore
    // starts at 0 and rises only if the golem turns.
    g.transform().SetRotation(engine::LookRotation(Vec3(1.f, 0.f, 0.f)));
    Step(0.1f);
    EXPECT_FLOAT_EQ(g.m_moveSpeed, 0.f);
    const Vec3 stuck = g.transform().position();
    // With its authored speed the golem would cover 3 units in this time. The speed of 0 is what
    // holds it, not a collision, since the prison box is a trigger.
    Step(0.5f);
    EXPECT_LT(glm::distance(g.transform().position(), stuck), 1e-4f);
    EXPECT_GT(glm::dot(g.transform().forward(), Vec3(0.f, 0.f, 1.f)), 0.9f) << "still turns toward the waypoint";
    g.Reset();
    // The 6 comes from m_originMoveSpeed, which AddGolem sets by hand after the component has
    // woken.
    EXPECT_FLOAT_EQ(g.m_moveSpeed, 6.f) << "the reset gives the authored speed back";
}

// A chasing golem's body is dynamic, so a cage's bars hold it even when it is faster than the
// walk, at 60 and at 30 frames a second; in longer frames (45 ms and more) an agent this fast
// steps through a bar unless the bars' layer blocks its steps. Without the bars the same golem
// walks out after the player.
struct CageCase {
    // Length of one frame in seconds, passed straight to World::Tick.
    float dt;
    bool bars;
    // Whether the agent's own steps are stopped by the Obstacle layer, in addition to the
    // collision of the body with the bars.
    bool blocking;
};

class GolemCageTest : public GolemTest, public testing::WithParamInterface<CageCase> {};

TEST_P(GolemCageTest, ACagesBarsHoldAChasingGolem) {
    const CageCase c = GetParam();
    // The mesh is built before the bars exist, so it has no gap around them. The agent finds a
    // straight way out, and only the bars or the blocking layer can hold it.
    AddFloor();
    GolemManager& g = AddGolem("Golem", Vec3(0.f), eMonsterType::None);
    engine::NavMeshAgent* agent = g.GetComponent<engine::NavMeshAgent>();
    // At this speed a frame of 1/8 s allows a step of up to 5 units and one of 1/20 s a step of 2,
    // both longer than a bar is thick.
    agent->speed = 40.f;
    agent->acceleration = 400.f;
    agent->radius = 1.f;  // the body's half width
    if (c.blocking) agent->blockingLayers = engine::LayerMask::GetMask({"Obstacle"});
    if (c.bars) {
        engine::GameObject& cage = Make("Bars");
        cage.SetLayer(engine::LayerFromName("Obstacle"));
        // The bars stand 4 units out and are 1 thick, so their inner faces are at 3.5, the limit
        // checked below. Each is 9 long and reaches 4.5 to either side, which closes the corners.
        for (const Vec3 side : {Vec3(4.f, 0.f, 0.f), Vec3(-4.f, 0.f, 0.f), Vec3(0.f, 0.f, 4.f), Vec3(0.f, 0.f, -4.f)}) {
            auto* bar = cage.AddComponent<engine::BoxCollider>();
            bar->center = side + Vec3(0.f, 2.f, 0.f);
            bar->size = side.x != 0.f ? Vec3(1.f, 4.f, 9.f) : Vec3(9.f, 4.f, 1.f);
        }
    }
    // The player first stands within the sight sphere so that the golem wakes by itself, then
    // moves far outside the bars to draw it out.
    player->transform().SetPosition(Vec3(3.f, 0.f, 0.f));  // noticed
    Step(0.1f);
    player->transform().SetPosition(Vec3(25.f, 0.f, 10.f));
    float farthest = 0.f;
    for (int frame = 0; frame * c.dt < 5.f; ++frame) {
        world.Tick(c.dt);
        const Vec3 p = g.transform().position();
        // Keeps the largest distance over the whole run, so a golem that slips out and comes back
        // in still fails.
        farthest = std::max({farthest, std::fabs(p.x), std::fabs(p.z)});
    }
    if (c.bars)
        EXPECT_LT(farthest, 3.5f) << "the golem stays inside the bars";
    else
        EXPECT_GT(farthest, 15.f) << "with no bars it follows the player out";
}

INSTANTIATE_TEST_SUITE_P(FrameRates, GolemCageTest,
                         testing::Values(CageCase{1.f / 60.f, true, false}, CageCase{1.f / 30.f, true, false},
                                         CageCase{1.f / 60.f, true, true}, CageCase{1.f / 20.f, true, true},
                                         CageCase{1.f / 8.f, true, true}, CageCase{1.f / 60.f, false, true}),
                         [](const testing::TestParamInfo<CageCase>& info) {
                             // Rounding is needed because 1 / dt in floats may fall just below the
                             // whole number. The parts together give each case its own name, such
                             // as 60fpsCagedFree or 8fpsCagedBlocking.
                             return std::to_string(int(std::lround(1.f / info.param.dt))) + "fps" +
                                    (info.param.bars ? "Caged" : "Open") +
                                    (info.param.blocking ? "Blocking" : "Free");
                         });

TEST_F(GolemTest, NoticingShowsTheMarkThenChasesThePlayerEveryFrame) {
    AddFloor();
    // Speed 0 and a waypoint at the golem's own place keep the patrol from moving it before it
    // notices the player.
    GolemManager& g = AddGolem("Golem", Vec3(0.f), eMonsterType::Patrol, 0.f, {&Waypoint("A", Vec3(0.f))});
    engine::NavMeshAgent* agent = g.GetComponent<engine::NavMeshAgent>();
    player->transform().SetPosition(Vec3(3.f, 0.f, 0.f));  // inside the sphere
    Step(0.05f);
    EXPECT_EQ(g.m_monsterType, eMonsterType::Follow);
    EXPECT_FALSE(g.m_colliderFindPlayer->enabled()) << "the sphere is off until the reset";
    EXPECT_TRUE(agent->enabled());
    EXPECT_FALSE(g.m_rigid->isKinematic);
    EXPECT_TRUE(g.m_isFollowing);

    float highest = 0.f;
    // The 27 frames last 0.45 s. Together with the 0.05 s before them that makes half a second,
    // enough for the mark to settle but still inside the alert.
    for (int i = 0; i < 27; ++i) {
        Step(1.f / 60.f);
        highest = std::max(highest, MarkY(g));
    }
    EXPECT_NEAR(highest, 8.f, 0.05f) << "the mark pops up to 8";
    EXPECT_NEAR(MarkY(g), 5.5f, 1e-3f) << "and settles at 5.5 within 0.4 s";
    EXPECT_FALSE(agent->hasPath()) << "no chase during the 1 s alert";

    // Brings the time since noticing to about 1.1 s, just past the alert.
    Step(0.6f);
    EXPECT_TRUE(agent->hasPath());
    EXPECT_NEAR(agent->destination().x, 3.f, 0.3f);
    // Re-aimed every frame.
    player->transform().SetPosition(Vec3(-20.f, 0.f, 15.f));
    // Two frames are enough for the new position to reach the agent, so a chase that refreshed its
    // target only now and then would fail.
    Step(2.f / 60.f);
    EXPECT_NEAR(agent->destination().x, -20.f, 0.3f);
    EXPECT_NEAR(agent->destination().z, 15.f, 0.3f);
    const float far = glm::distance(g.transform().position(), Vec3(-20.f, 0.f, 15.f));
    // At the agent's speed of 8 the golem could cover up to 12 units here; the check asks for only
    // 5, which leaves room for turning and speeding up.
    Step(1.5f);
    EXPECT_LT(glm::distance(g.transform().position(), Vec3(-20.f, 0.f, 15.f)), far - 5.f) << "it walks the mesh";

    // The chase ignores the game state.
    game->m_curGameState = eGameState::End;
    player->transform().SetPosition(Vec3(20.f, 0.f, -15.f));
    Step(2.f / 60.f);
    EXPECT_NEAR(agent->destination().x, 20.f, 0.3f);
}

TEST_F(GolemTest, ASecondEntryInTheSameTryDoesNothingAndALaterWakeSkipsTheAlert) {
    AddFloor();
    GolemManager& g = AddGolem("Golem", Vec3(0.f), eMonsterType::None);
    player->transform().SetPosition(Vec3(3.f, 0.f, 0.f));
    Step(1.2f);
    // Keeps the handle of the current link. Each link replaces m_corFollowing, so code that wants
    // to stop the chase has to use the field's latest value and not an older copy like this one.
    const engine::Coroutine first = g.m_corFollowing;
    Leave();
    // The mode is put back by hand, so that a second notice would show as Follow.
    g.m_monsterType = eMonsterType::None;
    player->transform().SetPosition(Vec3(3.f, 0.f, 0.f));
    Step(0.05f);
    EXPECT_EQ(g.m_monsterType, eMonsterType::None) << "the sphere is off: nothing noticed";
    EXPECT_NE(g.m_corFollowing, first) << "the chase chain moves on, link by link";

    // Woken again by a switch while already alerted: no second pop, at once on the player.
    g.m_tfExclamationMark->SetLocalPosition(Vec3(0.f, 1.f, 0.f));
    g.FindPlayer(true);
    // Two frames are far shorter than the alert, so a destination on the player means that the
    // alert was skipped.
    Step(2.f / 60.f);
    EXPECT_FLOAT_EQ(MarkY(g), 1.f);
    EXPECT_NEAR(g.GetComponent<engine::NavMeshAgent>()->destination().x, 3.f, 0.3f);
}

TEST_F(GolemTest, AGolemWokenTwiceChasesOnceAndItsResetEndsTheChase) {
    AddFloor();
    GolemManager& g = AddGolem("Golem", Vec3(0.f), eMonsterType::None);
    engine::NavMeshAgent* agent = g.GetComponent<engine::NavMeshAgent>();
    player->transform().SetPosition(Vec3(25.f, 0.f, 0.f));
    // A lever wakes it, then the character walks into its sight.
    g.FindPlayer(true);
    Step(0.3f);
    player->transform().SetPosition(Vec3(3.f, 0.f, 0.f));
    Step(1.5f);
    ASSERT_FALSE(g.m_colliderFindPlayer->enabled());

    // If the two wakes had started two chases, Reset would stop only the one it has the handle of.
    // The other would enable or move the golem again in the half second that follows.
    g.Reset();
    const Vec3 place = g.transform().position();
    // This is outside the sphere that Reset has switched on again, so the golem is not noticed
    // anew.
    player->transform().SetPosition(Vec3(-25.f, 0.f, 0.f));
    Step(0.5f);
    EXPECT_FALSE(agent->enabled());
    EXPECT_EQ(g.transform().position(), place) << "a reset golem waits";

    // The next try: noticed again, it shows its alert for a second before it moves.
    player->transform().SetPosition(Vec3(3.f, 0.f, 0.f));
    Step(0.05f);
    ASSERT_TRUE(agent->enabled());
    player->transform().SetPosition(Vec3(-20.f, 0.f, 15.f));
    // About 0.85 s have passed since the golem noticed the player, still inside the one-second
    // alert. The next 0.4 s take it past the end.
    Step(0.8f);
    EXPECT_GT(glm::distance(agent->destination(), Vec3(-20.f, 0.f, 15.f)), 5.f) << "no chase during the alert";
    EXPECT_LT(glm::distance(g.transform().position(), place), 0.5f);
    Step(0.4f);
    EXPECT_NEAR(agent->destination().x, -20.f, 0.3f) << "then the chase";
}

TEST_F(GolemTest, FindPlayerFalseOnlyParksTheGolem) {
    AddFloor();
    GolemManager& g = AddGolem("Golem", Vec3(0.f), eMonsterType::None);
    player->transform().SetPosition(Vec3(3.f, 0.f, 0.f));
    Step(1.1f);
    // The false call turns the agent off and makes the body kinematic, but the routine stays
    // alive. Ending a chase takes Reset.
    g.FindPlayer(false);
    EXPECT_FALSE(g.GetComponent<engine::NavMeshAgent>()->enabled());
    EXPECT_TRUE(g.m_rigid->isKinematic);
    EXPECT_TRUE(world.routines().IsRunning(g.m_corFollowing)) << "the chase goes on";
}

TEST_F(GolemTest, ResetRestoresWaitingButNotModePlaceOrWaypoint) {
    AddFloor();
    engine::Transform& a = Waypoint("A", Vec3(30.f, 0.f, 0.f));
    GolemManager& g = AddGolem("Golem", Vec3(0.f), eMonsterType::Patrol, 5.f, {&a, &Waypoint("B", Vec3(30.f, 0.f, 30.f))});
    // The index is moved off 0, or the check at the end could not tell a kept waypoint from one
    // set back to the first.
    g.m_pos = 1;
    player->transform().SetPosition(Vec3(3.f, 0.f, 0.f));
    Step(1.5f);
    ASSERT_TRUE(world.routines().IsRunning(g.m_corFollowing));
    // Copies what a prison does to the speed, so the 5 after Reset has to come from the stored
    // original.
    g.m_moveSpeed = 0.f;
    const Vec3 place = g.transform().position();

    g.Reset();
    EXPECT_FALSE(g.m_isFollowing);
    EXPECT_FALSE(world.routines().IsRunning(g.m_corFollowing)) << "the live link of the chase is stopped";
    EXPECT_EQ(g.m_tfExclamationMark->localPosition(), g.m_tfOriginMark);
    EXPECT_TRUE(g.m_colliderFindPlayer->enabled());
    EXPECT_TRUE(g.m_rigid->isKinematic);
    EXPECT_EQ(g.m_rigid->velocity(), Vec3(0.f));
    EXPECT_FALSE(g.GetComponent<engine::NavMeshAgent>()->enabled());
    EXPECT_FLOAT_EQ(g.m_moveSpeed, 5.f);
    EXPECT_EQ(g.m_monsterType, eMonsterType::Follow) << "the mode is the level reset's business";
    EXPECT_EQ(g.m_pos, 1);
    EXPECT_EQ(g.transform().position(), place);
}

// The golem here has neither a sight sphere nor a body. Reset has to report both and still clear
// the chase flag and move the mark, instead of stopping at the first gap.
TEST_F(GolemTest, ResetLogsMissingPiecesAndCarriesOn) {
    engine::GameObject& bare = Make("Bare");
    auto* g = bare.AddComponent<GolemManager>();
    engine::GameObject& mark = Make("Mark", Vec3(0.f, 7.f, 0.f), &bare);
    g->m_tfExclamationMark = &mark.transform();
    g->m_isFollowing = true;
    // The capture has to exist before Reset runs, or the messages would not be recorded.
    engine::log::Capture log;
    g->Reset();
    // The first message reports the absent sight collider, the second the absent Rigidbody.
    EXPECT_TRUE(log.Contains("Golem:) 플레이어를 찾는 콜라이더가 없음"));
    EXPECT_TRUE(log.Contains("Golem:) Rigidbody가 없음"));
    EXPECT_FALSE(g->m_isFollowing);
    // The mark was placed at height 7 and returns to the default of m_tfOriginMark, height 2.
    EXPECT_EQ(mark.transform().localPosition(), Vec3(0.f, 2.f, 0.f));
}

TEST_F(GolemTest, TouchingAGolemKillsThePlayerAndResetsEveryGolemAtOnce) {
    AddFloor();
    PlayerManager* pm = thePlayer;
    GolemManager& chaser = AddGolem("Chaser", Vec3(0.f), eMonsterType::None);
    engine::Transform& a = Waypoint("A", Vec3(-30.f, 0.f, 20.f));
    engine::Transform& b = Waypoint("B", Vec3(-30.f, 0.f, -20.f));
    GolemManager& walker = AddGolem("Walker", Vec3(-30.f, 0.f, 0.f), eMonsterType::Patrol, 5.f, {&a, &b});
    walker.m_pos = 1;
    // Both golems are woken by a direct call, so both have a running chase that the player's death
    // must end, although only one of them is touched.
    chaser.FindPlayer(true);
    walker.FindPlayer(true);
    Step(0.1f);

    // The contact is filled in by hand and passed straight to the player, so the test does not
    // depend on the golem walking into it. No frame runs before the checks, which means the reset
    // happens within the call.
    engine::Collision hit;
    hit.collider = chaser.GetComponent<engine::BoxCollider>();
    hit.gameObject = &chaser.gameObject();
    hit.rigidbody = chaser.m_rigid;
    pm->OnCollisionEnter(hit);
    EXPECT_EQ(game->m_curGameState, eGameState::End);
    for (GolemManager* g : {&chaser, &walker}) {
        EXPECT_FALSE(g->m_isFollowing) << g->name();
        EXPECT_FALSE(world.routines().IsRunning(g->m_corFollowing)) << g->name();
        EXPECT_TRUE(g->m_rigid->isKinematic) << g->name();
    }
    EXPECT_EQ(walker.m_pos, 1) << "the patrol resumes toward the waypoint it was heading for";
}

TEST_F(GolemTest, TheChaseGoesOnAcrossTheStageMapsMeshRebuilds) {
    engine::NavMeshSurface& surface = AddFloor();
    auto* map = surface.gameObject().AddComponent<MapManager>();
    map->m_navMeshSurface = &surface;
    GolemManager& g = AddGolem("Golem", Vec3(0.f), eMonsterType::None);
    engine::NavMeshAgent* agent = g.GetComponent<engine::NavMeshAgent>();
    player->transform().SetPosition(Vec3(3.f, 0.f, 0.f));
    // Runs past the alert, so the golem already has a path when the mesh is taken away.
    Step(1.2f);
    ASSERT_TRUE(agent->hasPath());
    // The counter goes up by one for each removal and each build. Two rebuilds therefore raise it
    // by at least 4.
    const unsigned built = surface.generation();
    map->SetNavMesh();  // rebuilds now and again 0.5 s later
    player->transform().SetPosition(Vec3(25.f, 0.f, 25.f));
    const float far = glm::distance(g.transform().position(), player->transform().position());
    // Two seconds include the second rebuild at 0.5 s and leave time for the golem to walk on the
    // new mesh afterwards.
    Step(2.f);
    EXPECT_GE(surface.generation(), built + 4) << "two removals and two builds";
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_NEAR(agent->destination().x, 25.f, 0.3f);
    EXPECT_LT(glm::distance(g.transform().position(), player->transform().position()), far - 5.f);
}
