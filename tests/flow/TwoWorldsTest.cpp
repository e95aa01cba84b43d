// Two games at once, one per thread. Everything a game keeps in static fields (the managers'
// instances, the sound switches, the variant flag, the SDK stand-ins, the reporting package)
// belongs to its world, and the engine's shared caches load behind locks; so two stages played
// side by side each end exactly as the same stage played alone.
#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>

#include "EngineSetup.h"
#include "StageSolutions.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/PointerScript.h"
#include "engine/scene/StateDump.h"
#include "flow/InGameManager.h"
#include "player/PlayerManager.h"

namespace {

// A solution gets this long after its last event to reach the next stage.
constexpr std::uint64_t kGraceFrames = 600;

struct Played {
    bool cleared = false;
    std::uint64_t frames = 0;
    int rewinds = 0;
    std::string dump;  // the state dump of the frame the next stage was entered
    std::string error;
};

// Plays `slot`'s shipped solution in a world of this thread, from a fresh start of the stage;
// with `start`, waits there for the other thread before the game scene loads.
Played Play(int slot, std::latch* start = nullptr) {
    Played out;
    const app::Paths paths = app::FindPaths();
    app::Options options;
    options.headless = true;
    engine::PointerScript script;
    std::vector<std::string> errors;
    if (!script.LoadFile(app::SolutionPath(paths, slot), errors)) {
        out.error = errors.empty() ? "no solution" : errors.front();
        if (start) start->count_down();
        return out;
    }
    engine::PrefsStore prefs;
    prefs.Open(":memory:");
    prefs.SetInt("CurStage", slot);
    prefs.SetInt("RealCurStage", slot);
    prefs.SetInt("IsItFirstTime", 1);
    engine::World world;
    world.random.Seed(options.seed);
    if (start) start->arrive_and_wait();
    auto platform = app::LoadHeadlessGameScene(world, prefs, options, paths, out.error);
    if (!platform) return out;
    bool sawClear = false, wasRewinding = false;
    const std::uint64_t limit = script.lastFrame() + kGraceFrames;
    for (std::uint64_t f = 0; f < limit && !out.cleared; ++f) {
        script.Apply(world.time.frameCount, world.input);
        world.Tick(float(options.dt));
        // Read through this thread's world: the other thread's game has instances of its own.
        if (PlayerManager* player = PlayerManager::uniqueInstance) {
            if (player->m_isRewinding && !wasRewinding) ++out.rewinds;
            wasRewinding = player->m_isRewinding;
        }
        InGameManager* game = InGameManager::uniqueInstance;
        if (!game) continue;
        sawClear |= game->m_curGameState == eGameState::Clear;
        out.cleared = sawClear && game->m_realStageNum == slot + 1;
    }
    out.frames = world.time.frameCount;
    out.dump = engine::StateDump::ToText(engine::StateDump::Dump(world));
    world.Quit();
    return out;
}

class TwoWorlds : public testing::Test {
protected:
    static void SetUpTestSuite() {
        engine::log::SetStderr(false);
        // Before any thread runs a world.
        app::RegisterAllTypes();
    }
};

TEST_F(TwoWorlds, TwoStagesPlayedAtOnceEachEndAsWhenPlayedAlone) {
    struct Case {
        const char* what;
        int a, b;
    };
    const Case cases[] = {
        // A chasing monster on a nav mesh beside a cannon flight: different pieces, routines and
        // tweens in each world.
        {"stage 16 beside stage 21", 16, 21},
        // The same stage twice: any state the two games shared would be written twice a frame.
        {"stage 11 beside itself", 11, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Played aloneA = Play(c.a);
        const Played aloneB = Play(c.b);
        ASSERT_TRUE(aloneA.error.empty()) << aloneA.error;
        ASSERT_TRUE(aloneB.error.empty()) << aloneB.error;
        ASSERT_TRUE(aloneA.cleared && aloneB.cleared) << "each solution clears its stage alone";

        engine::log::Capture log;
        std::latch start(2);
        Played a, b;
        std::thread ta([&] { a = Play(c.a, &start); });
        std::thread tb([&] { b = Play(c.b, &start); });
        ta.join();
        tb.join();

        for (const auto& [side, played, alone] :
             {std::tuple{"first", &a, &aloneA}, std::tuple{"second", &b, &aloneB}}) {
            SCOPED_TRACE(side);
            ASSERT_TRUE(played->error.empty()) << played->error;
            EXPECT_TRUE(played->cleared);
            EXPECT_EQ(played->frames, alone->frames);
            EXPECT_EQ(played->rewinds, alone->rewinds);
            EXPECT_TRUE(played->dump == alone->dump) << "the state dump differs from the lone run's";
        }
        EXPECT_FALSE(log.Contains(engine::log::Level::Error, "registered on a second thread"));
    }
}

}  // namespace
