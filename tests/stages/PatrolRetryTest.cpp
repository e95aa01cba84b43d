// A patrolling monster's beat is the same on every try: after a death the retry's patrol walks
// exactly as the first try's did, counted from the moment play starts, and the stage's solution,
// shifted to that moment, clears it. A pushed monster (mine mode, launched on its own timer from
// the try's first press) is held to the same: the retry launches it from its place on the same
// frame after the press. The stages with either are found in the game scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameRun.h"
#include "ShippedStages.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/scene/PointerScript.h"
#include "flow/InGameManager.h"
#include "level/MonsterManager.h"
#include "player/PlayerManager.h"

namespace {

bool IsPatrol(const MonsterManager& m) { return m.m_monsterType == eMonsterType::Patrol && !m.m_patrolPathTf.empty(); }
bool IsPushed(const MonsterManager& m) {
    return m.m_monsterType == eMonsterType::Mine && m.m_canMove && m.m_mineDirType != eMineDir::None;
}
using Kind = bool (*)(const MonsterManager&);

std::vector<MonsterManager*> Monsters(const engine::GameObject& stage, Kind kind) {
    std::vector<MonsterManager*> all, picked;
    stage.GetComponentsInChildren(all, /*includeInactive=*/true);
    for (MonsterManager* m : all)
        if (kind(*m)) picked.push_back(m);
    return picked;
}

// The slots with a monster of that kind.
std::vector<int> SlotsWith(Kind kind) {
    return SlotsWhere([kind](const engine::GameObject& stage) { return !Monsters(stage, kind).empty(); });
}

bool Playing() {
    return InGameManager::CurState() == eGameState::Start && PlayerManager::uniqueInstance &&
           PlayerManager::uniqueInstance->m_canTouch;
}

// Where each patrol stands on each of `frames` frames. With `a_press`, a finger rests on the
// stick all the while without moving it (the character stays where it is): the try's first press,
// which starts a pushed monster's clock.
std::vector<engine::Vec3> Trace(GameRun& run, const std::vector<MonsterManager*>& patrols, int frames, bool a_press) {
    std::vector<engine::Vec3> out;
    engine::PointerScript finger;
    std::vector<std::string> errors;
    const std::uint64_t from = run.frame();
    const engine::Json events = {{"events",
                                  {{{"frame", from}, {"type", "down"}, {"x", 0.5}, {"y", 0.6}},
                                   {{"frame", from + std::uint64_t(frames) - 1}, {"type", "up"}}}}};
    EXPECT_TRUE(finger.LoadJson(events, "finger", errors));
    for (int i = 0; i < frames; ++i) {
        if (a_press) finger.Apply(run.frame(), run.world->input);
        run.Tick();
        for (MonsterManager* m : patrols) out.push_back(m->transform().position());
    }
    return out;
}

void DieOnTheBeatAndSolveTheRetry(int slot, Kind kind, bool a_launched) {
    const engine::Json solution = ReadSolution(slot);
    ASSERT_TRUE(solution.is_object() && solution.contains("events")) << SolutionFile(slot);

    GameRun run;
    std::string error;
    ASSERT_TRUE(run.Start(slot, error)) << error;
    auto* game = run.world->scene().FindObjectOfType<InGameManager>(true);
    ASSERT_NE(game, nullptr);
    const std::vector<MonsterManager*> patrols = Monsters(*game->m_stageObj[std::size_t(slot) - 1], kind);
    ASSERT_FALSE(patrols.empty());

    ASSERT_TRUE(run.TickUntil(Playing, 900)) << "play never started";
    const std::uint64_t firstStart = run.frame();
    ASSERT_LE(firstStart, solution["events"][0]["frame"].get<std::uint64_t>())
        << "the solution's first press comes before play starts";
    // Standing on the start pad through more than one leg of the beat, so the patrol dies on a
    // later waypoint than the one it starts for (and a pushed monster has come to rest).
    constexpr int kWatched = 130;
    const std::vector<engine::Vec3> first = Trace(run, patrols, kWatched, a_launched);
    ASSERT_TRUE(Playing()) << "the patrol walked into the character on the start pad";
    PlayerManager::uniqueInstance->PlayerDeath();
    ASSERT_TRUE(run.TickUntil([] { return !Playing(); }, 5));
    ASSERT_TRUE(run.TickUntil(Playing, 600)) << "no retry after the death";
    const std::uint64_t retryStart = run.frame();

    const std::vector<engine::Vec3> retry = Trace(run, patrols, kWatched, a_launched);
    ASSERT_EQ(first.size(), retry.size());
    const std::size_t n = patrols.size();
    if (!a_launched) {
        for (std::size_t i = 0; i < first.size(); ++i)
            ASSERT_LT(glm::distance(first[i], retry[i]), 1e-3f)
                << "frame " << i / n << " of the retry: the beat is not the first try's";
    } else {
        // Launched on a timer from the try's first press and carried by the physics: each try it
        // waits in its place, goes on the same frame after the press and comes to rest in the
        // same place.
        for (std::size_t k = 0; k < n; ++k) {
            auto launch = [&](const std::vector<engine::Vec3>& t) {
                for (std::size_t i = k + n; i < t.size(); i += n)
                    if (glm::distance(t[i], t[k]) > 1e-3f) return int(i / n);
                return -1;
            };
            EXPECT_LT(glm::distance(first[k], retry[k]), 1e-3f) << "monster " << k << " starts the retry elsewhere";
            const int a = launch(first), b = launch(retry);
            ASSERT_GE(a, 0) << "monster " << k << " was never launched on the first try";
            EXPECT_EQ(a, b) << "monster " << k << " launched at frame " << a << " of the first try, " << b
                            << " of the retry";
            EXPECT_LT(glm::distance(first[first.size() - n + k], retry[retry.size() - n + k]), 0.1f)
                << "monster " << k << " comes to rest elsewhere on the retry";
        }
    }

    // The solution from the retry's start, each event as far from it as from the first start.
    PlayerManager::uniqueInstance->PlayerDeath();
    ASSERT_TRUE(run.TickUntil([] { return !Playing(); }, 5));
    ASSERT_TRUE(run.TickUntil(Playing, 600)) << "no retry after the second death";
    const std::uint64_t shift = run.frame() - firstStart;
    engine::PointerScript script;
    std::vector<std::string> errors;
    ASSERT_TRUE(script.LoadJson(solution, SolutionFile(slot), errors)) << (errors.empty() ? "" : errors.front());
    const std::uint64_t end = script.lastFrame() + shift + 600;
    while (run.frame() < end) {
        script.Apply(run.frame() - shift, run.world->input);
        run.Tick();
        if (game->m_realStageNum == slot + 1) return;
    }
    ADD_FAILURE() << "the solution did not clear the stage on the retry (played from frame " << retryStart << ")";
}

class PatrolRetry : public testing::Test {
protected:
    static void SetUpTestSuite() { app::RegisterAllTypes(); }
};

TEST_F(PatrolRetry, TheBeatIsTheSameOnTheRetryAndTheSolutionClearsIt) {
    const std::vector<int> slots = SlotsWith(IsPatrol);
    ASSERT_FALSE(slots.empty()) << "no stage has a patrolling monster";
    for (int slot : slots) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        DieOnTheBeatAndSolveTheRetry(slot, IsPatrol, false);
    }
}

TEST_F(PatrolRetry, APushedMonsterIsLaunchedAtTheSameMomentOnTheRetryAndTheSolutionClearsIt) {
    const std::vector<int> slots = SlotsWith(IsPushed);
    ASSERT_FALSE(slots.empty()) << "no stage has a pushed monster";
    for (int slot : slots) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        DieOnTheBeatAndSolveTheRetry(slot, IsPushed, true);
    }
}

}  // namespace
