// Reading a stage before moving costs nothing: the timed hazards (a pushed monster, a hunter)
// count from the try's first press, so the shipped solution clears its stage with the same moves
// however long the player looks before the first walk. The stages with timed hazards are found
// in the game scene. An enemy that a switch wakes must catch whoever stays where the stage says
// not to: else it threatens nobody and the stage's hurry is a sham.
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
#include "player/PlayerManager.h"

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

// Plays the slot's solution up to and with its `cut`-th event (counted from 1), then lets the
// finger stay as it is; true once the character dies standing on a floor (not by a fall) within
// `frames` frames.
bool CaughtAfter(int slot, std::size_t cut, int frames) {
    const engine::Json solution = ReadSolution(slot);
    if (!solution.is_object() || !solution.contains("events") || solution["events"].size() < cut) {
        ADD_FAILURE() << SolutionFile(slot) << " has fewer than " << cut << " events";
        return false;
    }
    engine::Json opening = {{"events", engine::Json::array()}};
    for (std::size_t i = 0; i < cut; ++i) opening["events"].push_back(solution["events"][i]);
    engine::PointerScript script;
    std::vector<std::string> errors;
    EXPECT_TRUE(script.LoadJson(opening, SolutionFile(slot), errors));
    GameRun run;
    std::string error;
    if (!run.Start(slot, error)) {
        ADD_FAILURE() << error;
        return false;
    }
    const std::uint64_t end = script.lastFrame() + std::uint64_t(frames);
    while (run.frame() < end) {
        script.Apply(run.frame(), run.world->input);
        run.Tick();
        const PlayerManager* player = PlayerManager::uniqueInstance;
        if (player && player->m_isDeath) {
            EXPECT_GT(player->transform().position().y, -1.f) << "the character fell instead";
            return true;
        }
    }
    return false;
}

class WokenEnemy : public testing::Test {
protected:
    static void SetUpTestSuite() { app::RegisterAllTypes(); }
};

TEST_F(WokenEnemy, CatchesWhoeverStaysWhereTheStageSaysNotTo) {
    struct Case {
        int slot;
        std::size_t cut;  // the events played: the solution's first ones
        const char* stays;
    };
    // Stage 14: the card's tap (2 events), the walk onto the switch and its release: the rewind
    // lands on the start floor and the character waits there for the mine that follows it home.
    // Stage 15: the walk up onto the switch, never let go: the herd sweeps the terrace.
    const Case cases[] = {{14, 5, "waits at the landing"}, {15, 2, "holds on at the switch"}};
    for (const Case& c : cases) {
        SCOPED_TRACE("slot " + std::to_string(c.slot) + ": " + c.stays);
        EXPECT_TRUE(CaughtAfter(c.slot, c.cut, 600)) << "the woken enemy never reached the character";
    }
}

}  // namespace
