// The game scene's stick centres under every press, also on a frame without a physics step
// (one frame in six at 60 frames per second): such a press starts no walk until the finger moves.
#include <gtest/gtest.h>

#include <cmath>

#include "GameRun.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "flow/InGameManager.h"
#include "player/Joystick.h"
#include "player/PlayerManager.h"

namespace {

class StickCentring : public testing::Test {
protected:
    static void SetUpTestSuite() { app::RegisterAllTypes(); }
};

TEST_F(StickCentring, APressOnAFrameWithoutAPhysicsStepStartsNoWalkUntilTheFingerMoves) {
    GameRun run;
    std::string error;
    ASSERT_TRUE(run.Start(3, error)) << error;  // slot 3 opens no tutorial
    run.Tick();
    PlayerManager* player = PlayerManager::uniqueInstance;
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(run.TickUntil([&] { return InGameManager::CurState() == eGameState::Start && player->m_canTouch; }, 600));
    engine::Input& input = run.world->input;
    const engine::Time& time = run.world->time;

    // A first tap, low on the left, takes the title away and leaves the stick centred there.
    input.QueueDown(engine::Vec2(120.f, 200.f));
    run.Tick();
    input.QueueUp();
    for (int i = 0; i < 10; ++i) run.Tick();
    ASSERT_FALSE(player->m_isMouseDown);

    // Wait for a frame that will run no physics step.
    ASSERT_TRUE(run.TickUntil([&] { return time.time + GameRun::kDt - time.fixedTime < time.fixedDeltaTime - 1e-4; }, 12));
    const double stepBefore = time.fixedTime;
    const engine::Vec3 start = player->transform().position();
    const engine::Vec2 finger(420.f, 700.f);  // far from the old centre, up and to the right
    input.QueueDown(finger);
    run.Tick();
    ASSERT_EQ(time.fixedTime, stepBefore) << "the press frame had a physics step";

    for (int i = 0; i < 20; ++i) {
        run.Tick();
        ASSERT_FALSE(player->m_isMouseDown) << "a held finger that never moved started a walk (frame " << i << ")";
    }
    const engine::Vec3 held = player->transform().position();
    EXPECT_LT(std::hypot(held.x - start.x, held.z - start.z), 0.01f) << "the character moved without a drag";

    // Dragging up from where the finger landed reads as straight up, and the walk starts.
    input.QueueMove(finger + engine::Vec2(0.f, 120.f));
    run.Tick();
    const Joystick* stick = run.world->scene().FindObjectOfType<Joystick>();
    ASSERT_NE(stick, nullptr);
    EXPECT_NEAR(stick->Horizontal(), 0.f, 1e-4f) << "measured from an old centre";
    EXPECT_NEAR(stick->Vertical(), 1.f, 1e-4f);
    for (int i = 0; i < 10; ++i) run.Tick();
    EXPECT_TRUE(player->m_isMouseDown) << "the drag started no walk";
    const engine::Vec3 walked = player->transform().position();
    EXPECT_GT(std::hypot(walked.x - start.x, walked.z - start.z), 1.f) << "the character did not walk";
    input.QueueUp();
    run.Tick();
}

}  // namespace
