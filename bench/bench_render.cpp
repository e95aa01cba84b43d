// Frame time of a stage-sized demo scene at 540 x 960 on the machine's GL (llvmpipe in CI):
// the render demo (lit, outlined objects, two particle systems, a trail, a sky) grown to a
// 40 x 40 floor and 60 outlined objects, a full-screen height fog with the depth texture, and a
// canvas of 20 widgets (images, texts and buttons with labels). One iteration = one World::Tick
// (simulation, draw, read-back-free) plus glFinish, so the GPU's share is counted.
//
// Reported: median_ms (the median frame), draw_calls. Without a display it needs
// scripts/with-display.sh. STEPBACK_RENDER_SHOT=<file.png> saves the last benchmarked frame.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/render/Assets.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RegisterRenderTypes.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Window.h"
#include "engine/scene/SceneLoader.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/RegisterUiTypes.h"
#include "engine/ui/UiOverlay.h"

namespace {

using namespace engine;

// The game's fog effect does this: the inverse view-projection for the fog material, one pass.
class BenchHeightFog : public Component {
public:
    Camera* camera = nullptr;
    Material* material = nullptr;
    bool HasImageEffect() const override { return true; }
    void OnRenderImage(RenderTexture& src, RenderTexture& dst) override {
        Mat4 vp = Camera::GetGPUProjectionMatrix(camera->projectionMatrix(), true) * camera->worldToCameraMatrix();
        material->SetMatrix("_Matrix_Inv_VP", glm::inverse(vp));
        Graphics::Blit(src, dst, material);
    }
};

// 20 widgets: a top bar, stage number and title texts, four buttons with labels, a row of six
// icons, and three hint texts.
Json Widgets() {
    Json children = Json::array();
    auto rect = [](Vec2 amin, Vec2 amax, Vec2 pos, Vec2 size) {
        return Json{{"type", "RectTransform"}, {"anchorMin", {amin.x, amin.y}}, {"anchorMax", {amax.x, amax.y}},
                    {"anchoredPosition", {pos.x, pos.y}}, {"sizeDelta", {size.x, size.y}}};
    };
    auto text = [&](const char* name, Vec2 pos, const char* s, int size) {
        return Json{{"name", name},
                    {"components",
                     {rect({0.5f, 1.f}, {0.5f, 1.f}, pos, {900.f, 120.f}),
                      Json{{"type", "Text"}, {"text", s}, {"fontSize", size}, {"alignment", "MiddleCenter"},
                           {"color", {0.15, 0.12, 0.2, 1}}}}}};
    };
    children.push_back({{"name", "TopBar"},
                        {"components",
                         {rect({0.f, 1.f}, {1.f, 1.f}, {0.f, -90.f}, {0.f, 180.f}),
                          Json{{"type", "Image"}, {"color", {1, 1, 1, 0.55}}}}}});
    children.push_back(text("StageNumber", {0.f, -90.f}, "STAGE 12", 72));
    children.push_back(text("Title", {0.f, -260.f}, "stepback", 96));
    for (int i = 0; i < 4; ++i) {
        Json button = {{"name", "Button" + std::to_string(i)},
                       {"components",
                        {rect({0.5f, 0.f}, {0.5f, 0.f}, {-390.f + 260.f * float(i), 140.f}, {220.f, 120.f}),
                         Json{{"type", "Image"}, {"color", {0.98, 0.6, 0.3, 0.95}}},
                         Json{{"type", "Button"}}}},
                       {"children",
                        {{{"name", "Label"},
                          {"components",
                           {rect({0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f}, {0.f, 0.f}),
                            Json{{"type", "Text"}, {"text", "Go " + std::to_string(i + 1)}, {"fontSize", 44},
                                 {"alignment", "MiddleCenter"}, {"color", {1, 1, 1, 1}}}}}}}}};
        children.push_back(button);
    }
    for (int i = 0; i < 6; ++i)
        children.push_back({{"name", "Icon" + std::to_string(i)},
                            {"components",
                             {rect({0.5f, 1.f}, {0.5f, 1.f}, {-400.f + 160.f * float(i), -420.f}, {110.f, 110.f}),
                              Json{{"type", "Image"}, {"sprite", "particle"}, {"color", {0.4, 0.8, 1, 1}}}}}});
    children.push_back(text("Hint0", {0.f, -560.f}, "Hold to walk", 48));
    children.push_back(text("Hint1", {0.f, -630.f}, "Release to rewind", 48));
    children.push_back(text("Hint2", {0.f, -700.f}, "Reach the portal", 48));
    return {{"objects",
             {{{"name", "Canvas"},
               {"components",
                {Json{{"type", "RectTransform"}}, Json{{"type", "Canvas"}},
                 Json{{"type", "CanvasScaler"}, {"uiScaleMode", "ScaleWithScreenSize"},
                      {"referenceResolution", {1080, 1920}}, {"matchWidthOrHeight", 0.0}}}},
               {"children", children}}}}};
}

struct Bench {
    std::unique_ptr<Window> window;
    std::unique_ptr<World> world;
    std::string error;

