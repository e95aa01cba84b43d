// Monsters: patrol, the hunt with its 5-unit hold, the mine mode, the start two seconds after
// the try's first press, and the hunt waiting out states other than Start.
#include <gtest/gtest.h>

#include "LevelStage.h"
#include "common/eGameState.h"
#include "engine/core/Layers.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "flow/InGameManager.h"
#include "flow/ResetPos.h"
#include "level/MonsterManager.h"
#include "player/PlayerManager.h"

using engine::Vec3;

// Adds what a monster needs beyond the base stage: a PlayerManager to take the touch, a walkable
// floor and a game state. The flow manager never runs, so the tests set m_curGameState themselves
// to play the intro, the try and the death.
class MonsterTest : public LevelStage {
protected:
    void SetUp() override {
        LevelStage::SetUp();
        player->AddComponent<PlayerManager>();
        game->m_curGameState = eGameState::Start;
        engine::GameObject& stage = Make("Stage");
        // Centred at -0.5 and one unit thick, so the walking surface is at y = 0. It is a child of
        // the stage, which carries the surface, and spans -40 to 40 in x and z; the positions used
        // below stay inside that.
        engine::GameObject& floor = Make("Floor", Vec3(0.f, -0.5f, 0.f), &stage);
        floor.AddComponent<engine::BoxCollider>()->size = Vec3(80.f, 1.f, 80.f);
        auto* surface = stage.AddComponent<engine::NavMeshSurface>();
        // Built once, before a test adds any monster.
        ASSERT_TRUE(surface->BuildNavMesh()) << surface->lastError();
        // Thirty units from the origin, well outside the hold distance of a monster placed there.
        player->transform().SetPosition(Vec3(0.f, 0.f, 30.f));
    }

    // Built inactive so the fields are in place before its first frame, then activated.
    MonsterManager& AddMonster(eMonsterType mode, bool canMove, Vec3 pos = Vec3(0.f)) {
        engine::GameObject& m = Make("Monster", pos);
        m.SetActive(false);
        m.SetLayer(engine::LayerFromName("Monster"));
        auto* body = m.AddComponent<engine::Rigidbody>();
        body->isKinematic = true;
        body->useGravity = false;
        m.AddComponent<engine::BoxCollider>();
        auto* agent = m.AddComponent<engine::NavMeshAgent>();
        agent->speed = 6.f;
        // Off from the start, so the tests can read an enabled agent as a hunt under way.
        agent->SetEnabled(false);
        auto* monster = m.AddComponent<MonsterManager>();
        monster->m_monsterType = mode;
        monster->m_canMove = canMove;
        for (int i = 0; i < 4; ++i) {
            engine::GameObject& marker = Make("Marker" + std::to_string(i), Vec3(0.f, 0.f, 5.f + i));
            marker.SetActive(false);
            monster->m_minePathObj.push_back(&marker);
        }
        monster->m_mineAppearEffect = &AddEffect("Appear");
        // The tests call ResetPosition() on this component as the level reset.
        m.AddComponent<ResetPos>()->m_type = ResetPos::eType::Monster;
        return *monster;
    }
    // Direction and patrol path have to be set before this call, since the monster starts working
    // from here on.
    void Activate(MonsterManager& m) { m.gameObject().SetActive(true); }
    // A finger comes down on the stick and stays there; Lift takes it away.
    void Press() {
        player->GetComponent<PlayerManager>()->m_canTouch = true;
        // Only queued: the press is seen when the world next ticks, so a Step has to follow.
        world.input.QueueDown(engine::Vec2(100.f, 100.f));
    }
    void Lift() {
        world.input.QueueUp();
        // Runs the frame itself, so the finger is already up for whatever the test does next.
        Step(1.f / 60.f);
    }
    engine::NavMeshAgent& Agent(MonsterManager& m) { return *m.GetComponent<engine::NavMeshAgent>(); }
};

TEST_F(MonsterTest, WithoutCanMoveNothingStartsButAPatrolStillPatrols) {
    // The press is there from the start, so m_canMove is the one condition left unmet.
    Press();
    for (eMonsterType mode : {eMonsterType::Follow, eMonsterType::Mine}) {
        MonsterManager& m = AddMonster(mode, false);
        m.m_mineDirType = eMineDir::Right;
        Activate(m);
        Step(4.f);
        EXPECT_FALSE(Agent(m).enabled()) << int(mode);
        EXPECT_TRUE(m.m_rigid->isKinematic) << int(mode);
        EXPECT_EQ(m.transform().position(), Vec3(0.f)) << int(mode);
        m.gameObject().SetActive(false);
    }
    MonsterManager& walker = AddMonster(eMonsterType::Patrol, false);
    walker.m_patrolPathTf = {&Make("A", Vec3(10.f, 0.f, 0.f)).transform()};
    Activate(walker);
    Step(0.5f);
    // Half a second at 2 units a second covers 1 of the 10 units to A.
    EXPECT_NEAR(walker.transform().position().x, 1.f, 0.05f) << "default speed 2";
}

