// The shipped lever alcoves: a short walk to the lever, let go as the lever is pulled and before
// the rewind arms. The block that walls the alcove (or the cage round the lever) rises while the
// character stands in its way; it must neither lift the character onto its top, above the alcove
// walls, nor push it out of the cage: the character ends on the floor, in the alcove or the cage,
// and only the rewind takes it out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "GameRun.h"
#include "ShippedStages.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/PointerScript.h"
#include "flow/InGameManager.h"
#include "level/ObstacleManager.h"
#include "player/PlayerManager.h"

namespace {

// The stage's lever (the first one found).
ObstacleManager* LeverOf(const engine::GameObject& stage) {
    std::vector<ObstacleManager*> all;
    stage.GetComponentsInChildren(all, /*includeInactive=*/true);
    for (ObstacleManager* o : all)
        if (o->m_obstacleType == ObstacleManager::eObstacleType::Lever) return o;
    return nullptr;
}

// When the first walk lets go: `frames` after the lever's pull, or after the walk's stick move.
struct LetGo {
    bool afterPull;
    int frames;
};

// Plays the slot's solution up to its first walk's stick move, holds that walk and lets go as
// `letGo` says (before the rewind arms), plays on for 90 frames and hands `judge` the lever and
// where the character stands then.
void WalkToTheLever(int slot, LetGo letGo, const std::function<void(ObstacleManager&, const engine::Vec3&)>& judge) {
    const engine::Json solution = ReadSolution(slot);
    EXPECT_TRUE(solution.is_object() && solution.contains("events")) << SolutionFile(slot);
    // The events up to and with the first stick move: a tutorial tap, the first walk's press.
    engine::Json opening = {{"events", engine::Json::array()}};
    for (const engine::Json& e : solution["events"]) {
        opening["events"].push_back(e);
        if (e["type"] == "move") break;
    }
    engine::PointerScript script;
    std::vector<std::string> errors;
    EXPECT_TRUE(script.LoadJson(opening, SolutionFile(slot), errors));

    GameRun run;
    std::string error;
    EXPECT_TRUE(run.Start(slot, error)) << error;
    auto* game = run.world->scene().FindObjectOfType<InGameManager>(true);
    ObstacleManager* lever = game ? LeverOf(*game->m_stageObj[std::size_t(slot) - 1]) : nullptr;
    if (!lever) {
        ADD_FAILURE() << "slot " << slot << " has no lever";
        return;
    }
    PlayerManager* player = nullptr;
    const std::uint64_t moved = script.lastFrame();
    while (run.frame() <= moved) {
        script.Apply(run.frame(), run.world->input);
        run.Tick();
    }
    player = PlayerManager::uniqueInstance;
    if (letGo.afterPull) {
        if (!run.TickUntil([&] { return lever->m_isSwitchClick; }, 60)) {
            ADD_FAILURE() << "the walk never pulled the lever";
            return;
        }
    }
    for (int i = 0; i < letGo.frames; ++i) run.Tick();
    engine::PointerScript up;
    const engine::Json release = {{"events", {{{"frame", run.frame()}, {"type", "up"}}}}};
    EXPECT_TRUE(up.LoadJson(release, "release", errors));
    up.Apply(run.frame(), run.world->input);
    run.Tick();
    if (player->m_isRewinding) {
        ADD_FAILURE() << "the release came after the rewind armed";
        return;
    }
    for (int i = 0; i < 90; ++i) run.Tick();
    judge(*lever, player->transform().position());
}

class PieceLift : public testing::Test {
protected:
    static void SetUpTestSuite() { app::RegisterAllTypes(); }
};

TEST_F(PieceLift, TheAlcoveBlockRisingUnderTheCharacterLeavesItOnTheFloorOnTheLeverSide) {
    // The block that walls each alcove rises right behind the lever's trigger: let go at once or a
    // few frames after the pull, the character stands on the block's line as it comes up.
    for (int slot : {2, 30})
        for (int delay : {0, 2, 4}) {
            SCOPED_TRACE("slot " + std::to_string(slot) + ", let go " + std::to_string(delay) + " frames after the pull");
            WalkToTheLever(slot, {true, delay}, [](ObstacleManager& lever, const engine::Vec3& at) {
                EXPECT_LT(at.y, 0.3f) << "lifted onto the block, above the alcove walls";
                EXPECT_GT(at.y, -0.3f) << "fell off the floor";
                ASSERT_FALSE(lever.m_appearStandObj.empty());
                // The alcove block is the lever's first stand; its footprint, in its own turn.
                auto* box = lever.m_appearStandObj.front()->GetComponent<engine::BoxCollider>();
                ASSERT_NE(box, nullptr);
                const engine::WorldShape s = box->worldShape();
                const engine::Vec3 d = engine::Vec3(at.x - s.position.x, 0.f, at.z - s.position.z);
                const float lx = std::abs(glm::dot(d, s.rotation * engine::Vec3(1, 0, 0)));
                const float lz = std::abs(glm::dot(d, s.rotation * engine::Vec3(0, 0, 1)));
                EXPECT_TRUE(lx >= s.halfExtents.x + 0.8f || lz >= s.halfExtents.z + 0.8f)
                    << "the character stands on the block's footprint";
                const engine::Vec3 toLever = lever.transform().position() - s.position;
                EXPECT_GT(glm::dot(d, engine::Vec3(toLever.x, 0.f, toLever.z)), 0.f)
                    << "pushed out of the alcove, away from the lever";
            });
        }
}

TEST_F(PieceLift, TheCageRisingAroundTheLeverKeepsACharacterOnItsBarsInside) {
    // Stage 8: the lever stands in the middle of a cage, and its trigger reaches out to the bars:
    // let go about as the lever is pulled and the character stands on the bars' line as they rise.
    const int slot = 8;
    int pulls = 0;
    for (int held = 36; held <= 50; ++held) {
        SCOPED_TRACE("let go " + std::to_string(held) + " frames into the walk");
        WalkToTheLever(slot, {false, held}, [&](ObstacleManager& lever, const engine::Vec3& at) {
            ASSERT_NE(lever.m_tfPrision, nullptr);
            if (!lever.m_isSwitchClick) return;  // let go short of the lever: no cage
            ++pulls;
            // In the cage's own units its bars stand 10 out and 1.6 thick: inside ends at 9.2.
            const engine::Vec3 local = lever.m_tfPrision->InverseTransformPoint(at);
            EXPECT_LT(std::max(std::abs(local.x), std::abs(local.z)), 9.2f) << "the character is outside the cage";
            EXPECT_LT(at.y, 0.3f) << "lifted onto the bars";
        });
    }
    EXPECT_GT(pulls, 0) << "no walk reached the lever";
}

}  // namespace
