/*
 * Draws a frame: the cameras in depth order, then the overlay quads over the result. For each
 * camera, Collect turns the renderers into items and one shared vertex list, which is uploaded
 * once before DrawItems runs the opaque, outline and transparent passes. Items, their sorted
 * pointer lists and their offsets into the uploaded vertices hold until the next Collect. A camera
 * draws to the window, to a multisampled framebuffer resolved at the end of the frame, or, with
 * image effects or edge smoothing, to a texture that full-screen passes carry to the screen.
 */
#include "engine/render/gl/FrameRenderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/render/Assets.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TrailRenderer.h"

namespace engine {

// Holds the camera's depth texture while its image effects run, and 0 otherwise or when the camera
// does not ask for depth. FullScreenPass reads it and binds the white texture in place of 0.
GLuint FrameRenderer::effectDepth = 0;
// Zeroed at the start of Render, raised by FullScreenPass and copied into the pass stats at the
// end.
int FrameRenderer::fullScreenPasses = 0;

namespace {

// Queue 2500 itself still counts as opaque; 2501 is the first transparent one.
bool IsTransparentQueue(int q) { return q > 2500; }

// SendPassUniforms works out the same numbers for FogParams, so a change to the mapping must be
// made in both places.
int FogModeOf(const RenderSettings& rs) {
    if (!rs.fog) return 0;
    return rs.fogMode == FogMode::Linear ? 1 : rs.fogMode == FogMode::Exponential ? 2 : 3;
}

void SetState(GLDevice& d, const Shader::Desc& s) {
    d.SetBlend(s.blend);
    d.SetDepth(s.zTest, s.zWrite);
    d.SetCull(s.cull);
}

// Built-in materials of the world, for renderers that have none.
const Material* Fallback(World& w, const char* name) { return Assets::Of(w).FindMaterial(name); }

// With pass timing on, waits for the GPU and books the time since the last mark on a pass.
class PassClock {
public:
    explicit PassClock(RenderSystem& s) : system_(s), on_(s.passTiming()) {
        if (on_) last_ = std::chrono::steady_clock::now();
    }
    void Mark(RenderSystem::Pass p) {
        if (!on_) return;
        // GL calls mostly queue work. Without the wait a pass would be charged for issuing its
        // draws, and their cost would land on a later one.
        glFinish();
        auto now = std::chrono::steady_clock::now();
        // Added rather than assigned, because each camera has its own clock and a pass sums over
        // the cameras.
        system_.passStats().ms[int(p)] += std::chrono::duration<double, std::milli>(now - last_).count();
        last_ = now;
    }

private:
    RenderSystem& system_;
    bool on_;
    std::chrono::steady_clock::time_point last_;
};

}  // namespace

void FrameRenderer::Render(GLDevice& d) {
    World& world = system_.world();
    // The frame fills the window's view rectangle (the play area); what lies outside it are bars.
    const GLDevice::ViewRect& view = d.viewRect();
    // An unset view rectangle falls back to the input's screen size, and then to at least 1, since
    // the camera's aspect divides by the height.
    int w = view.width > 0 ? view.width : world.input.screenWidth;
    int h = view.height > 0 ? view.height : world.input.screenHeight;
    w = std::max(w, 1);
    h = std::max(h, 1);
    viewX_ = view.x;
    viewY_ = view.y;
    // True when the view leaves part of the window uncovered. Multisampling is then off and camera
    // clears are confined with the scissor.
    bars_ = view.x > 0 || view.y > 0 || w < d.drawableWidth() || h < d.drawableHeight();
    d.drawCalls = 0;
    fullScreenPasses = 0;
    system_.passStats() = {};
    d.ResetStateCache();
    // With GL's default of LESS, a sky drawn at the far plane would fail against a depth buffer
    // cleared to that same value.
    glDepthFunc(GL_LEQUAL);
    d.SetFogMode(FogModeOf(system_.settings()));

    // A copy, so that sorting leaves the system's own list alone. The stable sort keeps cameras of
    // equal depth in that list's order.
    std::vector<Camera*> cams = system_.cameras();
    std::stable_sort(cams.begin(), cams.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    // Multisampled when the first camera asks, no camera's image effects write the window and
    // the picture fills the window (between bars it is drawn straight into the window).
    int samples = cams.empty() || bars_ ? 0 : cams.front()->msaaSamples;
    for (Camera* c : cams)
        for (auto& part : c->gameObject().components())
            if (part->HasImageEffect() && part->isActiveAndEnabled()) samples = 0;
    screenW_ = w;
    screenH_ = h;
    // Zero means the cameras draw straight into the window, which is also the outcome when the
    // driver refuses the multisampled buffers.
    screenFbo_ = samples > 1 && EnsureMultisampled(d, w, h, samples) ? msaa_.fbo : 0;
    d.BindTarget(nullptr);
    if (cams.empty() || bars_) {
        // The bars take the first camera's background (the chapter's colour in the game),
        // a little darker so the play area stands out.
        Color bar = cams.empty() ? Color(0.f, 0.f, 0.f, 1.f) : cams.front()->backgroundColor * 0.7f;
        // The scissor limits glClear, so it has to be off for the colour to reach the bars.
        d.SetScissor(false);
        glClearColor(bar.r, bar.g, bar.b, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    bool first = true;
    for (Camera* c : cams) {
        // The first camera has its depth cleared whatever its clear flags say; later ones may keep
        // the depth left before them.
        RenderCamera(d, *c, w, h, first);
        first = false;
    }
    if (screenFbo_) {
        // Resolving a multisampled buffer needs source and destination rectangles of the same size
        // and position, which holds because multisampling is used only when the view covers the
        // window. Colour is enough: the overlay that follows does not test depth.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, screenFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        screenFbo_ = 0;
    }
    d.BindTarget(nullptr);
    PassClock clock(system_);
    DrawOverlay(d, w, h);
    clock.Mark(RenderSystem::Pass::Overlay);
    system_.passStats().fullScreenPasses = fullScreenPasses;
}

FrameRenderer::~FrameRenderer() { ReleaseMultisampled(); }

void FrameRenderer::ReleaseMultisampled() {
    // GL names mean something only in the context that made them. After a change of generation the
    // same numbers could belong to other objects, so the record is dropped without deleting.
    if (msaa_.fbo && GLDevice::Current() && GLDevice::Current()->generation() == msaa_.generation) {
        glDeleteFramebuffers(1, &msaa_.fbo);
        glDeleteRenderbuffers(1, &msaa_.color);
        glDeleteRenderbuffers(1, &msaa_.depth);
    }
    msaa_ = {};
}

bool FrameRenderer::EnsureMultisampled(GLDevice& d, int w, int h, int samples) {
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    // Asking for 8 samples where the driver allows 4 gives 4. A limit or request below 2 means no
    // multisampling.
    samples = std::min(samples, int(most));
    if (samples < 2) return false;
    if (msaa_.generation == d.generation() && msaa_.width == w && msaa_.height == h) {
        if (msaa_.fbo && msaa_.samples == samples) return true;
        if (!msaa_.fbo && msaa_.samples < 0) return false;  // refused at this size: not asked again
    }
    ReleaseMultisampled();
    msaa_.generation = d.generation();
    msaa_.width = w;
    msaa_.height = h;
    msaa_.samples = samples;
    glGenFramebuffers(1, &msaa_.fbo);
    glGenRenderbuffers(1, &msaa_.color);
    glGenRenderbuffers(1, &msaa_.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, msaa_.color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, msaa_.depth);
    // The colour and depth buffers need the same sample count, or the framebuffer is incomplete.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, msaa_.fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaa_.color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, msaa_.depth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        // Releasing wipes the whole record, so size and generation are written again. Together
        // with samples = -1 and no framebuffer they mark the refusal that the early return above
        // recognises, whatever sample count is asked for next.
        ReleaseMultisampled();
        msaa_.generation = d.generation();
        msaa_.width = w;
        msaa_.height = h;
        msaa_.samples = -1;
        return false;
    }
    return true;
}

// The multisampled framebuffer is exactly as large as the picture, so its viewport starts at 0, 0.
// In the window the device places the viewport by its own view rectangle.
void FrameRenderer::BindScreen(GLDevice& d) {
    if (!screenFbo_) {
        d.BindTarget(nullptr);
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, screenFbo_);
    glViewport(0, 0, screenW_, screenH_);
}

void FrameRenderer::RenderCamera(GLDevice& d, Camera& cam, int w, int h, bool first) {
    const auto& parts = cam.gameObject().components();
    // Runs before the camera's matrices are read, so what a component changes on the camera here
    // still counts in this frame. The size is read again on each round in case a component adds
    // another.
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (parts[i]->isActiveAndEnabled()) parts[i]->OnPreRender();
    View v;
    v.width = w;
    v.height = h;
    const Camera::HeightFog& fog = cam.heightFog;
    const float strength = std::clamp(fog.strength, 0.f, 1.f);
    v.heightFog = Vec4(fog.color.r, fog.color.g, fog.color.b, strength);
    v.heightFogBand = Vec2(fog.minHeight, fog.maxHeight);
    v.view = cam.worldToCameraMatrix();
    // The aspect is that of the play area, not of the whole window, so bars do not stretch the
    // picture.
    v.proj = cam.ProjectionMatrix(float(w) / float(h));
    v.viewProj = v.proj * v.view;
    v.invViewProj = glm::inverse(v.viewProj);
    const Transform& t = cam.transform();
    v.position = t.position();
    v.right = t.right();
    v.up = t.up();
    v.forward = t.forward();
    // Frustum planes (inside: dot(plane, p) >= 0).
    const Mat4& m = v.viewProj;
    // A clip-space point is inside when -w <= x <= w, and likewise for y and z. Written with
    // matrix rows that is row3 + rowI >= 0 and row3 - rowI >= 0, giving left and right for i = 0,
    // bottom and top for 1, near and far for 2. glm indexes by column first, hence m[column][row].
    for (int i = 0; i < 3; ++i) {
        Vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
        Vec4 rowI(m[0][i], m[1][i], m[2][i], m[3][i]);
        v.planes[i * 2] = row3 + rowI;
        v.planes[i * 2 + 1] = row3 - rowI;
    }
    // With normals of length 1, the dot product is a distance in world units, which Visible
    // compares with a radius.
    for (Vec4& p : v.planes) p /= glm::length(Vec3(p));

    // Image effects in component order on the camera's object.
    std::vector<Component*> effects;
    for (auto& c : cam.gameObject().components())
        if (c->HasImageEffect() && c->isActiveAndEnabled()) effects.push_back(c.get());
    // Edge smoothing applies where neither multisampling nor an image effect is active for this
    // camera, and it needs the picture in a texture first.
    const bool smoothing = effects.empty() && cam.edgeSmoothing && !screenFbo_;
    bool offscreen = !effects.empty() || smoothing;
    if (offscreen) {
        if (cameraTarget_.width() != w || cameraTarget_.height() != h) cameraTarget_.Resize(w, h);
        d.BindTarget(&cameraTarget_);
    } else {
        BindScreen(d);
    }

    d.SetDepth(true, true);  // the depth mask must be on for the clear
    // A clear ignores the viewport: on the window it is kept off the bars.
    if (bars_ && !offscreen) d.SetScissor(true, viewX_, viewY_, w, h);
    else d.SetScissor(false);
    GLbitfield clear = 0;
    bool skybox = cam.clearFlags == CameraClearFlags::Skybox;
    const RenderSettings& rs = system_.settings();
    // A skybox whose shader is not of the sky kind is not drawn; the camera then shows its
    // background colour.
    bool drawSky = skybox && rs.skybox && rs.skybox->shader()->kind() == Shader::Kind::Sky;
    switch (cam.clearFlags) {
        case CameraClearFlags::Skybox:
        case CameraClearFlags::SolidColor: clear = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT; break;
        case CameraClearFlags::Depth: clear = GL_DEPTH_BUFFER_BIT; break;
        case CameraClearFlags::Nothing: clear = 0; break;
    }
    // The off-screen texture still holds what was last drawn into it, so both depth and colour are
    // cleared there even for the Depth and Nothing flags.
    if (offscreen || first) clear |= GL_DEPTH_BUFFER_BIT;
    if (offscreen && !(clear & GL_COLOR_BUFFER_BIT)) clear |= GL_COLOR_BUFFER_BIT;
    if (clear) {
        Color bg = cam.backgroundColor;
        glClearColor(bg.r, bg.g, bg.b, 1.f);
        glClear(clear);
    }
    d.SetScissor(false);

    // The stamp changes per camera, not per frame. SendPassUniforms compares it with each
    // program's own stamp, so programs shared by two cameras get the second one's matrices too.
    d.frameStamp++;
    PassClock clock(system_);
    Collect(v);
    // One upload serves the draws of all dynamic items. Each item stores its start within dyn_,
    // and DrawItems adds dynBase_ to find it in the buffer.
    dynBase_ = d.UploadDynamic(dyn_);
    clock.Mark(RenderSystem::Pass::Collect);
    DrawItems(d, v, opaque_, false);
    clock.Mark(RenderSystem::Pass::Opaque);
    // Goes over the same list after the main pass has filled the depth buffer, which hides the
    // outline wherever an object covers it.
    DrawItems(d, v, opaque_, true);
    clock.Mark(RenderSystem::Pass::Outline);
    if (drawSky) DrawSky(d, v);
    clock.Mark(RenderSystem::Pass::Sky);
    DrawItems(d, v, transparent_, false);
    if (system_.debugView() && system_.debugLineSource()) DrawDebugLines(d, v);
    clock.Mark(RenderSystem::Pass::Transparent);

    if (!offscreen) return;
    if (smoothing) {
        // Function-local statics: the shader is looked up and the material made on first use, then
        // kept for later frames.
        static const Shader* smooth = Shader::Find("Hidden/EdgeSmoothing");
        static Material material(smooth);
        BindScreen(d);
        FullScreenPass(d, cameraTarget_.gpuColor, w, h, &material);
        d.BindTarget(nullptr);
        clock.Mark(RenderSystem::Pass::Effects);
        return;
    }
    // The chain: camera image -> effect -> effect ... -> screen. The last effect writes to the
    // window directly, which saves a full-screen copy.
    effectDepth = (cam.depthTextureMode & DepthTextureMode::Depth) ? cameraTarget_.gpuDepth : 0;
    // The loop below skips resizing for a screen target, so it is done here.
    if (screen_.width() != w || screen_.height() != h) screen_.Resize(w, h);
    RenderTexture* src = &cameraTarget_;
    RenderTexture* targets[2] = {&ping_, &pong_};
    int next = 0;
    // With three effects the image goes camera, ping_, pong_, screen_; with one it goes from the
    // camera's texture straight to screen_. Switching between two targets keeps an effect from
    // reading the texture it writes, which GL leaves undefined.
    for (std::size_t i = 0; i < effects.size(); ++i) {
        RenderTexture* dst = i + 1 == effects.size() ? &screen_ : targets[next];
        next ^= 1;
        if (!dst->isScreen() && (dst->width() != w || dst->height() != h)) dst->Resize(w, h);
        d.EnsureTarget(*dst);
        effects[i]->OnRenderImage(*src, *dst);
        src = dst;
    }
    // Reset so that a full-screen pass outside this chain does not read this camera's depth.
    effectDepth = 0;
    d.BindTarget(nullptr);
    clock.Mark(RenderSystem::Pass::Effects);
}

void FrameRenderer::AddQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& dd, Vec2 uv0, Vec2 uv1,
                            const Color& col) {
    // a: bottom left, b: bottom right, c: top right, dd: top left.
    DynVertex va{a, {uv0.x, uv0.y}, col}, vb{b, {uv1.x, uv0.y}, col};
    DynVertex vc{c, {uv1.x, uv1.y}, col}, vd{dd, {uv0.x, uv1.y}, col};
    // Two triangles along the diagonal from a to c, without indices. Callers rely on six vertices
    // per quad.
    dyn_.insert(dyn_.end(), {va, vb, vc, va, vc, vd});
}

namespace {
// Radius of a sphere around the mesh's bounds in world space.
float BoundsRadius(const Mesh& m, const Mat4& model) {
    // The columns of the matrix are the scaled axes. Taking the longest keeps the sphere around
    // the mesh under uneven scale: bounds of 2 x 2 x 2 have a half diagonal of 1.73, and a scale
    // of (1, 3, 1) makes the radius 5.2.
    float scale = std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
    return glm::length(m.boundsMax() - m.boundsMin()) * 0.5f * scale;
}
}  // namespace

bool FrameRenderer::Visible(const View& v, const Mesh& m, const Mat4& model) const {
    Vec3 lo = m.boundsMin(), hi = m.boundsMax();
    Vec3 center = Vec3(model * Vec4((lo + hi) * 0.5f, 1.f));
    float radius = BoundsRadius(m, model);
    // A sphere wholly behind one plane cannot be seen. One that passes all six may still lie off
    // screen near a corner, which costs a draw but loses no object.
    for (const Vec4& p : v.planes)
        if (glm::dot(Vec3(p), center) + p.w < -radius) return false;
    return true;
}

void FrameRenderer::Collect(const View& v) {
    World& world = system_.world();
    items_.clear();
    dyn_.clear();
    auto add = [&](Item it) {
        it.queue = it.material->renderQueue();
        it.shader = it.material->shader();
        items_.push_back(it);
    };
    for (Renderer* r : system_.renderers()) {
        switch (r->rendererKind()) {
            case Renderer::Kind::Mesh: {
                auto* mr = static_cast<MeshRenderer*>(r);
                if (!mr->mesh || mr->mesh->indices.empty()) break;
                // A batched renderer adds no item here; AddStaticBatches adds one for the whole
                // batch after the loop.
                if (mr->staticBatching && AddToStaticBatch(*mr)) break;
                int subs = mr->mesh->subMeshCount();
                int mats = mr->materialCount();
                for (int s = 0; s < subs; ++s) {
                    // When there are fewer materials than submeshes the last one repeats: 3
                    // submeshes with 2 materials use 0, 1, 1. With none, the built-in material is
                    // used.
                    const Material* mat = mats > 0 ? mr->DrawMaterial(std::min(s, mats - 1)) : nullptr;
                    if (!mat) mat = Fallback(world, "Default");
                    Mesh::SubMesh sm = mr->mesh->GetSubMesh(s);
                    if (sm.indexCount == 0 || !mat) continue;
                    Item it;
                    it.material = mat;
                    it.mesh = mr->mesh;
                    it.submesh = s;
                    it.model = mr->SubMeshMatrix(s);
                    // Tested per submesh because each can have its own matrix, though the bounds
                    // are those of the whole mesh.
                    if (!Visible(v, *mr->mesh, it.model)) continue;
                    it.outline = mr->outline;
                    it.sortingOrder = r->sortingOrder;
                    it.sequence = r->sequence();
                    // The distance to the origin orders transparent items; the far side of the
                    // bounds, below, orders opaque ones.
                    it.distance = glm::distance(v.position, Vec3(it.model[3]));
                    it.farDistance = it.distance + BoundsRadius(*mr->mesh, it.model);
                    add(it);
                }
                break;
            }
            case Renderer::Kind::Sprite: {
                auto* sr = static_cast<SpriteRenderer*>(r);
                if (!sr->sprite || !sr->sprite->texture) break;
                const Texture& tex = *sr->sprite->texture;
                Vec2 size = sr->size();
                Vec2 rmin = sr->sprite->rectMin, rmax = sr->sprite->rectMax;
                // A rectangle without area stands for the whole texture.
                if (rmax.x <= rmin.x || rmax.y <= rmin.y) {
                    rmin = Vec2(0.f);
                    rmax = Vec2(float(tex.width()), float(tex.height()));
                }
                Vec2 texSize(std::max(tex.width(), 1), std::max(tex.height(), 1));
                // Pixels become fractions of the texture: a rectangle from 64 to 128 in a texture
                // 256 wide gives 0.25 to 0.5.
                Vec2 uv0 = rmin / texSize, uv1 = rmax / texSize;
                // Flipping swaps texture coordinates and leaves the corners alone, so the sprite
                // stays in place around its pivot.
                if (sr->flipX) std::swap(uv0.x, uv1.x);
                if (sr->flipY) std::swap(uv0.y, uv1.y);
                // The pivot is a fraction of the size and lands on the object's origin. A 2 x 1
                // sprite with pivot (0.5, 0.5) runs from (-1, -0.5) to (1, 0.5).
                Vec2 lo = -sr->sprite->pivot * size, hi = lo + size;
                const Mat4& m = sr->transform().localToWorldMatrix();
                auto P = [&](float x, float y) { return Vec3(m * Vec4(x, y, 0.f, 1.f)); };
                Item it;
                it.material = sr->DrawMaterial(0);
                if (!it.material) it.material = Fallback(world, "Default-Sprite");
                if (!it.material) break;
                it.dynamic = true;
                it.first = int(dyn_.size());
                AddQuad(P(lo.x, lo.y), P(hi.x, lo.y), P(hi.x, hi.y), P(lo.x, hi.y), uv0, uv1, sr->color);
                it.count = 6;
                it.mainTexture = &tex;
                it.sortingOrder = r->sortingOrder;
                it.sequence = r->sequence();
                it.distance = glm::distance(v.position, Vec3(m[3]));
                add(it);
                break;
            }
            case Renderer::Kind::Particles: {
                auto* ps = static_cast<ParticleSystem*>(r);
                if (ps->particleCount() == 0 || ps->drawnByInterface()) break;
                Item it;
                it.material = ps->DrawMaterial(0);
                if (!it.material) it.material = Fallback(world, "Default-Particle");
                if (!it.material) break;
                it.dynamic = true;
                it.first = int(dyn_.size());
                for (const auto& p : ps->particles()) {
                    Vec3 c = ps->WorldPosition(p);
                    float half = ps->SizeOf(p) * 0.5f;
                    float a = p.rotation * kDeg2Rad;
                    // The quad is built from the camera's right and up axes turned by the
                    // particle's rotation, so it faces the camera. rx and ry are half edges: at 90
                    // degrees rx points along up and ry along minus right.
                    Vec3 rx = (v.right * std::cos(a) + v.up * std::sin(a)) * half;
                    Vec3 ry = (v.up * std::cos(a) - v.right * std::sin(a)) * half;
                    AddQuad(c - rx - ry, c + rx - ry, c + rx + ry, c - rx + ry, {0, 0}, {1, 1}, ps->ColorOf(p));
                }
                // The whole system is one item. Its particles are drawn in the system's own order,
                // and it is sorted against other items by the position of its object.
                it.count = int(dyn_.size()) - it.first;
                it.sortingOrder = r->sortingOrder;
                it.sequence = r->sequence();
                it.distance = glm::distance(v.position, ps->transform().position());
                add(it);
                break;
            }
            case Renderer::Kind::Trail: {
                auto* tr = static_cast<TrailRenderer*>(r);
                const auto& pts = tr->points();
                if (pts.empty()) break;
                // Points from the tail to the head; the head is where the object is now.
                std::vector<Vec3> path;
                std::vector<float> age;
                double now = world.time.time;
                for (const auto& p : pts) {
                    path.push_back(p.position);
                    // Age runs from 0 for a new point to 1 at the end of its life. A lifetime of 0
                    // or less counts as fully aged, which avoids dividing by zero.
                    age.push_back(tr->time > 0.f ? float((now - p.time) / double(tr->time)) : 1.f);
                }
                Vec3 head = tr->transform().position();
                // A head lying on the newest point would add a segment without length, which has
                // no direction to build a side from.
                if (glm::distance(head, path.back()) > 1e-4f) {
                    path.push_back(head);
                    age.push_back(0.f);
                }
                if (path.size() < 2) break;
                Item it;
                it.material = tr->DrawMaterial(0);
                if (!it.material) it.material = Fallback(world, "Default-Trail");
                if (!it.material) break;
                it.dynamic = true;
                it.first = int(dyn_.size());
                auto side = [&](std::size_t i) {
                    // The last point has no segment after it and takes the direction of the one
                    // before. This is why a path of fewer than two points is left out above.
                    Vec3 dir = i + 1 < path.size() ? path[i + 1] - path[i] : path[i] - path[i - 1];
                    Vec3 toCam = v.position - path[i];
                    Vec3 s = glm::cross(dir, toCam);
                    float len = glm::length(s);
                    // The cross product is at right angles to both the ribbon and the line of
                    // sight, which turns the ribbon's face to the camera. Looking straight along a
                    // segment makes it vanish, and the camera's right axis is used.
                    return len > 1e-6f ? s / len : v.right;
                };
                for (std::size_t i = 0; i + 1 < path.size(); ++i) {
                    float a0 = std::clamp(age[i], 0.f, 1.f), a1 = std::clamp(age[i + 1], 0.f, 1.f);
                    // Half the width, since the side vector goes both ways from the path. A trail
                    // from width 1 to 0 is 0.5 wide at age 0.5, so each edge lies 0.25 from the
                    // centre.
                    float w0 = glm::mix(tr->startWidth, tr->endWidth, a0) * 0.5f;
                    float w1 = glm::mix(tr->startWidth, tr->endWidth, a1) * 0.5f;
                    Color c0 = glm::mix(tr->startColor, tr->endColor, a0);
                    Color c1 = glm::mix(tr->startColor, tr->endColor, a1);
                    Vec3 s0 = side(i) * w0, s1 = side(i + 1) * w1;
                    // The first texture coordinate follows age, 0 at the head and 1 at the end of
                    // life; the second runs across the ribbon.
                    DynVertex p0{path[i] - s0, {a0, 0}, c0}, p1{path[i] + s0, {a0, 1}, c0};
                    DynVertex q0{path[i + 1] - s1, {a1, 0}, c1}, q1{path[i + 1] + s1, {a1, 1}, c1};
                    // Neighbouring segments work out the same side, width and colour at the point
                    // they share, so their edges meet without a gap.
                    dyn_.insert(dyn_.end(), {p0, q0, q1, p0, q1, p1});
                }
                it.count = int(dyn_.size()) - it.first;
                it.sortingOrder = r->sortingOrder;
                it.sequence = r->sequence();
                it.distance = glm::distance(v.position, head);
                add(it);
                break;
            }
        }
    }
    // Has to follow the loop, because a batch's list of parts is complete only when all renderers
    // have been visited.
    AddStaticBatches(v);
    // Pointers into items_ are taken only after the last item is added, as a growing vector moves
    // its elements.
    opaque_.clear();
    transparent_.clear();
    for (Item& it : items_) (IsTransparentQueue(it.queue) ? transparent_ : opaque_).push_back(&it);
    // Front to back by the far side of each object's bounds, so large backdrops (floors,
    // walls) come after what stands on them and the depth test skips shading their hidden
    // pixels; fill, not state changes, is what costs on a software rasterizer.
    std::sort(opaque_.begin(), opaque_.end(), [](const Item* a, const Item* b) {
        if (a->queue != b->queue) return a->queue < b->queue;
        // Comparing addresses has no meaning beyond putting items with the same shader next to
        // each other, which saves program switches.
        if (a->shader != b->shader) return a->shader < b->shader;
        if (a->farDistance != b->farDistance) return a->farDistance < b->farDistance;
        return a->material < b->material;
    });
    // Farther items are drawn first so that nearer ones blend over them, but queue and sorting
    // order outrank distance. The sequence settles ties: std::sort is not stable, and equal items
    // could otherwise swap places from frame to frame.
    std::sort(transparent_.begin(), transparent_.end(), [](const Item* a, const Item* b) {
        if (a->queue != b->queue) return a->queue < b->queue;
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        if (a->distance != b->distance) return a->distance > b->distance;
        return a->sequence < b->sequence;
    });
}

// Returns false when the renderer has to be drawn on its own, and the caller then builds its
// items. On true the caller must skip it, or it would be drawn twice.
bool FrameRenderer::AddToStaticBatch(const MeshRenderer& r) {
    if (r.mesh->subMeshCount() != 1 || r.materialCount() != 1 || r.HasInstance(0)) return false;
    const Material* mat = r.DrawMaterial(0);
    if (!mat) return false;
    StaticBatch* batch = nullptr;
    for (StaticBatch& b : batches_)
        if (b.material == mat && b.outline == r.outline) {
            batch = &b;
            break;
        }
    if (!batch) {
        batch = &batches_.emplace_back();
        batch->material = mat;
        batch->outline = r.outline;
    }
    // The first renderer to reach a batch during a Collect empties the list left from the previous
    // one. AddStaticBatches sets the flag back.
    if (!batch->seen) {
        batch->seen = true;
        batch->frameParts.clear();
    }
    // The mesh revision and matrix are recorded so that an edited mesh or a moved object shows up
    // as a difference in AddStaticBatches.
    batch->frameParts.push_back({&r, r.mesh, r.mesh->revision(), r.SubMeshMatrix(0)});
    return true;
}

void FrameRenderer::AddStaticBatches(const View& v) {
    auto same = [](const StaticBatch::Part& a, const StaticBatch::Part& b) {
        return a.renderer == b.renderer && a.mesh == b.mesh && a.meshRevision == b.meshRevision && a.model == b.model;
    };
    for (std::size_t i = 0; i < batches_.size();) {
        StaticBatch& b = batches_[i];
        if (!b.seen) {
            // Nothing of this batch is drawn any more (its stage was switched off, say).
            batches_.erase(batches_.begin() + std::ptrdiff_t(i));
            // The index stays, because the erase moved the next batch into this slot.
            continue;
        }
        b.seen = false;
        // Parts are gathered before any visibility test, so turning the camera does not cause a
        // rebuild. A different renderer, mesh, revision, matrix, count or order of parts does.
        if (!std::equal(b.parts.begin(), b.parts.end(), b.frameParts.begin(), b.frameParts.end(), same)) {
            // Rebuilt in world space; the draw then uses the identity matrix.
            b.parts.swap(b.frameParts);
            b.mesh.positions.clear();
            b.mesh.normals.clear();
            b.mesh.uvs.clear();
            b.mesh.indices.clear();
            b.mesh.submeshes.clear();
            for (const StaticBatch::Part& p : b.parts) b.mesh.Append(*p.mesh, p.model, 0);
            b.mesh.MarkChanged();
        }
        ++i;
        // The batch is culled as one object: if part of its bounds is in view, everything in it is
        // drawn.
        if (b.mesh.indices.empty() || !Visible(v, b.mesh, Mat4(1.f))) continue;
        Item it;
        it.material = b.material;
        it.queue = b.material->renderQueue();
        it.shader = b.material->shader();
        it.mesh = &b.mesh;
        it.outline = b.outline;
        // The vertices are in world space, so the matrix origin says nothing about where the batch
        // lies; the middle of its bounds is used for the distance.
        const Vec3 centre = (b.mesh.boundsMin() + b.mesh.boundsMax()) * 0.5f;
        it.distance = glm::distance(v.position, centre);
        it.farDistance = it.distance + glm::length(b.mesh.boundsMax() - b.mesh.boundsMin()) * 0.5f;
        items_.push_back(it);
    }
}

void FrameRenderer::SendPassUniforms(GLDevice& d, GLProgram& p, const View& v) {
    // GL keeps uniform values with the program, so sending them once per stamp is enough. The
    // program must already be in use, since glUniform writes to the current one.
    if (p.frameStamp == d.frameStamp) return;
    p.frameStamp = d.frameStamp;
    const RenderSettings& rs = system_.settings();
    // A negative location means the program does not use that uniform, and the work of sending it
    // is skipped.
    auto loc = [&](EngineUniform u) { return p.engine[int(u)]; };
    if (loc(EngineUniform::ViewProj) >= 0) glUniformMatrix4fv(loc(EngineUniform::ViewProj), 1, GL_FALSE, &v.viewProj[0][0]);
    if (loc(EngineUniform::InvViewProj) >= 0)
        glUniformMatrix4fv(loc(EngineUniform::InvViewProj), 1, GL_FALSE, &v.invViewProj[0][0]);
    if (loc(EngineUniform::CameraPos) >= 0) glUniform3fv(loc(EngineUniform::CameraPos), 1, &v.position[0]);
    Light* light = system_.mainLight();
    // Shaders get the direction towards the light, the reverse of the way it shines. Without a
    // light the colour is black, and the fixed direction just supplies a valid unit vector.
    Vec3 toLight = light ? -light->direction() : glm::normalize(Vec3(0.3f, 1.f, -0.4f));
    Vec3 lightColor = light ? Vec3(light->color) * light->intensity : Vec3(0.f);
    if (loc(EngineUniform::LightDir) >= 0) glUniform3fv(loc(EngineUniform::LightDir), 1, &toLight[0]);
    if (loc(EngineUniform::LightColor) >= 0) glUniform3fv(loc(EngineUniform::LightColor), 1, &lightColor[0]);
    if (loc(EngineUniform::Ambient) >= 0) glUniform3fv(loc(EngineUniform::Ambient), 1, &rs.ambientLight[0]);
    if (loc(EngineUniform::FogColor) >= 0) glUniform3fv(loc(EngineUniform::FogColor), 1, &rs.fogColor[0]);
    if (loc(EngineUniform::FogParams) >= 0) {
        float mode = !rs.fog ? 0.f : rs.fogMode == FogMode::Linear ? 1.f : rs.fogMode == FogMode::Exponential ? 2.f : 3.f;
        glUniform4f(loc(EngineUniform::FogParams), mode, rs.fogDensity, rs.fogStartDistance, rs.fogEndDistance);
    }
    if (loc(EngineUniform::ScreenSize) >= 0) glUniform2f(loc(EngineUniform::ScreenSize), float(v.width), float(v.height));
    if (loc(EngineUniform::HeightFog) >= 0) glUniform4fv(loc(EngineUniform::HeightFog), 1, &v.heightFog[0]);
    if (loc(EngineUniform::HeightFogBand) >= 0) glUniform2fv(loc(EngineUniform::HeightFogBand), 1, &v.heightFogBand[0]);
}

void FrameRenderer::DrawItems(GLDevice& d, const View& v, std::vector<Item*>& items, bool outlinePass) {
    static const int kMainTex = Shader::PropertyToID("_MainTex");
    static const int kOutlineWidth = Shader::PropertyToID("_OutlineWidth");
    for (Item* it : items) {
        const Shader::Desc& sd = it->shader->desc();
        if (sd.kind != Shader::Kind::Mesh) continue;
        if (outlinePass) {
            // An outline needs both the shader and the renderer to ask for it. Sprites, particles
            // and trails have none.
            if (!sd.outline || !it->outline || it->dynamic) continue;
            const Material::Value* w = it->material->Find(kOutlineWidth);
            // A missing or zero width would cost a draw for nothing visible.
            if (!w || w->vector.x <= 0.f) continue;
        }
        GLProgram* p = d.Program(*it->shader, outlinePass ? GLDevice::Variant::Outline : GLDevice::Variant::Main);
        if (!p) continue;
        d.UseProgram(p->id);
        SendPassUniforms(d, *p, v);
        if (outlinePass) {
            d.SetBlend(BlendMode::Opaque);
            d.SetDepth(true, true);
            // Front faces are culled, so the back faces of the shape are drawn. Where the object
            // itself covers them they fail the depth test, and what is left shows around its edge.
            d.SetCull(CullMode::Front);
        } else {
            SetState(d, sd);
            // Billboards and ribbons have no meaningful front side.
            if (it->dynamic) d.SetCull(CullMode::Off);
        }
        d.ApplyMaterial(*p, *it->material, 0, it->mainTexture != nullptr);
        // Set after ApplyMaterial, so the item's own texture, such as a sprite's, takes the place
        // of the material's main texture.
        if (it->mainTexture) {
            GLint loc = p->Prop(kMainTex);
            if (loc >= 0) {
                d.BindTexture(8, d.TextureName(*it->mainTexture));
                glUniform1i(loc, 8);
            }
        }
        if (p->engine[int(EngineUniform::Model)] >= 0)
            glUniformMatrix4fv(p->engine[int(EngineUniform::Model)], 1, GL_FALSE, &it->model[0][0]);
        if (p->engine[int(EngineUniform::NormalMatrix)] >= 0) {
            // The inverse transpose keeps normals at right angles to the surface under uneven
            // scale: stretching x by 2 scales a normal's x by 0.5. It is computed only for
            // programs that read it.
            glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(it->model)));
            glUniformMatrix3fv(p->engine[int(EngineUniform::NormalMatrix)], 1, GL_FALSE, &nm[0][0]);
        }
        if (it->dynamic) {
            d.BindDynamic();
            glDrawArrays(GL_TRIANGLES, dynBase_ + it->first, it->count);
        } else {
            d.BindMesh(*it->mesh);
            Mesh::SubMesh sm = it->mesh->GetSubMesh(it->submesh);
            // firstIndex counts indices, while GL wants an offset in bytes: index 6 becomes 24.
            glDrawElements(GL_TRIANGLES, GLsizei(sm.indexCount), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(std::uintptr_t(sm.firstIndex) * sizeof(std::uint32_t)));
        }
        ++d.drawCalls;
    }
}

