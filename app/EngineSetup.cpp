#include "EngineSetup.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>

#include "DemoComponents.h"
#include "engine/anim/AnimTypes.h"
#include "engine/anim/AnimationProperties.h"
#include "engine/anim/AnimatorControllerLibrary.h"
#include "engine/anim/AnimatorSystem.h"
#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioTypes.h"
#include "engine/core/World.h"
#include "engine/nav/NavTypes.h"
#include "engine/net/NetSystem.h"
#include "engine/physics/DebugDraw.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Log.h"
#include "engine/platform/UrlOpener.h"
#include "engine/render/Assets.h"
#include "engine/render/FramePacer.h"
#include "engine/render/RegisterRenderTypes.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RegisterUiTypes.h"
#include "engine/ui/UiOverlay.h"
#include "engine/video/RegisterVideoTypes.h"
#include "engine/video/VideoClipLibrary.h"
#include "flow/CPVideoList.h"
#include "game/GameTypes.h"
#include "sdk/AdMediation.h"
#include "sdk/AdSettings.h"
#include "sdk/Haptics.h"

#ifndef STEPBACK_SOURCE_ASSETS
// The fallback is a relative path, so without a build-time definition or the environment variable
// the assets are looked up from the working directory.
#define STEPBACK_SOURCE_ASSETS "assets"
#endif
#ifndef STEPBACK_GENERATED_DIR
#define STEPBACK_GENERATED_DIR "generated"
#endif

