// A retry after a switch dropped its stands brings the whole stage back: the stands that fell
// and switched themselves off stand again, and the stage's solution clears it on that retry.
// The stages with dropping stands are found in the game scene, so this follows the stage data.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "GameRun.h"
#include "ShippedStages.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/PointerScript.h"
#include "engine/ui/Button.h"
#include "flow/InGameManager.h"
#include "level/GolemManager.h"
#include "level/MineManager.h"
#include "level/ObstacleManager.h"
#include "player/PlayerManager.h"

namespace {

// The switches of a stage that drop stands when pressed.
std::vector<ObstacleManager*> DroppingSwitches(const engine::GameObject& stage) {
    std::vector<ObstacleManager*> all, dropping;
    stage.GetComponentsInChildren(all, /*includeInactive=*/true);
    for (ObstacleManager* o : all)
        if (!o->m_disappearStandObj.empty()) dropping.push_back(o);
    return dropping;
}

// The other switches and levers that raise one of the stands the dropping switches drop.
std::vector<ObstacleManager*> RaisingSwitches(const engine::GameObject& stage, const std::vector<ObstacleManager*>& droppers) {
    std::vector<ObstacleManager*> all, raising;
    stage.GetComponentsInChildren(all, /*includeInactive=*/true);
    for (ObstacleManager* o : all) {
        bool raisesADroppedStand = false;
        for (engine::GameObject* up : o->m_appearStandObj)
            for (ObstacleManager* d : droppers)
                for (engine::Rigidbody* down : d->m_disappearStandObj) raisesADroppedStand |= up == &down->gameObject();
        if (raisesADroppedStand && o->m_disappearStandObj.empty()) raising.push_back(o);
    }
    return raising;
}

enum class Retry { Button, Death };

// Presses the stage's dropping switches, lets every fall end, retries, then plays the stage's
// solution from the retry (shifted so its events keep their distance from the stage reset) and
// tells whether the stage was cleared.
void DropRetryAndSolve(int slot, Retry how) {
    const engine::Json solution = ReadSolution(slot);
    ASSERT_TRUE(solution.is_object() && solution.contains("events")) << SolutionFile(slot);
    engine::PointerScript script;
    std::vector<std::string> errors;
    ASSERT_TRUE(script.LoadJson(solution, SolutionFile(slot), errors)) << (errors.empty() ? "" : errors.front());

    GameRun run;
    std::string error;
    ASSERT_TRUE(run.Start(slot, error)) << error;
    auto* game = run.world->scene().FindObjectOfType<InGameManager>(true);
    ASSERT_NE(game, nullptr);
    engine::GameObject* stage = game->m_stageObj[std::size_t(slot) - 1];
    const std::vector<ObstacleManager*> switches = DroppingSwitches(*stage);
    ASSERT_FALSE(switches.empty());
    auto allArmed = [&] {
        for (ObstacleManager* s : switches)
            if (s->m_isSwitchClick) return false;
        return true;
    };

    // The stage reset re-arms the switches; marking them used first shows when the stage entry's
    // reset runs, which is where the solution's frames count from.
    run.Tick();
    for (ObstacleManager* s : switches) s->m_isSwitchClick = true;
    ASSERT_TRUE(run.TickUntil(allArmed, 120)) << "the stage entry did not reset the switches";
    const std::uint64_t entryReset = run.frame() - 1;
    // What the stage entry made of each stand that a switch drops (a stand that a switch raises
    // first starts hidden below the floor).
    struct StandState {
        bool shown;
        engine::Vec3 place;
        bool operator==(const StandState& o) const {
            return shown == o.shown && glm::length(place - o.place) < 1e-3f;
        }
    };
    auto stands = [&] {
        std::vector<StandState> out;
        for (ObstacleManager* s : switches)
            for (engine::Rigidbody* stand : s->m_disappearStandObj)
                out.push_back({stand->gameObject().activeSelf(), stand->transform().localPosition()});
        return out;
    };
    const std::vector<StandState> atEntry = stands();

    // Up to the first moment of play, the solution's own taps run as written: they close the
    // stage's tutorial popup where it has one. The rest is played after the retry.
    PlayerManager* player = PlayerManager::uniqueInstance;
    ASSERT_NE(player, nullptr);
    bool held = false;
    while (!(InGameManager::CurState() == eGameState::Start && player->m_canTouch && !held)) {
        ASSERT_LT(run.frame(), 900u) << "play never started";
        for (const engine::PointerScript::Event& e : script.events())
            if (e.frame == run.frame()) held = e.type != engine::PointerScript::Type::Up;
        script.Apply(run.frame(), run.world->input);
        run.Tick();
    }
    const std::uint64_t playedUpTo = run.frame();
    // A tap on the title starts play for good: the title gives way to the in-play buttons.
    engine::PointerScript tap;
    const engine::Json tapEvents = {{"events",
                                     {{{"frame", playedUpTo}, {"type", "down"}, {"x", 0.5}, {"y", 0.5}},
                                      {{"frame", playedUpTo + 2}, {"type", "up"}}}}};
    ASSERT_TRUE(tap.LoadJson(tapEvents, "tap", errors));
    for (int i = 0; i < 3; ++i) {
        tap.Apply(run.frame(), run.world->input);
        run.Tick();
    }

    engine::Collider* body = player->GetComponent<engine::Collider>();
    ASSERT_NE(body, nullptr);
    // The guards and mines a switch wakes would end the try while the stands fall (the character
    // stands still all that time): they sleep through this part and are given back for the replay.
    const std::vector<ObstacleManager*> raisers = RaisingSwitches(*stage, switches);
    std::vector<ObstacleManager*> waking = switches;
    waking.insert(waking.end(), raisers.begin(), raisers.end());
    std::vector<std::pair<std::vector<GolemManager*>, std::vector<MineManager*>>> woken;
    for (ObstacleManager* s : waking) {
        woken.emplace_back(s->m_golemMgr, s->m_mineMgr);
        s->m_golemMgr.clear();
        s->m_mineMgr.clear();
    }
    // Stands that only a switch brings up are raised first, so that they have something to drop.
    for (ObstacleManager* s : raisers) s->OnTriggerEnter(*body);
    if (!raisers.empty())
        for (int i = 0; i < 3 * 60; ++i) run.Tick();
    for (ObstacleManager* s : switches)
        for (engine::Rigidbody* stand : s->m_disappearStandObj)
            ASSERT_TRUE(stand->gameObject().activeSelf()) << stand->gameObject().name() << " never stood";
    for (ObstacleManager* s : switches) s->OnTriggerEnter(*body);

    // Each dropped stand falls for 10 s and then switches itself off.
    for (int i = 0; i < 11 * 60; ++i) run.Tick();
    ASSERT_EQ(InGameManager::CurState(), eGameState::Start) << "the character died while the stands fell";
    for (ObstacleManager* s : switches)
        for (engine::Rigidbody* stand : s->m_disappearStandObj)
            ASSERT_FALSE(stand->gameObject().activeSelf()) << stand->gameObject().name() << " is still falling";

    std::uint64_t retryReset = 0;
    if (how == Retry::Button) {
        ASSERT_NE(game->m_retryButton, nullptr);
        game->m_retryButton->Press();
        ASSERT_TRUE(allArmed()) << "the retry button did not reset the stage";
        retryReset = run.frame() - 1;
    } else {
        player->PlayerDeath();
        ASSERT_TRUE(run.TickUntil(allArmed, 300)) << "the retry after a death did not reset the stage";
        retryReset = run.frame() - 1;
    }
    EXPECT_TRUE(stands() == atEntry) << "the dropped stands are not back as the stage entry left them";
    for (std::size_t i = 0; i < waking.size(); ++i) {
        waking[i]->m_golemMgr = woken[i].first;
        waking[i]->m_mineMgr = woken[i].second;
    }

    engine::Json rest = {{"events", engine::Json::array()}};
    for (const engine::Json& e : solution["events"])
        if (e["frame"].get<std::uint64_t>() >= playedUpTo) rest["events"].push_back(e);
    ASSERT_TRUE(script.LoadJson(rest, SolutionFile(slot), errors));
    const std::uint64_t shift = retryReset - entryReset;
    const std::uint64_t end = script.lastFrame() + shift + 600;
    bool sawClear = false;
    while (run.frame() < end) {
        if (run.frame() >= shift) script.Apply(run.frame() - shift, run.world->input);
        run.Tick();
        sawClear |= InGameManager::CurState() == eGameState::Clear;
        if (sawClear && game->m_realStageNum == slot + 1) return;
    }
    ADD_FAILURE() << "the solution did not clear the stage after the retry";
}

class StageRetry : public testing::Test {
protected:
    static void SetUpTestSuite() { app::RegisterAllTypes(); }
};

TEST_F(StageRetry, DroppedStandsComeBackAndTheStageCanBeCleared) {
    const std::vector<int> slots = SlotsWhere([](const engine::GameObject& stage) { return !DroppingSwitches(stage).empty(); });
    ASSERT_FALSE(slots.empty()) << "no stage drops stands";
    for (int slot : slots) {
        for (Retry how : {Retry::Button, Retry::Death}) {
            SCOPED_TRACE("slot " + std::to_string(slot) + (how == Retry::Button ? ", retry button" : ", death"));
            DropRetryAndSolve(slot, how);
        }
    }
}

}  // namespace