void FrameRenderer::DrawSky(GLDevice& d, const View& v) {
    // Called only when RenderCamera has found a skybox with a sky shader, so neither is checked
    // again here.
    const Material* sky = system_.settings().skybox;
    GLProgram* p = d.Program(*sky->shader());
    if (!p) return;
    d.UseProgram(p->id);
    SendPassUniforms(d, *p, v);
    // Drawn at the far plane after the opaque pass, so only uncovered pixels pay for it.
    d.SetBlend(BlendMode::Opaque);
    // Tested so that objects hide the sky, but not written, so the transparent pass still sees the
    // depth of the opaque one.
    d.SetDepth(true, false);
    d.SetCull(CullMode::Off);
    d.ApplyMaterial(*p, *sky, 0, false);
    // A core profile refuses to draw without a vertex array bound, even though these three
    // vertices carry no attributes and the shader has to place them.
    d.BindVao(d.emptyVao());
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++d.drawCalls;
}

void FrameRenderer::DrawDebugLines(GLDevice& d, const View& v) {
    std::vector<DebugViewLine> lines;
    system_.debugLineSource()(lines);
    if (lines.empty()) return;
    GLProgram* p = d.LineProgram();
    if (!p) return;
    // scratch_ is shared with DrawOverlay. Each user clears it first and uploads before the other
    // runs, so nothing may be kept in it between calls.
    std::vector<DynVertex>& verts = scratch_;
    verts.clear();
    for (const DebugViewLine& l : lines) {
        verts.push_back({l.from, {0, 0}, l.color});
        verts.push_back({l.to, {0, 0}, l.color});
    }
    GLint base = d.UploadDynamic(verts);
    d.UseProgram(p->id);
    if (p->engine[int(EngineUniform::ViewProj)] >= 0)
        glUniformMatrix4fv(p->engine[int(EngineUniform::ViewProj)], 1, GL_FALSE, &v.viewProj[0][0]);
    // Through walls: colliders hidden inside geometry are what designers look for.
    d.SetBlend(BlendMode::Alpha);
    d.SetDepth(false, false);
    d.SetCull(CullMode::Off);
    glDrawArrays(GL_LINES, base, GLsizei(verts.size()));
    ++d.drawCalls;
}