    bool Setup() {
        WindowOptions o;
        o.hidden = true;
        o.vSyncCount = 0;
        window = Window::Create(o, &error);
        if (!window) return false;
        RegisterRenderTypes();
        RegisterUiTypes();
        world = std::make_unique<World>();
        world->input.screenWidth = window->drawableWidth();
        world->input.screenHeight = window->drawableHeight();
        TweenManager::Of(*world);
        InstallUi(*world);
        RenderSystem::Of(*world);
        std::vector<std::string> errors;
        std::string scene = Assets::Directory() + "/scenes/RenderDemo.json";
        if (!SceneLoader::LoadFile(*world, scene, errors) ||
            !SceneLoader::LoadJson(*world, Widgets(), "bench widgets", errors)) {
            error = errors.empty() ? "scene not loaded" : errors.front();
            return false;
        }
        Scene& s = world->scene();
        s.Find("Floor")->transform().SetLocalScale({40.f, 1.f, 40.f});
        // Fill up to 60 outlined objects around the demo's own.
        std::vector<MeshRenderer*> renderers;
        s.FindObjectsOfType<MeshRenderer>(renderers);
        int objects = int(renderers.size()) - 1;  // the floor does not count
        const char* shapes[] = {"Cube", "Sphere", "Cylinder", "Capsule", "Cone", "Torus"};
        const char* mats[] = {"ToonCoral", "ToonTeal", "ToonSand", "ToonLilac"};
        Assets& a = Assets::Of(*world);
        // In view, in rows in front of and behind the demo's own stage, so they all cost fill.
        for (int i = 0; objects < 60; ++i, ++objects) {
            const float zs[] = {-6.5f, -5.f, 11.f, 12.5f, 14.f, 15.5f, 17.f};
            GameObject& o = s.CreateObject("Extra" + std::to_string(i));
            o.transform().SetPosition({-5.25f + 1.5f * float(i % 8), 0.45f, zs[(i / 8) % 7]});
            o.transform().SetEulerAngles({0.f, 25.f * float(i), 0.f});
            o.transform().SetLocalScale(Vec3(0.8f));
            auto* r = o.AddComponent<MeshRenderer>();
            r->mesh = Mesh::Builtin(shapes[i % 6]);
            r->SetSharedMaterial(a.FindMaterial(mats[i % 4]));
        }
        Camera* cam = Camera::main();
        if (!cam) {
            error = "the demo has no main camera";
            return false;
        }
        cam->depthTextureMode |= DepthTextureMode::Depth;
        auto* fog = cam->gameObject().AddComponent<BenchHeightFog>();
        fog->camera = cam;
        fog->material = a.FindMaterial("HeightFog");
        for (int i = 0; i < 30; ++i) world->Tick(1.f / 60.f);  // shaders built, particles going
        glFinish();
        return true;
    }
};

void BM_RenderDemoFrame(benchmark::State& state) {
    static Bench bench;
    static bool ready = bench.Setup();
    if (!ready) {
        state.SkipWithError(("render bench not set up: " + bench.error).c_str());
        return;
    }
    std::vector<double> ms;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        bench.world->Tick(1.f / 60.f);
        glFinish();
        auto t1 = std::chrono::steady_clock::now();
        double s = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(s);
        ms.push_back(s * 1000.0);
    }
    if (!ms.empty()) {
        std::nth_element(ms.begin(), ms.begin() + std::ptrdiff_t(ms.size() / 2), ms.end());
        state.counters["median_ms"] = ms[ms.size() / 2];
    }
    state.counters["draw_calls"] = RenderSystem::Of(*bench.world).lastDrawCalls();
    if (const char* shot = std::getenv("STEPBACK_RENDER_SHOT"); shot && *shot)
        if (!RenderSystem::Of(*bench.world).SaveScreenshot(shot)) log::Error(std::string("screenshot failed: ") + shot);
}
BENCHMARK(BM_RenderDemoFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