TEST_F(MonsterTest, AHunterStartsTwoSecondsAfterTheTrysFirstPressAndHoldsWithinFiveUnits) {
    MonsterManager& m = AddMonster(eMonsterType::Follow, true);
    Activate(m);
    // Far longer than the two-second delay, which shows that the clock does not start with
    // activation.
    Step(5.f);
    EXPECT_FALSE(Agent(m).enabled()) << "nobody has touched the screen yet";
    Press();
    // The two seconds are bracketed: frame 114 is still too early, and the next step ends on frame
    // 126.
    Step(1.9f);
    EXPECT_FALSE(Agent(m).enabled());
    Step(0.2f);
    ASSERT_TRUE(Agent(m).enabled());
    EXPECT_NEAR(Agent(m).destination().z, 30.f, 0.3f);

    // Within 5 units the last destination stands, wherever the player goes.
    m.transform().SetPosition(Vec3(0.f, 0.f, 26.f));
    // About 3.2 units from the monster; the second spot below is about 3.6 away, so both lie
    // within the hold distance while the player clearly moves.
    player->transform().SetPosition(Vec3(3.f, 0.f, 27.f));
    Step(3.f / 60.f);
    const Vec3 held = Agent(m).destination();
    player->transform().SetPosition(Vec3(-3.f, 0.f, 24.f));
    Step(3.f / 60.f);
    EXPECT_EQ(Agent(m).destination(), held);
    // Farther out it re-aims every frame.
    player->transform().SetPosition(Vec3(-25.f, 0.f, -10.f));
    Step(2.f / 60.f);
    EXPECT_NEAR(Agent(m).destination().x, -25.f, 0.3f);
}

TEST_F(MonsterTest, AHuntWhoseFirstCheckFallsIntoTheIntroHuntsOnceTheTryStarts) {
    game->m_curGameState = eGameState::Ready;
    MonsterManager& m = AddMonster(eMonsterType::Follow, true);
    Activate(m);
    // A finger held through the intro is no press in play: the clock starts with Start.
    Press();
    Step(3.f);
    EXPECT_FALSE(Agent(m).enabled()) << "parked outside Start";
    game->m_curGameState = eGameState::Start;
    // The three seconds held in Ready count for nothing; the full delay runs from the change to
    // Start, with the same finger still down.
    Step(1.9f);
    EXPECT_FALSE(Agent(m).enabled());
    Step(0.2f);
    EXPECT_TRUE(Agent(m).enabled());
    // Parked when a state other than Start comes, and on again when Start is back.
    game->m_curGameState = eGameState::Ready;
    Step(3.f / 60.f);
    EXPECT_FALSE(Agent(m).enabled());
    game->m_curGameState = eGameState::Start;
    // Three frames are enough to resume: the two-second delay is not served again within the same
    // try.
    Step(3.f / 60.f);
    EXPECT_TRUE(Agent(m).enabled());
    EXPECT_NEAR(Agent(m).destination().z, 30.f, 0.3f);
    // A death parks it again; the retry's Start resumes it.
    game->m_curGameState = eGameState::End;
    Step(3.f / 60.f);
    EXPECT_FALSE(Agent(m).enabled());
    game->m_curGameState = eGameState::Start;
    // Moved while the hunt is parked, so the destination checked below can only come from a new
    // aim after the resume.
    player->transform().SetPosition(Vec3(20.f, 0.f, 0.f));
    Step(3.f / 60.f);
    EXPECT_NEAR(Agent(m).destination().x, 20.f, 0.3f);
}

TEST_F(MonsterTest, MineModeShowsItsPathTurnsDynamicAndIsPushedEveryFrame) {
    MonsterManager& m = AddMonster(eMonsterType::Mine, true);
    m.m_mineDirType = eMineDir::Down;
    Activate(m);
    EXPECT_TRUE(m.m_mineAppearEffect->isPlaying()) << "shown at the monster whenever it is enabled";
    Press();
    Step(2.1f);
    // Marker 3 belongs to Down, the same index as for a mine.
    EXPECT_TRUE(m.m_minePathObj[3]->activeSelf());
    EXPECT_FALSE(m.m_rigid->isKinematic);
    EXPECT_TRUE(m.m_canMove);
    const float before = m.m_rigid->velocity().z;
    // A frame of double length: a push scaled by time would change the speed by 4 instead of 2.
    world.Tick(1.f / 30.f);
    EXPECT_NEAR(m.m_rigid->velocity().z - before, -2.f, 1e-3f) << "per frame, not scaled";
    // Not outside Start.
    game->m_curGameState = eGameState::End;
    const Vec3 v = m.m_rigid->velocity();
    Step(0.2f);
    // Twelve frames of pushing would have added 24, so a tolerance of 0.5 leaves room for drift
    // but not for a single push.
    EXPECT_NEAR(m.m_rigid->velocity().z, v.z, 0.5f) << "no push";
}

