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
#include "engine/platform/Log.h"

namespace {

// Plays `slot`'s shipped solution in a world of this thread, from a fresh start of the stage;
// with `start`, waits there for the other thread before anything loads.
app::StageRun Play(int slot, std::latch* start = nullptr) {
    app::Options options;
    options.headless = true;
    app::ReplayHooks hooks;
    hooks.wantDump = true;
    if (start) hooks.beforeLoad = [start] { start->arrive_and_wait(); };
    return app::PlayStageSolution(slot, options, app::FindPaths(), hooks);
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
        const app::StageRun aloneA = Play(c.a);
        const app::StageRun aloneB = Play(c.b);
        ASSERT_TRUE(aloneA.error.empty()) << aloneA.error;
        ASSERT_TRUE(aloneB.error.empty()) << aloneB.error;
        ASSERT_TRUE(aloneA.cleared && aloneB.cleared) << "each solution clears its stage alone";

        engine::log::Capture log;
        std::latch start(2);
        app::StageRun a, b;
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
