#include "engine/render/RenderSystem.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cstring>

#include "engine/platform/Log.h"
#include "engine/render/Assets.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/gl/FrameRenderer.h"
#include "engine/render/gl/GLDevice.h"

namespace engine {

namespace {
// Keeps the order of first registration, which mainLight relies on, and a second Add of the same
// pointer changes nothing.
template <class T> void AddOnce(std::vector<T*>& v, T* x) {
    if (std::find(v.begin(), v.end(), x) == v.end()) v.push_back(x);
}
template <class T> void RemoveAll(std::vector<T*>& v, const T* x) { std::erase(v, x); }
}  // namespace

RenderSystem::RenderSystem(World& world) : world_(&world) {}
// Defined here because the header only forward-declares FrameRenderer, and unique_ptr needs the
// full type to delete it.
RenderSystem::~RenderSystem() = default;

RenderSystem& RenderSystem::Of(World& world) {
    if (auto* rs = world.GetSubsystem<RenderSystem>()) return *rs;
    return world.AddSubsystem<RenderSystem>(world);
}

// Unlike Of, returns null instead of adding the system, so teardown code can ask without creating
// one.
RenderSystem* RenderSystem::Find(World& world) { return world.GetSubsystem<RenderSystem>(); }

bool RenderSystem::HasGL() { return GLDevice::Current() != nullptr; }

void RenderSystem::Add(Camera* c) { AddOnce(cameras_, c); }
void RenderSystem::Remove(Camera* c) { RemoveAll(cameras_, c); }
void RenderSystem::Add(Renderer* r) { AddOnce(renderers_, r); }
void RenderSystem::Remove(Renderer* r) { RemoveAll(renderers_, r); }
void RenderSystem::Add(Light* l) { AddOnce(lights_, l); }
void RenderSystem::Remove(Light* l) { RemoveAll(lights_, l); }
void RenderSystem::AddOverlaySource(OverlaySource* s) { AddOnce(overlay_, s); }
void RenderSystem::RemoveOverlaySource(OverlaySource* s) { RemoveAll(overlay_, s); }

void RenderSystem::OnComponentDestroyed(Component& c) {
    // The casts are separate tests, not an else chain, because a component may also implement
    // OverlaySource and must then leave both lists.
    if (auto* cam = dynamic_cast<Camera*>(&c)) Remove(cam);
    if (auto* r = dynamic_cast<Renderer*>(&c)) Remove(r);
    if (auto* l = dynamic_cast<Light*>(&c)) {
        Remove(l);
        // The settings hold a plain pointer too; null makes mainLight fall back to the registered
        // lights.
        if (settings_.sun == l) settings_.sun = nullptr;
    }
    if (auto* o = dynamic_cast<OverlaySource*>(&c)) RemoveOverlaySource(o);
}

void RenderSystem::SetDebugView(bool on) {
    // The listener hears of real changes only; setting the same value again is silent.
    if (on == debugView_) return;
    debugView_ = on;
    if (debugListener_) debugListener_(on);
}

Light* RenderSystem::mainLight() const {
    // A sun that is disabled or on an inactive object is passed over, and the earliest registered
    // light takes its place, or null if there is none.
    if (settings_.sun && settings_.sun->isActiveAndEnabled()) return settings_.sun;
    return lights_.empty() ? nullptr : lights_.front();
}

void RenderSystem::OnPostLateUpdate() {
    const Time& t = world_->time;
    // Indexed: a callback of a simulation step must not invalidate the walk.
    for (std::size_t i = 0; i < renderers_.size(); ++i) {
        Renderer* r = renderers_[i];
        if (r->rendererKind() == Renderer::Kind::Particles) {
            auto* ps = static_cast<ParticleSystem*>(r);
            // Particles advance by a time step, scaled or unscaled as each system asks, while
            // trails below get the absolute scaled time.
            ps->Simulate(ps->useUnscaledTime ? t.unscaledDeltaTime : t.deltaTime);
        } else if (r->rendererKind() == Renderer::Kind::Trail) {
            static_cast<TrailRenderer*>(r)->Step(t.time);
        }
    }
}

const char* RenderSystem::PassName(Pass p) {
    static const char* const names[] = {"collect", "opaque", "outline", "sky", "transparent", "effects", "overlay"};
    // Count is the number of passes, not a pass, so it and anything above it give "?". The names
    // must follow the order of Pass.
    return p < Pass::Count ? names[int(p)] : "?";
}

void RenderSystem::OnRender() {
    GLDevice* d = GLDevice::Current();
    if (!d) return;
    if (!frame_) frame_ = std::make_unique<FrameRenderer>(*this);
    frame_->Render(*d);
    lastDrawCalls_ = d->drawCalls;
    // While a scene loads behind the current one (the splash), one program a frame is built
    // and drawn once, so the new scene's first frame does not stall compiling them. The first
    // frame is left alone: it is what start-up waits for.
    if (warmShaders_ && framesDrawn_ > 0 && world().sceneLoadPending()) warmShaders_ = frame_->WarmNextProgram(*d);
    ++framesDrawn_;
    // Once a scene's first frame is drawn, the pictures it drew live in GL textures; those it did
    // not (decoded ahead with the scene, for screens not shown yet) give up their pixels and
    // decode again if they are ever drawn, so memory holds only what is on screen.
    if (pixelsReleasedFor_ != &world().scene()) {
        pixelsReleasedFor_ = &world().scene();
        Assets::Of(world()).ReleaseFilePixels();
    }
    if (!screenshotPath_.empty()) {
        std::string path = std::move(screenshotPath_);
        screenshotPath_.clear();
        if (!SaveScreenshot(path)) log::Error("screenshot not saved: " + path);
    }
}

bool RenderSystem::CaptureFrame(Texture& out) {
    GLDevice* d = GLDevice::Current();
    if (!d) return false;
    // At least 1 by 1, so a window with no drawable area still gives a valid texture size.
    int w = std::max(d->drawableWidth(), 1), h = std::max(d->drawableHeight(), 1);
    out.Resize(w, h);
    while (glGetError() != GL_NO_ERROR) {}  // only errors of the read-back count here
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    // The window's alpha is meaningless for a picture of the screen.
    for (std::size_t i = 3; i < std::size_t(w) * std::size_t(h) * 4; i += 4) out.data()[i] = 255;
    out.MarkDirty();
    return glGetError() == GL_NO_ERROR;
}

bool RenderSystem::SaveScreenshot(const std::string& path) {
    Texture frame;
    if (!CaptureFrame(frame)) return false;
    const int w = frame.width(), h = frame.height();
    const std::size_t row = std::size_t(w) * 4;
    // GL rows run bottom to top; PNG rows top to bottom.
    std::vector<std::uint8_t> flipped(row * std::size_t(h));
    // With h = 3, output row 0 takes GL row 2, row 1 takes row 1 and row 2 takes row 0.
    for (int y = 0; y < h; ++y)
        std::memcpy(flipped.data() + std::size_t(y) * row, frame.data() + std::size_t(h - 1 - y) * row, row);
    return stbi_write_png(path.c_str(), w, h, 4, flipped.data(), int(row)) != 0;
}

}  // namespace engine