TEST_F(MonsterTest, MineModeWithoutDirectionShowsNothingAndStaysStill) {
    // m_mineDirType is left at its default here. The release still happens and the body turns
    // dynamic, but no push and no marker follow.
    MonsterManager& m = AddMonster(eMonsterType::Mine, true);
    Activate(m);
    Press();
    Step(4.f);
    EXPECT_FALSE(m.m_rigid->isKinematic);
    EXPECT_NEAR(m.m_rigid->velocity().x, 0.f, 1e-3f);
    EXPECT_NEAR(m.m_rigid->velocity().z, 0.f, 1e-3f);
    for (engine::GameObject* marker : m.m_minePathObj) EXPECT_FALSE(marker->activeSelf());
}

TEST_F(MonsterTest, ResetFollowStopsTheHuntAndTheLevelResetStartsItOver) {
    MonsterManager& m = AddMonster(eMonsterType::Follow, true, Vec3(0.f, 0.f, -10.f));
    Activate(m);
    Press();
    Step(2.5f);
    ASSERT_TRUE(world.routines().IsRunning(m.m_followCoroutine));
    // The finger has to be up before the reset, or the held touch could pass for the next try's
    // first press.
    Lift();
    m.ResetFollow();
    EXPECT_FALSE(m.m_canMove);
    EXPECT_FALSE(Agent(m).enabled());
    EXPECT_TRUE(m.m_rigid->isKinematic);
    EXPECT_FALSE(world.routines().IsRunning(m.m_followCoroutine));

    // The level reset: back in place, and hunting again two seconds after the next first press.
    m.gameObject().GetComponent<ResetPos>()->ResetPosition();
    // ResetFollow cleared the flag just before, so the reset must bring back the starting value;
    // without it the monster would never hunt again.
    EXPECT_TRUE(m.m_canMove) << "the authored start";
    EXPECT_LT(glm::distance(m.transform().position(), Vec3(0.f, 0.f, -10.f)), 1e-3f);
    // Longer than the delay, to show that the last try's press does not carry over.
    Step(3.f);
    EXPECT_FALSE(Agent(m).enabled()) << "no press yet in this try";
    Press();
    Step(1.9f);
    EXPECT_FALSE(Agent(m).enabled());
    Step(0.2f);
    EXPECT_TRUE(Agent(m).enabled());
}

TEST_F(MonsterTest, AMineModeMonsterDoesNotRunAtOnceAfterTheLevelReset) {
    MonsterManager& m = AddMonster(eMonsterType::Mine, true, Vec3(0.f, 0.f, -10.f));
    m.m_mineDirType = eMineDir::Right;
    Activate(m);
    Press();
    Step(4.f);
    // About two seconds of pushes at 2 a frame go far past 10; the limit only has to tell a
    // running monster from a still one.
    ASSERT_GT(m.m_rigid->velocity().x, 10.f);
    Lift();
    m.gameObject().GetComponent<ResetPos>()->ResetPosition();
    EXPECT_TRUE(m.m_rigid->isKinematic) << "as authored";
    // Speed left over from the last try would carry the monster off its start as soon as the body
    // turned dynamic again.
    EXPECT_EQ(m.m_rigid->velocity(), Vec3(0.f));
    Step(3.f);
    EXPECT_LT(glm::distance(m.transform().position(), Vec3(0.f, 0.f, -10.f)), 1e-3f) << "waiting for a press";
    Press();
    Step(1.9f);
    EXPECT_LT(glm::distance(m.transform().position(), Vec3(0.f, 0.f, -10.f)), 1e-3f);
    // Ends 3.9 s after the press, so the pushes have been running for nearly two seconds.
    Step(2.f);
    EXPECT_GT(m.m_rigid->velocity().x, 10.f) << "and runs again two seconds after it";
}

TEST_F(MonsterTest, ThePatrolWalksItsLoopFromTheFirstWaypointAgainAfterTheLevelReset) {
    // A loop of three: from the start at A it walks to B, then C. A try that ends on the way to C
    // must not send the next try's patrol across from A straight to C.
    MonsterManager& m = AddMonster(eMonsterType::Patrol, false);
    m.m_moveSpeed = 10.f;
    m.m_patrolPathTf = {&Make("A", Vec3(0.f)).transform(), &Make("B", Vec3(10.f, 0.f, 0.f)).transform(),
                        &Make("C", Vec3(10.f, 0.f, 10.f)).transform()};
    Activate(m);
    // The monster starts on A, so the first waypoint is reached at once. The 10 units to B take 1
    // s at speed 10, which leaves it about halfway to C.
    Step(1.5f);
    ASSERT_EQ(m.m_pos, 2) << "on its way to C";
    m.gameObject().GetComponent<ResetPos>()->ResetPosition();
    // m_pos is the index of the waypoint being walked to, so 0 starts the loop over at A.
    EXPECT_EQ(m.m_pos, 0);
    Step(0.5f);
    EXPECT_GT(m.transform().position().x, 3.f) << "heading for B again";
    // Heading straight for C at (10, 0, 10) would raise z as fast as x; z staying at 0 shows the
    // walk goes by way of B.
    EXPECT_NEAR(m.transform().position().z, 0.f, 1e-3f);
}
