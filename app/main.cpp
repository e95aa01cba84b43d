// stepback: starts the engine, loads the start scene and runs the frame loop, windowed or headless.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "EngineSetup.h"
#include "Options.h"
#include "ScenePreload.h"
#include "Services.h"
#include "PlayThrough.h"
#include "StageSolutions.h"
#include "SolverCommand.h"
#include "StartupReport.h"
#include "flow/InGameManager.h"
#include "flow/StageValidator.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/platform/Paths.h"
#include "engine/platform/StartupTimings.h"
#include "engine/prefs/InstanceLock.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/PointerScript.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/StateDump.h"
#include "engine/video/AvLibrary.h"

namespace {

constexpr const char* kVersion = "stepback 0.1.0";

// The last try at saving progress at quit may wait this long for another process's lock.
constexpr auto kFinalSaveBudget = std::chrono::milliseconds(1500);

int Fail(const std::string& message, int status = 1) {
    std::fprintf(stderr, "stepback: %s\n", message.c_str());
    return status;
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    const auto ca = std::filesystem::weakly_canonical(std::filesystem::absolute(a, ec), ec);
    const auto cb = std::filesystem::weakly_canonical(std::filesystem::absolute(b, ec), ec);
    return ca == cb;
}

// An output file may not be one the run itself keeps open: the store, its journals, the log.
std::string ClashWithOwnFiles(const std::string& output, const std::string& store, const std::string& log) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        if (SameFile(output, store + suffix)) return "the preference store " + store + suffix;
    if (SameFile(output, log)) return "the log " + log;
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    app::StartupReport startup;
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto parsed = app::ParseOptions(args, error);
    if (!parsed) {
        std::fprintf(stderr, "stepback: %s\n%s", error.c_str(), app::UsageText());
        return 2;
    }
    const app::Options& opt = *parsed;
    if (opt.version) { std::puts(kVersion); return 0; }

    // Data directory: progress and the log live there.
    std::string dataDir = opt.dataDir.empty() ? engine::platform::DefaultDataDir() : opt.dataDir;
    if (opt.help) {
        std::fputs(app::UsageText(), stdout);
        std::printf("\nprogress and the log are kept in %s\napp events are logged to %s\n", dataDir.c_str(),
                    app::EventLogPath(dataDir).c_str());
        return 0;
    }
    if (!engine::platform::EnsureDirectory(dataDir)) return Fail("cannot create the data directory " + dataDir);
    if (!engine::log::OpenFile(engine::platform::JoinPath(dataDir, "stepback.log")))
        engine::log::Warning("cannot open the log file in " + dataDir);

    const std::string storePath = engine::platform::JoinPath(dataDir, "prefs.db");
    const std::string logPath = engine::platform::JoinPath(dataDir, "stepback.log");
    for (const std::string* output : {&opt.dumpFile, &opt.screenshotFile}) {
        if (output->empty()) continue;
        const std::string clash = ClashWithOwnFiles(*output, storePath, logPath);
        if (!clash.empty()) return Fail("refusing to write " + *output + ": it is " + clash, 2);
    }
    app::Paths paths = app::FindPaths();
    app::RegisterAllTypes();
    // The solver is no player's game: it runs without the services (see RunSolver).
    if (opt.solve > 0) return solver::RunSolver(opt, paths);
    app::ConfigureServices(opt, paths, dataDir);

    // These play on stores of their own and never touch the player's progress.
    if (opt.playSolutions) return app::PlaySolutions(opt, paths);
    if (opt.playThrough) return app::PlayThrough(opt, paths);

    // One game per data directory: a second one would write its stage over the first one's.
    engine::InstanceLock instanceLock;
    switch (instanceLock.Acquire(dataDir, error)) {
        case engine::InstanceLock::Result::Held: break;
        case engine::InstanceLock::Result::Busy:
            return Fail("another stepback is already running on the data directory " + dataDir +
                            "; quit it first, or give this one another --data-dir",
                        2);
        case engine::InstanceLock::Result::Unavailable:
            engine::log::Warning(error + "; a second game on this data directory would not be noticed");
            break;
    }
    engine::PrefsStore prefs;
    const bool storeOpen = prefs.Open(storePath);
    if (!storeOpen) {
        engine::log::Error("cannot open the preference store in " + dataDir + "; progress will not be kept");
        prefs.Open(":memory:");
    }
    if (opt.validate) parsed->headless = true;  // checking stages needs no window

    engine::World world;
    world.random.Seed(opt.seed);
    world.prefs = &prefs;
    world.synchronousLoads = opt.headless;
    // The game's own rate from the first frame: the start scene has no game manager to set it,
    // and an unpaced splash would spin the CPU (and race through its fades on a display without
    // v-sync).
    world.app.targetFrameRate = 60;
    // --scene takes a scene name from the scene folder, or the path of a scene file. --stage and
    // --validate go straight to the game scene; otherwise the game opens on the start scene.
    std::string sceneName = !opt.scene.empty()                 ? opt.scene
                            : (opt.stage > 0 || opt.validate) ? app::kGameScene
                                                              : app::kStartScene;
    std::string sceneDir = paths.scenes;
    if (sceneName.size() > 5 && sceneName.ends_with(".json")) {
        std::filesystem::path file(sceneName);
        sceneDir = file.has_parent_path() ? file.parent_path().string() : ".";
        sceneName = file.stem().string();
    }
    engine::SceneLoader::InstallSceneSource(world, sceneDir);
    app::InstallScenePreload(world, app::kGameScene, paths.textures);
    // A window takes tens of milliseconds to open: the first scene's files are read and its
    // pictures decoded meanwhile.
    if (!opt.headless) app::PrefetchScene(world, sceneName);

