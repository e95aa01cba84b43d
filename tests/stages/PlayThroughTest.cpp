// One game from a fresh data directory through the real stage cycle: every stage played by its
// shipped solution as the game enters it, then on into the endless phase.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "EngineSetup.h"
#include "PlayThrough.h"
#include "flow/InGameManager.h"

namespace fs = std::filesystem;

namespace {

class PlayThroughTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { app::RegisterAllTypes(); }

    static app::Paths ShippedPaths() {
        app::Paths paths = app::FindPaths();
        paths.assets = STAGE_ASSET_DIR;
        paths.scenes = (fs::path(STAGE_ASSET_DIR) / "scenes").string();
        paths.resources = (fs::path(STAGE_ASSET_DIR) / "resources").string();
        return paths;
    }

    // A copy of the shipped assets (about a megabyte; the loader keeps every file inside the
    // assets folder, so links would not do) whose solutions `edit` may change.
    static app::Paths PathsWithSolutions(const std::string& name, const std::function<void(const fs::path&)>& edit) {
        const fs::path root = fs::path(STAGE_WORK_DIR) / name;
        fs::remove_all(root);
        fs::create_directories(root);
        fs::copy(STAGE_ASSET_DIR, root, fs::copy_options::recursive);
        edit(root / "stages" / "solutions");
        app::Paths paths = ShippedPaths();
        paths.assets = root.string();
        paths.scenes = (root / "scenes").string();
        paths.resources = (root / "resources").string();
        return paths;
    }
};

TEST_F(PlayThroughTest, EveryStageClearsInOrderAndTheEndlessPhaseFollows) {
    const app::PlayThroughResult r = app::RunPlayThrough(app::Options{}, ShippedPaths());
    ASSERT_TRUE(r.error.empty()) << r.error;
    ASSERT_GE(r.stageCount, InGameManager::kEndlessLastSlot);
    ASSERT_EQ(int(r.runs.size()), r.stageCount);
    for (std::size_t i = 0; i < r.runs.size(); ++i) {
        SCOPED_TRACE("displayed stage " + std::to_string(i + 1));
        EXPECT_EQ(r.runs[i].slot, int(i) + 1);  // a fresh game plays the slots in order
        EXPECT_TRUE(r.runs[i].error.empty()) << r.runs[i].error;
        EXPECT_TRUE(r.runs[i].cleared);
        EXPECT_GE(r.runs[i].rewinds, 1);  // every stage needs the rewind
    }
    EXPECT_EQ(r.finalShown, r.stageCount + 1);
    EXPECT_GE(r.finalSlot, InGameManager::kEndlessFirstSlot);
    EXPECT_LE(r.finalSlot, InGameManager::kEndlessLastSlot);
    EXPECT_TRUE(r.ok());
}

TEST_F(PlayThroughTest, AFailedOrMissingSolutionFailsTheRunButTheLaterStagesStillPlay) {
    struct Case {
        const char* name;
        const char* brokenFile;
        bool remove;  // remove the file instead of emptying its events
    };
    for (const Case c : {Case{"idle", "stage03.json", false}, Case{"missing", "stage04.json", true}}) {
        SCOPED_TRACE(c.name);
        const app::Paths paths = PathsWithSolutions(std::string("playthrough-") + c.name, [&](const fs::path& dir) {
            if (c.remove) fs::remove(dir / c.brokenFile);
            else std::ofstream(dir / c.brokenFile) << R"({"events": [{"frame": 1, "type": "up"}]})";
        });
        const app::PlayThroughResult r = app::RunPlayThrough(app::Options{}, paths);
        ASSERT_TRUE(r.error.empty()) << r.error;
        ASSERT_EQ(int(r.runs.size()), r.stageCount);
        const int broken = c.remove ? 4 : 3;
        for (const app::StageRun& run : r.runs) {
            SCOPED_TRACE("slot " + std::to_string(run.slot));
            EXPECT_EQ(run.cleared, run.slot != broken);
            EXPECT_EQ(run.error.empty(), !c.remove || run.slot != broken);
        }
        EXPECT_EQ(r.finalShown, r.stageCount + 1);
        EXPECT_FALSE(r.ok());
    }
}

}  // namespace