void FrameRenderer::DrawOverlay(GLDevice& d, int w, int h) {
    std::vector<OverlaySource*> sources = system_.overlaySources();
    if (sources.empty()) return;
    // Quads drawn later cover earlier ones, so a higher order ends up on top. Sources of equal
    // order keep their order in the list.
    std::stable_sort(sources.begin(), sources.end(),
                     [](const OverlaySource* a, const OverlaySource* b) { return a->overlayOrder() < b->overlayOrder(); });
    std::vector<Quad2D>& quads = quads_;
    quads.clear();
    for (OverlaySource* s : sources) s->CollectOverlay(quads);
    if (quads.empty()) return;
    GLProgram* p = d.OverlayProgram();
    if (!p) return;
    std::vector<DynVertex>& verts = scratch_;
    verts.clear();
    for (const Quad2D& q : quads) {
        DynVertex bl{Vec3(q.corners[0], 0.f), q.uvMin, q.color};
        DynVertex br{Vec3(q.corners[1], 0.f), {q.uvMax.x, q.uvMin.y}, q.color};
        DynVertex tr{Vec3(q.corners[2], 0.f), q.uvMax, q.color};
        DynVertex tl{Vec3(q.corners[3], 0.f), {q.uvMin.x, q.uvMax.y}, q.color};
        // Six vertices per quad in the order of quads_, so quad i starts at vertex i * 6; the
        // draws below depend on this.
        verts.insert(verts.end(), {bl, br, tr, bl, tr, tl});
    }
    GLint base = d.UploadDynamic(verts);
    d.UseProgram(p->id);
    // Overlay corners are in play-area pixels with the origin at the bottom left.
    Mat4 ortho = glm::ortho(0.f, float(w), 0.f, float(h), -1.f, 1.f);
    glUniformMatrix4fv(p->engine[int(EngineUniform::ViewProj)], 1, GL_FALSE, &ortho[0][0]);
    static const int kMainTex = Shader::PropertyToID("_MainTex");
    if (p->Prop(kMainTex) >= 0) glUniform1i(p->Prop(kMainTex), 0);
    d.SetBlend(BlendMode::Alpha);
    d.SetDepth(false, false);
    d.SetCull(CullMode::Off);
    // Consecutive quads with the same texture, mode and clip go in one draw.
    std::size_t i = 0;
    // No real mode is -1, so the first batch sends the uniform.
    int alphaMode = -1;
    while (i < quads.size()) {
        std::size_t j = i + 1;
        // Merging stops at the first quad that differs. Gathering matching quads from further on
        // would change which one covers which.
        auto same = [&](const Quad2D& a, const Quad2D& b) {
            return a.texture == b.texture && a.alphaTexture == b.alphaTexture && a.clip == b.clip;
        };
        while (j < quads.size() && same(quads[i], quads[j])) ++j;
        const Quad2D& q = quads[i];
        // A quad without a texture samples white, leaving its vertex colour as it is.
        d.BindTexture(0, q.texture ? d.TextureName(*q.texture, q.alphaTexture) : d.whiteTexture());
        int mode = q.alphaTexture ? 1 : 0;
        if (mode != alphaMode && p->engine[int(EngineUniform::AlphaTexture)] >= 0) {
            glUniform1i(p->engine[int(EngineUniform::AlphaTexture)], mode);
            alphaMode = mode;
        }
        // A clip whose minimum exceeds its maximum means no clipping. One with equal whole-number
        // edges is still a clip, and hides the quad.
        bool clipOn = q.clip.x <= q.clip.z && q.clip.y <= q.clip.w;
        if (clipOn) {
            // Rounded outwards so that partly covered pixels stay visible: 10.4 to 20.2 gives a
            // start of 10 and a width of 11. The scissor counts window pixels, hence the view
            // offset.
            int x0 = int(std::floor(q.clip.x)), y0 = int(std::floor(q.clip.y));
            int x1 = int(std::ceil(q.clip.z)), y1 = int(std::ceil(q.clip.w));
            d.SetScissor(true, viewX_ + x0, viewY_ + y0, x1 - x0, y1 - y0);
        } else {
            d.SetScissor(false);
        }
        d.BindDynamic();
        // For quads 3 and 4, i = 3 and j = 5: the draw starts 18 vertices after the base and takes
        // 12.
        glDrawArrays(GL_TRIANGLES, base + GLint(i * 6), GLsizei((j - i) * 6));
        ++d.drawCalls;
        i = j;
    }
    // A scissor left on would cut later clears and draws.
    d.SetScissor(false);
}

