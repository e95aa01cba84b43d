// The golem run: the trigger, the marks, the staggered start, the per-frame push, and the
// level reset that arms it again.
#include <gtest/gtest.h>

#include "LevelStage.h"
#include "common/eGameState.h"
#include "flow/InGameManager.h"
#include "flow/ResetPos.h"
#include "level/GolemCPI.h"
#include "level/GolemCPIManager.h"

using engine::Vec3;

// Builds golem runs in code and measures when each golem sets off. AddRun makes the trigger, its
// runners and the marks, Enter fires the trigger, and StartTimes steps the world while watching
// m_canMove. Enter must come before StartTimes, because the golem list is empty until a first
// frame has run.
class GolemRunTest : public LevelStage {
protected:
    // A trigger with `golems` running children and `marks` exclamation marks.
    GolemCPIManager& AddRun(int golems, int marks) {
        engine::GameObject& group = Make("Run", Vec3(0.f, 0.f, 50.f));
        auto* box = group.AddComponent<engine::BoxCollider>();
        box->isTrigger = true;
        box->size = Vec3(4.f);
        for (int i = 0; i < golems; ++i) {
            // Positions are local to the group at z 50, so golem 0 stands at world (20, 0, 50) and
            // golem 1 at (23, 0, 50).
            engine::GameObject& g = Make("Golem" + std::to_string(i), Vec3(20.f + 3.f * i, 0.f, 0.f), &group);
            auto* body = g.AddComponent<engine::Rigidbody>();
            body->useGravity = false;
            g.AddComponent<engine::BoxCollider>();
            g.AddComponent<GolemCPI>();
            auto* reset = g.AddComponent<ResetPos>();
            reset->m_type = ResetPos::eType::Monster;
        }
        auto* run = group.AddComponent<GolemCPIManager>();
        for (int i = 0; i < marks; ++i)
            run->m_tfExclamationMark.push_back(&Make("Mark" + std::to_string(i), Vec3(0.f, 2.f, 80.f + i)).transform());
        // Created in code: the marks were listed after the component woke.
        run->Awake();
        auto* reset = group.AddComponent<ResetPos>();
        reset->m_type = ResetPos::eType::Obstacle;
        return *run;
    }
    // Calls the trigger callback directly with the player's box, so the player does not have to be
    // moved into the trigger.
    void Enter(GolemCPIManager& run) {
        Step(1.f / 60.f);  // first frame: the golem list is built
        run.OnTriggerEnter(*player->GetComponent<engine::BoxCollider>());
    }
    // Seconds after the entry at which each golem starts.
    std::vector<float> StartTimes(GolemCPIManager& run, float seconds) {
        // -1 means not started yet, and it stays in the result for a golem that never starts.
        std::vector<float> at(run.m_golemCPI.size(), -1.f);
        // Adding a half rounds to the nearest frame; a product just under a whole number would
        // otherwise lose one.
        const int frames = int(seconds * 60.f + 0.5f);
        for (int f = 1; f <= frames; ++f) {
            // Time counts from this call, so a caller that has already stepped since the entry
            // must add that time itself.
            Step(1.f / 60.f);
            for (std::size_t i = 0; i < at.size(); ++i)
                if (at[i] < 0.f && run.m_golemCPI[i]->m_canMove) at[i] = f / 60.f;
        }
        return at;
    }
};

TEST_F(GolemRunTest, ThreeGolemsStartHalfASecondApartAfterTheMarksPopped) {
    GolemCPIManager& run = AddRun(3, 2);
    ASSERT_EQ(run.m_golemCPI.size(), 0u);
    Enter(run);
    ASSERT_EQ(run.m_golemCPI.size(), 3u);
    EXPECT_FALSE(run.m_boxCollider->enabled());
    Step(0.4f);
    for (engine::Transform* mark : run.m_tfExclamationMark)
        EXPECT_NEAR(mark->localPosition().y, 5.5f, 1e-3f) << "every mark popped, all at once";
    // Counting starts 0.4 s after the entry, so the first golem should show up at about 0.1, which
    // makes 0.5. The tolerance is one and a half frames.
    const std::vector<float> at = StartTimes(run, 1.7f);
    const float expected[] = {0.5f, 1.0f, 1.5f};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(at[i] + 0.4f, expected[i], 1.5f / 60.f) << "golem " << i;
}