    std::unique_ptr<app::Platform> platform = app::CreatePlatform(world, opt, paths, error);
    if (!platform && !opt.headless && opt.scene.empty()) {
        // A machine without a display still shows the game working: it plays the stages itself.
        std::printf("stepback: no display to open a window on (%s); playing the stage solutions headless instead\n",
                    error.c_str());
        std::fflush(stdout);
        return app::PlaySolutions(opt, paths);
    }
    if (!platform) return Fail(error);

    engine::PointerScript script;
    if (!opt.inputFile.empty()) {
        std::vector<std::string> errors;
        if (!script.LoadFile(opt.inputFile, errors)) {
            for (auto& e : errors) std::fprintf(stderr, "stepback: %s\n", e.c_str());
            return 1;
        }
    }

    if (!world.LoadSceneNow(sceneName, &error)) return Fail("cannot load scene \"" + sceneName + "\": " + error);
    if (!opt.validate) app::StartServices();

    // --stage N starts on slot N as a returning player; the scene says how many slots there are.
    if (opt.stage > 0) {
        if (const InGameManager* game = world.scene().FindObjectOfType<InGameManager>(true);
            game && std::size_t(opt.stage) > game->m_stageObj.size())
            return Fail("--stage " + std::to_string(opt.stage) + " is beyond the last stage (" +
                            std::to_string(game->m_stageObj.size()) + ")",
                        2);
        prefs.BeginBatch();
        prefs.SetInt("CurStage", opt.stage);
        prefs.SetInt("RealCurStage", opt.stage);
        prefs.SetInt("IsItFirstTime", 1);
        prefs.EndBatch();
    }

    // The stages are checked against the stage-building rules whenever the game scene loads
    // (through the start scene: on the frame it switched in).
    bool stagesChecked = sceneName == app::kGameScene || opt.validate;
    if (stagesChecked) {
        std::vector<std::string> problems = StageValidator::Validate(world);
        for (const std::string& p : problems) engine::log::Warning("stage check: " + p);
        if (opt.validate) {
            for (const std::string& p : problems) std::printf("%s\n", p.c_str());
            std::printf("stage check: %zu problem%s\n", problems.size(), problems.size() == 1 ? "" : "s");
            return problems.empty() ? 0 : 1;
        }
    }

    for (std::int64_t frame = 0; opt.frames < 0 || frame < opt.frames; ++frame) {
        if (!opt.inputFile.empty()) script.Apply(world.time.frameCount, world.input);
        if (!platform->BeginFrame(world)) break;
        if (!opt.screenshotFile.empty() && opt.frames >= 0 && frame == opt.frames - 1)
            platform->RequestScreenshot(world, opt.screenshotFile);
        std::optional<engine::timings::Scope> firstFrame;
        if (frame == 0) firstFrame.emplace(engine::timings::kFirstFrame);
        world.Tick(platform->FrameDelta(opt));
        if (!stagesChecked && world.scene().name() == app::kGameScene) {
            stagesChecked = true;
            for (const std::string& p : StageValidator::Validate(world)) engine::log::Warning("stage check: " + p);
        }
        prefs.Pump();  // writes a locked store kept back, retried without waiting
        platform->EndFrame(world);
        firstFrame.reset();
        // The clip libraries load behind the first frames, off the frame that plays a clip.
        if (frame == 0 && !opt.headless) engine::AvLibrary::LoadInBackground();
        if (opt.timings) startup.FramePresented(frame, InGameManager::CurState() == eGameState::Start);
        if (world.quitRequested()) break;
    }

    if (opt.timings) startup.Print(stdout);
    // The application-quit path, then what the run was asked to leave behind.
    world.Quit();
    int status = 0;
    if (!opt.screenshotFile.empty() && !platform->ScreenshotWritten(error)) {
        std::fprintf(stderr, "stepback: screenshot not written: %s\n", error.c_str());
        status = 1;
    }
    if (!opt.dumpFile.empty() && !engine::StateDump::WriteFile(world, opt.dumpFile, error)) {
        std::fprintf(stderr, "stepback: dump not written: %s\n", error.c_str());
        status = 1;
    }
    // The store's last word: nothing is written after it, so the line below stays true.
    const bool canSave = prefs.CanSave();
    std::string unsavedReason;
    const std::size_t unsaved = prefs.Finish(kFinalSaveBudget, unsavedReason);
    if (canSave && unsaved > 0) {
        // Said once, plainly: the player's progress of this run is not on disk.
        engine::log::Error("progress not saved: " + std::to_string(unsaved) + " change(s) could not be written to " +
                           storePath + " (" + unsavedReason + ")");
        if (opt.headless) status = 1;
    } else if (!storeOpen) {
        engine::log::Error("progress not saved: the preference store " + storePath + " could not be opened");
        if (opt.headless) status = 1;
    }
    return status;
}