// Prepares at most one shader program per call and returns true if it did, so a caller can spread
// the work over several frames. False means no shader is left.
bool FrameRenderer::WarmNextProgram(GLDevice& d) {
    static const std::vector<std::string> names = Shader::Names();
    // Slots: two per shader (its own program, its outline), then the overlay.
    while (warmNext_ < names.size() * 2) {
        const std::size_t slot = warmNext_++;
        const Shader* shader = Shader::Find(names[slot / 2]);
        const bool outline = slot % 2 == 1;
        // Slot 5 is the outline of names[2], as 5 / 2 = 2 and 5 is odd. Slots with nothing to
        // prepare are passed over within the same call.
        if (!shader || (outline && (!shader->desc().outline || shader->kind() != Shader::Kind::Mesh))) continue;
        d.WarmProgram(*shader, outline ? GLDevice::Variant::Outline : GLDevice::Variant::Main, warmTarget_);
        return true;
    }
    // Runs once: the increment moves the counter past this value, and later calls return false at
    // once.
    if (warmNext_ == names.size() * 2) {
        ++warmNext_;
        d.OverlayProgram();
        warmTarget_.Release();
    }
    return false;
}

// Draws over the target that is bound on entry, which must not be the source texture. Without a
// material it copies the source.
void FrameRenderer::FullScreenPass(GLDevice& d, GLuint sourceColor, int sourceW, int sourceH, const Material* material) {
    static const Shader* blit = Shader::Find("Hidden/Blit");
    static const int kMainTex = Shader::PropertyToID("_MainTex");
    const Shader* shader = material ? material->shader() : blit;
    // The pass falls back to a copy so that the image still reaches the next step. The warning is
    // given once, not on every frame.
    if (shader->kind() != Shader::Kind::FullScreen) {
        static bool warned = false;
        if (!warned) log::Warning("Blit: shader \"" + shader->name() + "\" is not a full-screen shader; copying instead");
        warned = true;
        shader = blit;
        material = nullptr;
    }
    GLProgram* p = d.Program(*shader);
    if (!p) return;
    d.UseProgram(p->id);
    const Shader::Desc& sd = shader->desc();
    d.SetBlend(sd.blend);
    d.SetDepth(false, false);
    d.SetCull(CullMode::Off);
    d.SetScissor(false);
    d.BindTexture(0, sourceColor);
    if (p->Prop(kMainTex) >= 0) glUniform1i(p->Prop(kMainTex), 0);
    // The first two values are the size of a texel and the last two the size in pixels: 200 x 100
    // gives 0.005, 0.01, 200, 100.
    if (p->mainTexelSize >= 0)
        glUniform4f(p->mainTexelSize, 1.f / float(std::max(sourceW, 1)), 1.f / float(std::max(sourceH, 1)),
                    float(sourceW), float(sourceH));
    if (p->depthTexture >= 0) {
        // The sampler needs a texture bound even when no depth is on offer.
        d.BindTexture(1, effectDepth ? effectDepth : d.whiteTexture());
        glUniform1i(p->depthTexture, 1);
    }
    // The material's textures start at unit 2, because 0 holds the source and 1 the depth.
    if (material) d.ApplyMaterial(*p, *material, 2, true);
    d.BindVao(d.emptyVao());
    // A single triangle without vertex data; the shader makes it large enough to cover the
    // viewport.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++d.drawCalls;
    ++fullScreenPasses;
}

}  // namespace engine
