// A reset gives the same stage as entering it: for every stage and every way the level is reset
// (the in-play retry button, a death, the fail panel's retry, the development retry), pressed at a
// few moments of a played try, the 150 frames after the reset put every enemy, every piece and
// the character where the 150 frames after the stage entry put them, under the same input. The
// input is the stage's solution, each event as far from the reset as it is from the entry.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "GameRun.h"
#include "ShippedStages.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/PointerScript.h"
#include "engine/ui/Button.h"
#include "flow/InGameManager.h"
#include "flow/ResetPos.h"
#include "level/GolemManager.h"
#include "player/PlayerManager.h"

namespace {

constexpr int kCompared = 150;

enum class Path { RetryButton, Death, FailPanel, DevRetry };
const char* Name(Path p) {
    switch (p) {
        case Path::RetryButton: return "retry button";
        case Path::Death: return "death";
        case Path::FailPanel: return "fail panel retry";
        case Path::DevRetry: return "development retry";
    }
    return "";
}

// What is compared on one frame: the place and activity of everything a reset puts back (every
// object with a reset, every body of the stage) and of the character.
struct Frame {
    std::vector<engine::Vec3> place;
    std::vector<bool> active;
};

class Watched {
public:
    Watched(engine::GameObject& stage, PlayerManager& player) {
        std::vector<ResetPos*> resets;
        stage.GetComponentsInChildren(resets, /*includeInactive=*/true);
        for (ResetPos* r : resets) Add(r->gameObject());
        std::vector<engine::Rigidbody*> bodies;
        stage.GetComponentsInChildren(bodies, /*includeInactive=*/true);
        for (engine::Rigidbody* b : bodies) Add(b->gameObject());
        Add(player.gameObject());
    }
    Frame Take() const {
        Frame f;
        for (const engine::GameObject* o : objects_) {
            f.place.push_back(o->transform().position());
            f.active.push_back(o->activeInHierarchy());
        }
        return f;
    }
    const engine::GameObject& at(std::size_t i) const { return *objects_[i]; }

private:
    void Add(engine::GameObject& o) {
        for (const engine::GameObject* seen : objects_)
            if (seen == &o) return;
        objects_.push_back(&o);
    }
    std::vector<const engine::GameObject*> objects_;
};

std::string Text(engine::Vec3 v, bool active) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")" +
           (active ? "" : " hidden");
}

// The first difference between two traces, or an empty text.
std::string FirstDifference(const std::vector<Frame>& fresh, const std::vector<Frame>& reset, const Watched& watched) {
    for (std::size_t f = 0; f < fresh.size() && f < reset.size(); ++f) {
        for (std::size_t i = 0; i < fresh[f].place.size(); ++i) {
            const float d = glm::distance(fresh[f].place[i], reset[f].place[i]);
            if (d > 1e-3f || fresh[f].active[i] != reset[f].active[i])
                return "frame " + std::to_string(f + 1) + " after the reset: " + watched.at(i).name() + " at " +
                       Text(reset[f].place[i], reset[f].active[i]) + ", after the entry at " +
                       Text(fresh[f].place[i], fresh[f].active[i]);
        }
    }
    return "";
}

// One played stage: the solution's finger, counted from the last reset.
class Try {
public:
    Try(int slot, GameRun& run, const engine::Json& solution) : slot_(slot), run_(run) {
        std::vector<std::string> errors;
        loaded_ = script_.LoadJson(solution, SolutionFile(slot), errors);
        game_ = run.world->scene().FindObjectOfType<InGameManager>(true);
        player_ = run.world->scene().FindObjectOfType<PlayerManager>(true);
    }
    bool ok() const { return loaded_ && game_ && player_; }
    InGameManager& game() { return *game_; }
    PlayerManager& player() { return *player_; }

