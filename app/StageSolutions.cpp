/*
 * Plays recorded pointer scripts against the real game scene, without a window, and judges from
 * the game's live state whether the stage was cleared. PlaySolutions picks the slots and prints
 * the results, while PlayStageSolution gives each slot a new in-memory store and a new world. The
 * game manager and the player are reached through static instances, so replays run one after
 * another, and each ends with World::Quit before the next world is made.
 */
#include "StageSolutions.h"

#include <cstdio>
#include <filesystem>

#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/PointerScript.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/StateDump.h"
#include "flow/InGameManager.h"
#include "player/PlayerManager.h"

namespace app {

namespace {
// A solution gets this long after its last event to reach the next stage (the portal's fly-in
// and the camera's zoom take about two seconds).
constexpr std::uint64_t kGraceFrames = 600;
}  // namespace

// The world keeps a pointer to `prefs`, so the store must outlive it; the callers here declare the
// store before the world, which destroys them in the right order. Values the scene should start
// from must be in the store before this call.
std::unique_ptr<Platform> LoadHeadlessGameScene(engine::World& world, engine::PrefsStore& prefs, const Options& options,
                                                const Paths& paths, std::string& error) {
    world.prefs = &prefs;
    world.synchronousLoads = true;
    engine::SceneLoader::InstallSceneSource(world, paths.scenes);
    Options headless = options;
    headless.headless = true;
    auto platform = CreatePlatform(world, headless, paths, error);
    if (!platform || !world.LoadSceneNow(kGameScene, &error)) {
        // Makes sure a null result comes with a non-empty error, which PlaySolutions relies on to
        // tell a stage that could not run from one that was not cleared.
        if (error.empty()) error = "the game scene did not load";
        return nullptr;
    }
    return platform;
}

// Slot numbers are padded to two digits: slot 7 gives stage07.json and slot 12 gives stage12.json.
std::string SolutionPath(const Paths& paths, int slot) {
    char name[32];
    std::snprintf(name, sizeof name, "stage%02d.json", slot);
    return (std::filesystem::path(paths.assets) / "stages" / "solutions" / name).string();
}

StageRun PlayStageSolution(int slot, const Options& options, const Paths& paths, const ReplayHooks& hooks) {
    if (hooks.beforeLoad) hooks.beforeLoad();
    StageRun run;
    run.slot = slot;
    engine::PointerScript script;
    std::vector<std::string> errors;
    // The script is read before the world is built, so a slot without a usable solution costs no
    // scene load. Just the first of several load errors is kept.
    if (!script.LoadFile(SolutionPath(paths, slot), errors)) {
        run.error = errors.empty() ? "no solution" : errors.front();
        return run;
    }
    // A replay never touches the player's saved progress.
    engine::PrefsStore prefs;
    prefs.Open(":memory:");
    // The same three values that --stage writes: the game starts on `slot` as a returning player.
    prefs.SetInt("CurStage", slot);
    prefs.SetInt("RealCurStage", slot);
    prefs.SetInt("IsItFirstTime", 1);

    engine::World world;
    // Seeded before the scene loads, so random draws made while loading repeat from run to run as
    // well.
    world.random.Seed(options.seed);
    auto platform = LoadHeadlessGameScene(world, prefs, options, paths, run.error);
    if (!platform) return run;
    bool sawClear = false, wasRewinding = false;
    // A script whose last event is on frame 300 gets at most 900 ticks.
    const std::uint64_t limit = script.lastFrame() + kGraceFrames;
    for (std::uint64_t f = 0; f < limit; ++f) {
        // Input is applied before the tick, so the frame's events are seen by the frame they are
        // meant for.
        script.Apply(world.time.frameCount, world.input);
        world.Tick(float(options.dt));
        InGameManager* game = InGameManager::uniqueInstance;
        PlayerManager* player = PlayerManager::uniqueInstance;
        if (player) {
            // Counts the change from not rewinding to rewinding, not the frames spent in it: off,
            // on, on, off, on makes 2 rewinds.
            if (player->m_isRewinding && !wasRewinding) ++run.rewinds;
            wasRewinding = player->m_isRewinding;
        }
        if (!game) continue;
        // Latched, because the game may have left the Clear state by the time the stage number
        // moves on. Slot 3 counts as cleared once Clear has been seen and m_realStageNum is 4; the
        // number alone is not enough.
        sawClear |= game->m_curGameState == eGameState::Clear;
        if (sawClear && game->m_realStageNum == slot + 1) {
            run.cleared = true;
            run.frames = world.time.frameCount;
            break;
        }
    }
    if (!run.cleared) run.frames = world.time.frameCount;
    // The count and the dump are taken while the scene is still live, before Quit.
    if (InGameManager* game = InGameManager::uniqueInstance) run.interstitials = game->m_totalIsCount;
    if (hooks.wantDump) run.dump = engine::StateDump::ToText(engine::StateDump::Dump(world));
    world.Quit();
    return run;
}

int GameSceneStageCount(const Options& options, const Paths& paths) {
    engine::PrefsStore prefs;
    prefs.Open(":memory:");
    engine::World world;
    std::string error;
    auto platform = LoadHeadlessGameScene(world, prefs, options, paths, error);
    if (!platform) return 0;
    const InGameManager* game = world.scene().FindObjectOfType<InGameManager>(true);
    const int count = game ? int(game->m_stageObj.size()) : 0;
    world.Quit();
    return count;
}

int PlaySolutions(const Options& options, const Paths& paths) {
    std::vector<int> slots;
    if (options.stage > 0) {
        slots.push_back(options.stage);
    } else {
        // Every stage of the game scene, so a stage shipped without its solution is reported;
        // and any further solution file, so one left behind by a removed stage is too.
        const int stages = GameSceneStageCount(options, paths);
        // With 10 stages and solution files up to stage12.json, slots 1 to 12 are listed; the scan
        // ends at the first slot past the stage count that has no file. If the scene does not
        // load, the count is 0 and the files alone decide.
        for (int s = 1; s <= stages || std::filesystem::exists(SolutionPath(paths, s)); ++s) slots.push_back(s);
    }
    if (slots.empty()) {
        std::fprintf(stderr, "stepback: no stage solutions found under %s\n",
                     (std::filesystem::path(paths.assets) / "stages" / "solutions").string().c_str());
        return 1;
    }
    int failed = 0;
    for (int slot : slots) {
        StageRun r = PlayStageSolution(slot, options, paths);
        if (!r.error.empty()) {
            std::printf("stage %2d: not run (%s)\n", slot, r.error.c_str());
            ++failed;
        } else if (r.cleared) {
            std::printf("stage %2d: cleared in %llu frames, %d rewind%s", slot, (unsigned long long)r.frames,
                        r.rewinds, r.rewinds == 1 ? "" : "s");
            if (r.interstitials > 0)
                std::printf(", %d interstitial%s", r.interstitials, r.interstitials == 1 ? "" : "s");
            std::printf("\n");
        } else {
            std::printf("stage %2d: NOT cleared after %llu frames, %d rewind%s\n", slot,
                        (unsigned long long)r.frames, r.rewinds, r.rewinds == 1 ? "" : "s");
            ++failed;
        }
        // Shows each result as soon as its replay ends, even when the output goes to a pipe.
        std::fflush(stdout);
    }
    // `failed` grows by at most one per slot, so the unsigned subtraction cannot wrap.
    std::printf("%zu passed, %d failed\n", slots.size() - failed, failed);
    return failed == 0 ? 0 : 1;
}

}  // namespace app
