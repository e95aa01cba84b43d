// stepback in the browser: the same start-up as the desktop executable, with the frame loop
// driven by the page's animation frames instead of a loop of its own. Progress lives in
// /data, a folder the page keeps in the browser's IndexedDB and copies out after every commit
// of the store and whenever the page is hidden.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "EngineSetup.h"
#include "Options.h"
#include "ScenePreload.h"
#include "Services.h"
#include "flow/InGameManager.h"
#include "flow/StageValidator.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/platform/Paths.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/SceneLoader.h"

namespace {

// Copies /data out to IndexedDB; a request while one is running is coalesced into one more.
EM_JS(void, web_sync_store, (), {
    if (typeof Module.stepbackSyncStore === "function") Module.stepbackSyncStore();
});

// The page's hook before each frame (scripted touches of the browser tests are sent there).
EM_JS(void, web_before_frame, (double frame), {
    if (typeof Module.stepbackBeforeFrame === "function") Module.stepbackBeforeFrame(frame);
});

EM_JS(void, web_after_frame, (), {
    if (typeof Module.stepbackAfterFrame === "function") Module.stepbackAfterFrame();
});

EM_JS(void, web_report_failure, (const char* message), {
    if (typeof Module.stepbackFailed === "function") Module.stepbackFailed(UTF8ToString(message));
});

struct WebGame {
    app::Options options;
    app::Paths paths;
    engine::PrefsStore prefs;
    engine::World world;
    std::unique_ptr<app::Platform> platform;
    bool stagesChecked = false;
    bool sawClear = false;
    int clears = 0;
    std::uint64_t syncedCommits = 0;
    std::int64_t frame = 0;
    std::int64_t holdAt = -1;  // the loop stops ticking at this frame (the page's screenshots)
    std::string status;
};

WebGame* g_game = nullptr;

void Fail(const std::string& message) {
    std::fprintf(stderr, "stepback: %s\n", message.c_str());
    web_report_failure(message.c_str());
}

void Frame(void* arg) {
    WebGame& g = *static_cast<WebGame*>(arg);
    if (g.holdAt >= 0 && std::int64_t(g.world.time.frameCount) >= g.holdAt) return;
    web_before_frame(double(g.world.time.frameCount));
    if (!g.platform->BeginFrame(g.world)) return;
    g.world.Tick(g.platform->FrameDelta(g.options));
    if (!g.stagesChecked && g.world.scene().name() == app::kGameScene) {
        g.stagesChecked = true;
        for (const std::string& p : StageValidator::Validate(g.world)) engine::log::Warning("stage check: " + p);
    }
    g.prefs.Pump();
    g.platform->EndFrame(g.world);
    if (const InGameManager* game = InGameManager::uniqueInstance) {
        const bool clear = game->m_curGameState == eGameState::Clear;
        if (clear && !g.sawClear) ++g.clears;
        g.sawClear = clear;
    }
    if (g.prefs.commits() != g.syncedCommits) {
        g.syncedCommits = g.prefs.commits();
        web_sync_store();
    }
    ++g.frame;
    web_after_frame();
}

}  // namespace

// What the page (and its tests) can read of the running game, as one JSON object.
extern "C" EMSCRIPTEN_KEEPALIVE const char* stepback_status() {
    if (!g_game) return "{}";
    WebGame& g = *g_game;
    const InGameManager* game = InGameManager::uniqueInstance;
    char buf[320];
    std::snprintf(buf, sizeof buf,
                  "{\"frame\":%llu,\"scene\":\"%s\",\"stage\":%d,\"state\":%d,\"clears\":%d,"
                  "\"curStage\":%d,\"commits\":%llu}",
                  (unsigned long long)g.world.time.frameCount, g.world.scene().name().c_str(),
                  game ? game->m_realStageNum : 0, game ? int(game->m_curGameState) : -1, g.clears,
                  g.prefs.GetInt("CurStage", 0), (unsigned long long)g.prefs.commits());
    g.status = buf;
    return g.status.c_str();
}

// Stops the game at frame `frame` (the canvas keeps showing the last one drawn); negative: runs on.
extern "C" EMSCRIPTEN_KEEPALIVE void stepback_hold(double frame) {
    if (g_game) g_game->holdAt = std::int64_t(frame);
}

// The page is going away or hidden: what the store holds goes to stable storage now.
extern "C" EMSCRIPTEN_KEEPALIVE void stepback_pause(int paused) {
    if (!g_game) return;
    g_game->world.SetPaused(paused != 0);
    if (paused) {
        g_game->prefs.Flush(std::chrono::milliseconds(0));
        g_game->prefs.Save();
    }
    web_sync_store();
}

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto parsed = app::ParseOptions(args, error);
    if (!parsed) {
        Fail(error);
        return 2;
    }
    auto* game = new WebGame;  // lives as long as the page
    game->options = *parsed;
    app::Options& opt = game->options;
    opt.headless = false;
    if (opt.dataDir.empty()) opt.dataDir = "/data";
    const std::string& dataDir = opt.dataDir;
    engine::platform::EnsureDirectory(dataDir);
    if (!engine::log::OpenFile(engine::platform::JoinPath(dataDir, "stepback.log")))
        engine::log::Warning("cannot open the log file in " + dataDir);

    game->paths = app::FindPaths();
    app::RegisterAllTypes();
    app::ConfigureServices(opt, game->paths, dataDir);

    const std::string storePath = engine::platform::JoinPath(dataDir, "prefs.db");
    if (!game->prefs.Open(storePath)) {
        engine::log::Error("cannot open the preference store in " + dataDir + "; progress will not be kept");
        game->prefs.Open(":memory:");
    }
    engine::World& world = game->world;
    world.random.Seed(opt.seed);
    world.prefs = &game->prefs;
    // No worker threads in the page: a background load is prepared at the end of the frame
    // that asked for it.
    world.synchronousLoads = true;
    world.app.targetFrameRate = 60;
    const std::string sceneName = !opt.scene.empty() ? opt.scene : opt.stage > 0 ? app::kGameScene : app::kStartScene;
    engine::SceneLoader::InstallSceneSource(world, game->paths.scenes);
    app::InstallScenePreload(world, app::kGameScene, game->paths.textures);

    game->platform = app::CreatePlatform(world, opt, game->paths, error);
    if (!game->platform) {
        Fail(error);
        return 1;
    }
    if (!world.LoadSceneNow(sceneName, &error)) {
        Fail("cannot load scene \"" + sceneName + "\": " + error);
        return 1;
    }
    app::StartServices();
    if (opt.stage > 0) {
        if (const InGameManager* g = world.scene().FindObjectOfType<InGameManager>(true);
            g && std::size_t(opt.stage) > g->m_stageObj.size()) {
            Fail("stage " + std::to_string(opt.stage) + " is beyond the last stage");
            return 2;
        }
        game->prefs.BeginBatch();
        game->prefs.SetInt("CurStage", opt.stage);
        game->prefs.SetInt("RealCurStage", opt.stage);
        game->prefs.SetInt("IsItFirstTime", 1);
        game->prefs.EndBatch();
    }
    game->stagesChecked = sceneName == app::kGameScene;
    if (game->stagesChecked)
        for (const std::string& p : StageValidator::Validate(world)) engine::log::Warning("stage check: " + p);

    g_game = game;
    emscripten_set_main_loop_arg(Frame, game, 0, false);
    return 0;
}