    // Ticks until the stage entry's reset (the character's respawn clears its death flag); the
    // solution's frames count from the frame that ran it.
    bool TickToEntryReset() {
        player_->m_isDeath = true;
        if (!run_.TickUntil([this] { return !player_->m_isDeath; }, 200)) return false;
        entryReset_ = run_.frame() - 1;
        lastReset_ = entryReset_;
        return true;
    }
    // One frame of play: the solution's events of this moment after the last reset.
    void Tick() {
        const std::uint64_t since = run_.frame() - lastReset_;
        const std::uint64_t at = entryReset_ + since;
        for (const engine::PointerScript::Event& e : script_.events())
            if (e.frame == at) held_ = e.type != engine::PointerScript::Type::Up;
        script_.Apply(at, run_.world->input);
        run_.Tick();
    }
    std::vector<Frame> Trace(const Watched& watched) {
        std::vector<Frame> out;
        for (int i = 0; i < kCompared; ++i) {
            Tick();
            out.push_back(watched.Take());
        }
        return out;
    }
    // Plays on to `a_frames` frames after the last reset, lifts a held finger (the buttons take
    // no press from a walking character) and resets the level by `a_path`.
    ::testing::AssertionResult PlayAndReset(std::uint64_t a_frames, Path a_path) {
        while (run_.frame() - lastReset_ < a_frames) Tick();
        // In a cannon's flight the retry button waits for the landing; the player presses it then.
        if (a_path == Path::RetryButton && game_->m_retryButton)
            for (int i = 0; i < 300 && player_->m_isOnCanon; ++i) Tick();
        if (held_) {
            run_.world->input.QueueUp();
            run_.Tick();
            held_ = false;
        }
        if (game_->m_realStageNum != slot_ || InGameManager::CurState() == eGameState::Clear)
            return ::testing::AssertionFailure() << "the stage was left before the reset";
        // The respawn clears the death flag: set, it shows whether the reset ran.
        player_->m_isDeath = true;
        switch (a_path) {
            case Path::RetryButton:
                if (!game_->m_retryButton) return ::testing::AssertionFailure() << "no retry button";
                if (!game_->m_retryButton->isActiveAndEnabled() || !game_->m_retryButton->interactable)
                    return ::testing::AssertionFailure() << "the retry button is " << (game_->m_retryButton->interactable ? "hidden" : "disabled");
                game_->m_retryButton->Press();
                break;
            case Path::FailPanel:
                if (!game_->m_failObj || !game_->m_failRetryButton) return ::testing::AssertionFailure() << "no fail panel";
                // The panel's production brings its buttons in over a while; the press is its handler.
                game_->m_failObj->SetActive(true);
                game_->m_failRetryButton->onClick.Invoke();
                if (game_->m_failObj->activeSelf()) return ::testing::AssertionFailure() << "the fail panel stays";
                break;
            case Path::DevRetry:
                // The development buttons are hidden in the shipped scene; their handler is wired.
                if (!game_->m_retryButtonTmp) return ::testing::AssertionFailure() << "no development retry";
                game_->m_retryButtonTmp->onClick.Invoke();
                break;
            case Path::Death:
                player_->m_isDeath = false;
                player_->PlayerDeath();
                if (!run_.TickUntil([this] { return player_->m_isDeath; }, 5))
                    return ::testing::AssertionFailure() << "the character did not die";
                if (!run_.TickUntil([this] { return !player_->m_isDeath; }, 300))
                    return ::testing::AssertionFailure() << "no reset after the death";
                lastReset_ = run_.frame() - 1;
                return ::testing::AssertionSuccess();
        }
        if (player_->m_isDeath) return ::testing::AssertionFailure() << "the press did not reset the level";
        lastReset_ = run_.frame() - 1;
        return ::testing::AssertionSuccess();
    }
    // The one thing a reset keeps on purpose: a patrolling golem heads on for the waypoint it
    // was making for. Set back here, the rest of the stage must match the entry's.
    void RewindGolemPatrols(const engine::GameObject& stage) {
        std::vector<GolemManager*> golems;
        stage.GetComponentsInChildren(golems, /*includeInactive=*/true);
        for (GolemManager* g : golems) g->m_pos = 0;
    }

private:
    int slot_;
    GameRun& run_;
    engine::PointerScript script_;
    bool loaded_ = false;
    InGameManager* game_ = nullptr;
    PlayerManager* player_ = nullptr;
    std::uint64_t entryReset_ = 0, lastReset_ = 0;
    bool held_ = false;
};

class SameStage : public testing::Test {
protected:
    static void SetUpTestSuite() { app::RegisterAllTypes(); }
};

TEST_F(SameStage, EveryResetPathGivesTheStageOfAFreshEntry) {
    const std::vector<int> slots = SlotsWhere([](const engine::GameObject&) { return true; });
    ASSERT_FALSE(slots.empty());
    for (int slot : slots) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        const engine::Json solution = ReadSolution(slot);
        ASSERT_TRUE(solution.is_object() && solution.contains("events")) << SolutionFile(slot);
        std::vector<Frame> fresh;
        {
            GameRun run;
            std::string error;
            ASSERT_TRUE(run.Start(slot, error)) << error;
            // A player who has been past the title: the in-play buttons show from the start.
            run.prefs.SetInt("IsFirstEnter", 1);
            Try t(slot, run, solution);
            ASSERT_TRUE(t.ok());
            ASSERT_TRUE(t.TickToEntryReset()) << "the stage entry never reset the level";
            fresh = t.Trace(Watched(*t.game().m_stageObj[std::size_t(slot) - 1], t.player()));
        }
        for (Path path : {Path::RetryButton, Path::Death, Path::FailPanel, Path::DevRetry}) {
            SCOPED_TRACE(Name(path));
            GameRun run;
            std::string error;
            ASSERT_TRUE(run.Start(slot, error)) << error;
            // A player who has been past the title: the in-play buttons show from the start.
            run.prefs.SetInt("IsFirstEnter", 1);
            Try t(slot, run, solution);
            ASSERT_TRUE(t.ok());
            ASSERT_TRUE(t.TickToEntryReset()) << "the stage entry never reset the level";
            const Watched watched(*t.game().m_stageObj[std::size_t(slot) - 1], t.player());
            // Each moment counts from the reset before it: during the camera intro (the buttons
            // only), early in the first walk and later in the try, on different frames of the
            // fixed physics step. A death needs play to be on.
            const std::vector<std::uint64_t> moments =
                path == Path::Death ? std::vector<std::uint64_t>{70, 113, 171} : std::vector<std::uint64_t>{40, 113, 171};
            for (std::uint64_t moment : moments) {
                SCOPED_TRACE("reset " + std::to_string(moment) + " frames after the one before");
                ASSERT_TRUE(t.PlayAndReset(moment, path));
                t.RewindGolemPatrols(*t.game().m_stageObj[std::size_t(slot) - 1]);
                const std::string diff = FirstDifference(fresh, t.Trace(watched), watched);
                EXPECT_TRUE(diff.empty()) << diff;
                if (!diff.empty()) break;
            }
        }
    }
}

}  // namespace