namespace app {

Paths FindPaths() {
    Paths p;
    const char* env = std::getenv("STEPBACK_ASSETS");
    // A variable that is set but empty counts as unset; otherwise the paths built from it would
    // turn relative, such as plain "scenes". Nothing here checks that the folders exist.
    p.assets = env && *env ? env : STEPBACK_SOURCE_ASSETS;
    p.scenes = (std::filesystem::path(p.assets) / "scenes").string();
    const char* gen = std::getenv("STEPBACK_GENERATED");
    std::filesystem::path generated = gen && *gen ? gen : STEPBACK_GENERATED_DIR;
    p.sounds = (generated / "sounds").string();
    p.textures = (generated / "textures").string();
    p.videos = (generated / "videos").string();
    p.resources = (std::filesystem::path(p.assets) / "resources").string();
    return p;
}

void RegisterAllTypes() {
    engine::RegisterPhysicsTypes();
    engine::RegisterNavTypes();
    engine::RegisterRenderTypes();
    engine::RegisterUiTypes();
    engine::RegisterAudioTypes();
    engine::RegisterVideoTypes();
    engine::RegisterAnimTypes();
    RegisterGameTypes();
    RegisterDemoTypes();
    // Panels fade through their canvas group: the animator reaches it by this property name.
    engine::AnimationProperties::Register(
        "CanvasGroup.alpha",
        [](engine::GameObject& o, float v) {
            // An object without a canvas group ignores the write, and the getter below reports 1
            // for it, so an animated object need not have the component.
            if (auto* g = o.GetComponent<engine::CanvasGroup>()) g->alpha = v;
        },
        [](const engine::GameObject& o) {
            auto* g = o.GetComponent<engine::CanvasGroup>();
            return g ? g->alpha : 1.f;
        });
}

namespace {

// The widest the picture gets: 9 : 16, the interface's reference layout (1080 x 1920).
constexpr float kPlayAreaMaxAspect = 9.f / 16.f;

// The asset libraries are shared by every world of the process: their folders are set by the
// first world and stay (setting a folder anew drops what was loaded from it, under the feet of
// a world playing on another thread). A world on other folders sets them again.
void UseAssetFolders(const Paths& paths) {
    static std::mutex mutex;
    static std::optional<Paths> inUse;
    std::lock_guard lock(mutex);
    if (inUse == paths) return;
    engine::Assets::SetDirectory(paths.assets);
    engine::Assets::SetTextureDirectory(paths.textures);
    engine::VideoClipLibrary::Get().SetDirectory(paths.videos);
    Orvane::CPVideoList::SetResourceDirectory(paths.resources);
    std::string err;
    if (!engine::AudioClipLibrary::Get().SetDirectory(paths.sounds, &err))
        engine::log::Warning("sound clips not found: " + err);
    engine::AnimatorControllerLibrary::Get().SetDirectory(
        (std::filesystem::path(paths.assets) / "animators").string());
    inUse = paths;
}

void AddSystems(engine::World& world, const Options& options, const Paths& paths) {
    engine::TweenManager::Of(world);
    engine::net::NetSystem::Of(world);
    engine::PhysicsWorld::Of(world);
    engine::AnimatorSystem::Of(world);
    engine::InstallUi(world);
    // Taller screens than the game's own shape see the whole width of a stage.
    engine::RenderSystem::Of(world).SetKeepWidthBelowAspect(kPlayAreaMaxAspect);
    engine::AudioSystem::Options audio;
    audio.backend = options.headless ? engine::AudioSystem::Backend::Null : engine::AudioSystem::Backend::Device;
    world.AddSubsystem<engine::AudioSystem>(world, audio);
    UseAssetFolders(paths);
}

class HeadlessPlatform : public Platform {
public:
    bool BeginFrame(engine::World&) override { return true; }
    float FrameDelta(const Options& o) override { return float(o.dt); }
    void EndFrame(engine::World&) override {}
    void RequestScreenshot(engine::World&, const std::string&) override {}
    bool ScreenshotWritten(std::string& error) override {
        // A caller that asks for a screenshot in a headless run learns it here, since
        // RequestScreenshot above does nothing.
        error = "a headless run draws no frames (drop --headless)";
        return false;
    }
};

class WindowPlatform : public Platform {
public:
    explicit WindowPlatform(std::unique_ptr<engine::Window> window) : window_(std::move(window)) {}
    bool BeginFrame(engine::World& world) override {
        window_->SetVSync(world.app.vSyncCount);
        return window_->PumpEvents(world) && !window_->quitRequested();
    }
    // The window still paces itself to the target frame rate; only the step can be fixed, so a
    // busy machine plays a replay more slowly instead of skipping ahead.
    float FrameDelta(const Options& o) override { return StepsByFixedDt(o) ? float(o.dt) : float(lastDelta_); }
    void EndFrame(engine::World& world) override {
        window_->SwapBuffers();
#ifdef __EMSCRIPTEN__
        // The page's animation frames pace the loop; a frame never waits in the browser.
        (void)world;
        const auto now = std::chrono::steady_clock::now();
        if (lastEnd_ != std::chrono::steady_clock::time_point{})
            lastDelta_ = std::min(std::chrono::duration<double>(now - lastEnd_).count(), 0.1);
        lastEnd_ = now;
#else
        lastDelta_ = pacer_.EndFrame(world.app, window_->vSyncActive());
#endif
    }
    void RequestScreenshot(engine::World& world, const std::string& path) override {
        engine::RenderSystem::Of(world).RequestScreenshot(path);
        screenshot_ = path;
    }
    bool ScreenshotWritten(std::string& error) override {
        if (!screenshot_.empty() && std::filesystem::exists(screenshot_)) return true;
        error = "no frame was captured";
        return false;
    }

private:
    std::unique_ptr<engine::Window> window_;
    engine::FramePacer pacer_;
    double lastDelta_ = 1.0 / 60.0;
    std::chrono::steady_clock::time_point lastEnd_{};
    std::string screenshot_;
};

}  // namespace

std::unique_ptr<Platform> CreatePlatform(engine::World& world, const Options& options, const Paths& paths,
                                         std::string& error) {
    if (options.headless) {
        // Headless runs answer every ad request at the next frame: deterministic, no clock.
        sdk::AdMediation::UseScripted(true);
        // No browser pops up from a headless run: a store link is only written to the log.
        engine::platform::UrlOpener::SetHandler([](const std::string& url, std::string&) {
            engine::log::Info("link not opened (headless run): " + url);
            return true;
        });
        AddSystems(world, options, paths);
        if (options.windowWidth > 0) {
            world.input.screenWidth = options.windowWidth;
            world.input.screenHeight = options.windowHeight;
        }
        return std::make_unique<HeadlessPlatform>();
    }
    // Without a display SDL would quietly fall back to an invisible window; say so instead.
    // An explicit SDL_VIDEODRIVER (the offscreen driver of tests and screenshots) is respected.
    auto set = [](const char* name) { const char* v = std::getenv(name); return v && *v; };
#ifndef __EMSCRIPTEN__
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER")) {
        error = "DISPLAY and WAYLAND_DISPLAY are not set";
        return nullptr;
    }
#else
    (void)set;
#endif
    engine::WindowOptions wo;
    wo.fullscreen = options.fullscreen;
    wo.scriptedInput = !options.inputFile.empty();
    wo.vSyncCount = world.app.vSyncCount;
    if (options.windowWidth > 0) {
        wo.width = options.windowWidth;
        wo.height = options.windowHeight;
    }
    // The game is laid out for portrait: a wider screen shows it between bars, taller ones fill.
    wo.maxAspect = kPlayAreaMaxAspect;
    auto window = engine::Window::Create(wo, &error);
    if (!window) return nullptr;
    // The first scene's components read the screen size on creation, before the first frame.
    window->ReportSize(world.input);
    sdk::Haptics::UseBackend(sdk::Haptics::Backend::Device);
    // In the window the ads are labelled placeholders drawn over the game.
    sdk::AdMediation::DesktopOptions ads;
    ads.loadLatencySeconds = sdk::AdSettings::Current().desktopLoadLatency;
    ads.failureRate = sdk::AdSettings::Current().desktopFailureRate;
    sdk::AdMediation::UseDesktop(ads);
    engine::platform::UrlOpener::SetHandler({});
    AddSystems(world, options, paths);
    engine::RenderSystem::Of(world).SetDebugLineSource([](std::vector<engine::DebugViewLine>& out) {
        for (const engine::DebugLine& l : engine::DebugDraw::Lines()) out.push_back({l.from, l.to, l.color});
    });
    engine::RenderSystem::Of(world).SetDebugViewListener([](bool on) { engine::DebugDraw::SetEnabled(on); });
    return std::make_unique<WindowPlatform>(std::move(window));
}

}  // namespace app
