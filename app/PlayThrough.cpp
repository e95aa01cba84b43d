#include "PlayThrough.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/core/World.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/PointerScript.h"
#include "flow/InGameManager.h"
#include "player/PlayerManager.h"

namespace app {

namespace {

// After a solution's last event the stage has this long to be cleared (the portal's fly-in and
// the camera's zoom take about two seconds), and the next stage this long to be entered.
constexpr std::uint64_t kGraceFrames = 600;
// A solution's frames count from the first frame of a fresh start of its stage, where the game
// manager's ready routine begins: frame 0 is that tick, so its events line up with the tick in
// which the play-through's game began the same routine.
constexpr std::uint64_t kReadyFrameOfFreshStart = 0;

// A data directory of its own, removed afterwards: the player's progress is never touched and
// every run starts as a first install.
class FreshDataDir {
public:
    FreshDataDir() {
        std::error_code ec;
        std::string pattern = (std::filesystem::temp_directory_path(ec) / "stepback-playthrough-XXXXXX").string();
        if (ec) pattern = "/tmp/stepback-playthrough-XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data())) path_ = buf.data();
    }
    ~FreshDataDir() {
        if (path_.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    FreshDataDir(const FreshDataDir&) = delete;
    FreshDataDir& operator=(const FreshDataDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace

bool PlayThroughResult::ok() const {
    if (!error.empty() || stageCount == 0 || int(runs.size()) != stageCount) return false;
    for (const StageRun& r : runs)
        if (!r.cleared) return false;
    return finalShown == stageCount + 1 && finalSlotInRange;
}

PlayThroughResult RunPlayThrough(const Options& options, const Paths& paths) {
    PlayThroughResult result;
    FreshDataDir dir;
    if (dir.path().empty()) {
        result.error = "cannot make a fresh data directory";
        return result;
    }
    engine::PrefsStore prefs;
    if (!prefs.Open((std::filesystem::path(dir.path()) / "prefs.db").string())) {
        result.error = "cannot open a preference store in " + dir.path();
        return result;
    }

    engine::World world;
    world.random.Seed(options.seed);
    auto platform = LoadHeadlessGameScene(world, prefs, options, paths, result.error);
    if (!platform) return result;
    const InGameManager* scene = world.scene().FindObjectOfType<InGameManager>(true);
    if (!scene) {
        result.error = "the game scene has no game manager";
        return result;
    }
    result.stageCount = int(scene->m_stageObj.size());

    // Ticks one frame and tells whether the game manager's ready routine began in it: the first
    // frame of the game, or the state turned from Clear to Ready (the next stage was entered; a
    // retry after a death goes from End to Start and never counts).
    eGameState lastState = eGameState::None;
    bool first = true;
    auto tick = [&](const engine::PointerScript* script, std::uint64_t shift) {
        if (script && world.time.frameCount >= shift) script->Apply(world.time.frameCount - shift, world.input);
        world.Tick(float(options.dt));
        prefs.Pump();
        const eGameState now = InGameManager::CurState();
        const bool began = now == eGameState::Ready && (first || lastState == eGameState::Clear);
        first = false;
        lastState = now;
        return began;
    };

    // The first stage begins in the first frame.
    std::uint64_t readyFrame = world.time.frameCount;
    if (!tick(nullptr, 0)) {
        result.error = "the game did not begin its first stage";
        return result;
    }
    for (int shown = 1; shown <= result.stageCount; ++shown) {
        InGameManager* game = InGameManager::uniqueInstance;
        StageRun run;
        run.slot = game ? game->m_stageNum : 0;
        // The slot is known once the ready routine read the progress; until then it is the
        // one NextStage chose.
        engine::PointerScript script;
        std::vector<std::string> errors;
        const int slot = game && game->m_stageNum >= 1 ? game->m_stageNum : shown;
        run.slot = slot;
        if (!script.LoadFile(SolutionPath(paths, slot), errors)) run.error = errors.empty() ? "no solution" : errors.front();
        const std::uint64_t shift = readyFrame - kReadyFrameOfFreshStart;
        const std::uint64_t limit = world.time.frameCount + script.lastFrame() + kGraceFrames;
        bool sawClear = false, wasRewinding = false, began = false;
        while (world.time.frameCount < limit) {
            const std::uint64_t frame = world.time.frameCount;
            began = tick(run.error.empty() ? &script : nullptr, shift);
            game = InGameManager::uniqueInstance;
            if (PlayerManager* player = PlayerManager::uniqueInstance) {
                if (player->m_isRewinding && !wasRewinding) ++run.rewinds;
                wasRewinding = player->m_isRewinding;
            }
            if (!game) break;
            sawClear |= game->m_curGameState == eGameState::Clear;
            if (began) {
                readyFrame = frame;
                run.cleared = sawClear && game->m_realStageNum == shown + 1;
                break;
            }
        }
        run.frames = world.time.frameCount - (shift + kReadyFrameOfFreshStart);
        if (!game) {
            result.error = "the game manager went away";
            result.runs.push_back(run);
            return result;
        }
        if (!began) {
            // Not cleared in time: move on the way a rewarded skip does, so the later stages
            // still get their turn.
            game->GoNextStage();
            readyFrame = world.time.frameCount;
            lastState = InGameManager::CurState();
            if (game->m_realStageNum != shown + 1) {
                result.runs.push_back(run);
                result.error = "the skip after stage " + std::to_string(shown) + " did not advance";
                return result;
            }
        }
        result.runs.push_back(run);
    }

    // The stage after the last one: its ready routine reads the slot NextStage drew.
    // One second covers its 0.5 s ready wait.
    for (int i = 0; i < 60 && InGameManager::uniqueInstance; ++i) tick(nullptr, 0);
    InGameManager* game = InGameManager::uniqueInstance;
    if (game) {
        result.finalShown = game->m_realStageNum;
        result.finalSlot = game->m_curStage;
        const int lo = std::min(InGameManager::kEndlessFirstSlot, result.stageCount);
        const int hi = std::min(InGameManager::kEndlessLastSlot, result.stageCount);
        result.finalSlotInRange = result.finalSlot >= lo && result.finalSlot <= hi &&
                                  game->m_stageNum == result.finalSlot;
    }
    world.Quit();
    return result;
}

int PlayThrough(const Options& options, const Paths& paths) {
    const PlayThroughResult r = RunPlayThrough(options, paths);
    for (std::size_t i = 0; i < r.runs.size(); ++i) {
        const StageRun& run = r.runs[i];
        const char* verdict = run.cleared ? "cleared" : "NOT cleared";
        if (!run.error.empty())
            std::printf("stage %2zu (slot %2d): not played (%s), skipped\n", i + 1, run.slot, run.error.c_str());
        else
            std::printf("stage %2zu (slot %2d): %s in %llu frames, %d rewind%s\n", i + 1, run.slot, verdict,
                        (unsigned long long)run.frames, run.rewinds, run.rewinds == 1 ? "" : "s");
    }
    if (!r.error.empty()) {
        std::printf("play-through stopped: %s\n", r.error.c_str());
        return 1;
    }
    const int lo = std::min(InGameManager::kEndlessFirstSlot, r.stageCount);
    const int hi = std::min(InGameManager::kEndlessLastSlot, r.stageCount);
    std::printf("stage %d: slot %d entered (%s the endless slots %d-%d)\n", r.finalShown, r.finalSlot,
                r.finalSlotInRange ? "one of" : "NOT one of", lo, hi);
    const auto cleared = std::count_if(r.runs.begin(), r.runs.end(), [](const StageRun& s) { return s.cleared; });
    std::printf("play-through: %lld of %d stages cleared\n", (long long)cleared, r.stageCount);
    std::fflush(stdout);
    return r.ok() ? 0 : 1;
}

}  // namespace app
