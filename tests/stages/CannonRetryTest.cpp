// A player who landed after a cannon flight can retry: on every stage with a cannon, played by
// its solution, the retry button takes presses again from the landing on. The walk onto the
// cannon took the button, and the lift that gives it back falls into the flight, which ignores
// input. The stages with a cannon are found in the game scene.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "GameRun.h"
#include "ShippedStages.h"
#include "camera/CanonPlatform.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/scene/PointerScript.h"
#include "engine/ui/Button.h"
#include "flow/InGameManager.h"
#include "player/PlayerManager.h"

namespace {

bool HasCannon(const engine::GameObject& stage) {
    std::vector<CanonPlatform*> cannons;
    stage.GetComponentsInChildren(cannons, /*includeInactive=*/true);
    return !cannons.empty();
}

class CannonRetry : public testing::Test {
protected:
    static void SetUpTestSuite() { app::RegisterAllTypes(); }
};

TEST_F(CannonRetry, TheRetryButtonTakesPressesFromTheLandingOn) {
    const std::vector<int> slots = SlotsWhere(HasCannon);
    ASSERT_FALSE(slots.empty()) << "no stage has a cannon";
    for (int slot : slots) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        engine::PointerScript script;
        std::vector<std::string> errors;
        ASSERT_TRUE(script.LoadJson(ReadSolution(slot), SolutionFile(slot), errors));
        GameRun run;
        std::string error;
        ASSERT_TRUE(run.Start(slot, error)) << error;
        auto* game = run.world->scene().FindObjectOfType<InGameManager>(true);
        auto* player = run.world->scene().FindObjectOfType<PlayerManager>(true);
        ASSERT_TRUE(game && game->m_retryButton && player);
        int landings = 0;
        bool flying = false;
        while (run.frame() < script.lastFrame() + 600 && game->m_realStageNum != slot + 1) {
            script.Apply(run.frame(), run.world->input);
            run.Tick();
            if (flying && !player->m_isOnCanon) {
                ++landings;
                EXPECT_TRUE(game->m_retryButton->interactable) << "landing " << landings << " on frame " << run.frame();
            }
            flying = player->m_isOnCanon;
        }
        EXPECT_GT(landings, 0) << "the solution never flew";
    }
}

}  // namespace
