// Reading a stage before moving costs nothing: the timed hazards (a pushed monster, a hunter)
// count from the try's first press, so the shipped solution clears its stage with the same moves
// however long the player looks before the first walk. The stages with timed hazards are found
// in the game scene.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "GameRun.h"
#include "ShippedStages.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/scene/PointerScript.h"
#include "flow/InGameManager.h"
#include "level/MonsterManager.h"

namespace {

bool HasTimedHazard(const engine::GameObject& stage) {
    std::vector<MonsterManager*> monsters;
    stage.GetComponentsInChildren(monsters, /*includeInactive=*/true);
    for (const MonsterManager* m : monsters)
        if (m->m_canMove && (m->m_monsterType == eMonsterType::Follow || m->m_monsterType == eMonsterType::Mine))
            return true;
    return false;
}

// Plays the slot's solution with every event `a_delay` frames later; the frame the stage was
// cleared on, or 0.
std::uint64_t ClearedWithDelay(int slot, std::uint64_t a_delay) {
    const engine::Json solution = ReadSolution(slot);
    engine::PointerScript script;
    std::vector<std::string> errors;
    if (!script.LoadJson(solution, SolutionFile(slot), errors)) {
        ADD_FAILURE() << SolutionFile(slot) << ": " << (errors.empty() ? "" : errors.front());
        return 0;
    }
    GameRun run;
    std::string error;
    if (!run.Start(slot, error)) {
        ADD_FAILURE() << error;
        return 0;
    }
    auto* game = run.world->scene().FindObjectOfType<InGameManager>(true);
    const std::uint64_t end = script.lastFrame() + a_delay + 600;
    while (run.frame() < end) {
        if (run.frame() >= a_delay) script.Apply(run.frame() - a_delay, run.world->input);
        run.Tick();
        if (game && game->m_realStageNum == slot + 1) return run.frame();
        if (InGameManager::CurState() == eGameState::End) return 0;  // died
    }
    return 0;
}

class LateStart : public testing::Test {
protected:
    static void SetUpTestSuite() { app::RegisterAllTypes(); }
};

TEST_F(LateStart, TheShippedMovesClearAStageWithTimedHazardsHoweverLateTheFirstWalk) {
    const std::vector<int> slots = SlotsWhere(HasTimedHazard);
    ASSERT_FALSE(slots.empty()) << "no stage has a timed hazard";
    for (int slot : slots) {
        for (std::uint64_t delay : {0u, 65u, 300u}) {
            SCOPED_TRACE("slot " + std::to_string(slot) + ", first walk " + std::to_string(delay) + " frames late");
            const std::uint64_t cleared = ClearedWithDelay(slot, delay);
            EXPECT_GT(cleared, 0u) << "the same moves did not clear the stage";
        }
    }
}

}  // namespace