TEST_F(GolemRunTest, WithoutMarksTheFirstGolemStillWaitsHalfASecond) {
    GolemCPIManager& run = AddRun(1, 0);
    Enter(run);
    const std::vector<float> at = StartTimes(run, 0.7f);
    EXPECT_NEAR(at[0], 0.5f, 1.5f / 60.f);
}

TEST_F(GolemRunTest, ARunningGolemGainsItsSpeedEveryFrameAlongMinusX) {
    GolemCPIManager& run = AddRun(1, 0);
    Enter(run);
    GolemCPI& g = *run.m_golemCPI[0];
    // Just past the half-second wait, so the golem is already running.
    Step(0.55f);
    ASSERT_TRUE(g.m_canMove);
    const float v0 = g.m_rigid->velocity().x;
    // Two frame lengths tell the rules apart: a push scaled by time would be twice as large in the
    // second frame.
    for (float dt : {1.f / 60.f, 1.f / 30.f}) {
        const float before = g.m_rigid->velocity().x;
        world.Tick(dt);
        EXPECT_NEAR(g.m_rigid->velocity().x - before, -5.f, 1e-3f) << "per frame, not scaled by the frame time";
    }
    EXPECT_LT(g.m_rigid->velocity().x, v0);
    EXPECT_NEAR(g.m_rigid->velocity().z, 0.f, 1e-4f);
}

TEST_F(GolemRunTest, ASecondContactDoesNothingUntilTheLevelResetArmsTheRunAgain) {
    GolemCPIManager& run = AddRun(2, 1);
    Enter(run);
    Step(1.2f);
    // Taken in mid-run; the distance check further down uses it to prove that the golem had left
    // its place before the reset.
    const Vec3 start = run.m_golemCPI[0]->transform().position();
    run.OnTriggerEnter(*player->GetComponent<engine::BoxCollider>());  // ignored: the collider is off
    EXPECT_FALSE(run.m_boxCollider->enabled());

    // The level reset, in the middle of the run.
    std::vector<ResetPos*> resets;
    world.scene().FindObjectsOfType(resets);
    // Covers the golems and the group alike, since AddRun gave each of them its own ResetPos.
    for (ResetPos* r : resets) r->ResetPosition();
    EXPECT_TRUE(run.m_boxCollider->enabled());
    EXPECT_NEAR(run.m_tfExclamationMark[0]->localPosition().y, 2.f, 1e-4f);
    for (GolemCPI* g : run.m_golemCPI) {
        EXPECT_FALSE(g->m_canMove);
        EXPECT_EQ(g->m_rigid->velocity(), Vec3(0.f));
    }
    // Twice the gap between two starts, so a leftover step of the old run would show.
    Step(1.f);
    EXPECT_FALSE(run.m_golemCPI[1]->m_canMove) << "the interrupted run does not carry on";
    EXPECT_LT(glm::distance(run.m_golemCPI[0]->transform().position(), Vec3(20.f, 0.f, 50.f)), 1e-3f)
        << "back in its place and standing";
    EXPECT_GT(glm::distance(start, Vec3(20.f, 0.f, 50.f)), 1.f);

    // And it plays again.
    run.OnTriggerEnter(*player->GetComponent<engine::BoxCollider>());
    // The golem list survives the reset, so the callback is enough here and the times count
    // straight from the entry.
    const std::vector<float> at = StartTimes(run, 1.1f);
    EXPECT_NEAR(at[0], 0.5f, 1.5f / 60.f);
    EXPECT_NEAR(at[1], 1.0f, 1.5f / 60.f);
}
