#pragma once
// Draws a world into the current GL context (the window's). Per enabled camera, by depth:
//   clear, opaque objects (render queue order), outlines, the sky (behind what was drawn),
//   transparent objects, sprites, particles and trails (back to front), the debug lines, then
//   the camera's image effects (the camera then draws into an off-screen target whose depth
//   is "_CameraDepthTexture"; the last effect writes to the window).
// After the cameras, the overlay sources' quads (the interface), alpha blended.
// Without a GL context (headless runs, tests) drawing is skipped and costs nothing; particle and
// trail simulation still run every frame after LateUpdate (OnPostLateUpdate).
//
//   RenderSystem& rs = RenderSystem::Of(world);   // added on first use
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/Overlay2D.h"
#include "engine/render/RenderSettings.h"

namespace engine {

class Camera;
class Light;
class Scene;
class Renderer;
class Texture;
class FrameRenderer;

// A world-space line of the debug view. (Physics keeps its own DebugLine list; the application
// copies it into these, so the renderer does not depend on physics.)
struct DebugViewLine {
    Vec3 from{0.f}, to{0.f};
    Color color{1.f};
};

class RenderSystem : public Subsystem {
public:
    explicit RenderSystem(World& world);
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    static RenderSystem& Of(World& world);
    static RenderSystem* Find(World& world);

    World& world() const { return *world_; }
    RenderSettings& settings() { return settings_; }

    void OnPostLateUpdate() override;
    void OnRender() override;
    void OnComponentDestroyed(Component& c) override;
    int order() const override { return 100; }

    // True when a GL context is current (frames are really drawn).
    static bool HasGL();

    // Screens narrower than this aspect (width / height) keep the width a camera shows at it:
    // the view grows taller instead of losing its sides (0: the vertical field of view always).
    void SetKeepWidthBelowAspect(float aspect) { keepWidthBelow_ = aspect; }
    float keepWidthBelowAspect() const { return keepWidthBelow_; }

    // Screen overlay sources (the interface); drawn by overlayOrder, then in the order added.
    void AddOverlaySource(OverlaySource* source);
    void RemoveOverlaySource(OverlaySource* source);

    // Debug view (F3 in the window): lines from the installed source, drawn over the scene.
    using DebugLineSource = std::function<void(std::vector<DebugViewLine>& out)>;
    void SetDebugLineSource(DebugLineSource source) { debugSource_ = std::move(source); }
    bool debugView() const { return debugView_; }
    void SetDebugView(bool on);
    // Told of every change (the application switches the physics line collection with it).
    void SetDebugViewListener(std::function<void(bool)> listener) { debugListener_ = std::move(listener); }

    // The last drawn frame, read back now (call after Tick, before the buffers are swapped).
    // False without GL. Rows bottom to top, as in Texture.
    bool CaptureFrame(Texture& out);
    // PNG of the last drawn frame (stb_image_write, top row first). False on failure.
    bool SaveScreenshot(const std::string& path);
    // Saves at the end of the next drawn frame.
    void RequestScreenshot(std::string path) { screenshotPath_ = std::move(path); }

    // Frames drawn, and draw calls of the last one (for the benchmark and debugging).
    std::uint64_t framesDrawn() const { return framesDrawn_; }
    int lastDrawCalls() const { return lastDrawCalls_; }
    // Full-screen passes (image effects and blits) of the last frame.
    int lastFullScreenPasses() const { return passStats_.fullScreenPasses; }

    // Where a frame's time goes, for the benchmark: with timing on, the renderer waits for the
    // GPU after each pass (which slows the frame a little) and keeps each pass's milliseconds.
    enum class Pass { Collect, Opaque, Outline, Sky, Transparent, Effects, Overlay, Count };
    static const char* PassName(Pass p);
    struct PassStats {
        int fullScreenPasses = 0;
        double ms[int(Pass::Count)] = {};
    };
    void SetPassTiming(bool on) { passTiming_ = on; }
    bool passTiming() const { return passTiming_; }
    const PassStats& lastPassStats() const { return passStats_; }
    PassStats& passStats() { return passStats_; }

    // Registration (components call these when enabled/disabled).
    void Add(Camera* c);
    void Remove(Camera* c);
    void Add(Renderer* r);
    void Remove(Renderer* r);
    void Add(Light* l);
    void Remove(Light* l);
    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<Renderer*>& renderers() const { return renderers_; }
    const std::vector<Light*>& lights() const { return lights_; }
    const std::vector<OverlaySource*>& overlaySources() const { return overlay_; }
    const DebugLineSource& debugLineSource() const { return debugSource_; }
    Light* mainLight() const;

private:
    World* world_;
    RenderSettings settings_;
    std::vector<Camera*> cameras_;
    std::vector<Renderer*> renderers_;
    std::vector<Light*> lights_;
    std::vector<OverlaySource*> overlay_;
    DebugLineSource debugSource_;
    std::function<void(bool)> debugListener_;
    bool debugView_ = false;
    float keepWidthBelow_ = 0.f;
    std::string screenshotPath_;
    std::unique_ptr<FrameRenderer> frame_;
    std::uint64_t framesDrawn_ = 0;
    bool warmShaders_ = true;  // until every program has been warmed
    const Scene* pixelsReleasedFor_ = nullptr;  // the scene whose first frame freed the undrawn pictures
    int lastDrawCalls_ = 0;
    bool passTiming_ = false;
    PassStats passStats_;
};

}  // namespace engine
