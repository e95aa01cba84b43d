// Full-screen image effects on a camera: order of the chain, the depth texture, matrices.
#include "RenderTestSupport.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderTexture.h"
#include "engine/platform/Log.h"

namespace rendertest {
namespace {

const int kW = 540, kH = 960;

// Draws source through a material (nullptr: the copy), counting its calls.
class BlitEffect : public Component {
public:
    const Material* material = nullptr;
    int calls = 0;
    bool HasImageEffect() const override { return true; }
    void OnRenderImage(RenderTexture& src, RenderTexture& dst) override {
        ++calls;
        Graphics::Blit(src, dst, material);
    }
};

const Shader* FullScreen(const char* name, const char* fragment) {
    Shader::Desc d;
    d.name = name;
    d.kind = Shader::Kind::FullScreen;
    d.fragmentSource = fragment;
    d.zTest = d.zWrite = false;
    d.cull = CullMode::Off;
    return Shader::Register(d);
}

const Shader* InvertShader() {
    return FullScreen("Test/Invert", R"(
in vec2 v_UV; uniform sampler2D _MainTex; out vec4 o_Color;
void main() { vec4 c = texture(_MainTex, v_UV); o_Color = vec4(1.0 - c.rgb, 1.0); })");
}
const Shader* FillShader() {
    return FullScreen("Test/Fill", R"(
in vec2 v_UV; uniform vec4 _Fill; out vec4 o_Color;
void main() { o_Color = _Fill; })");
}
const Shader* DepthShader() {
    return FullScreen("Test/Depth", R"(
in vec2 v_UV; uniform sampler2D _CameraDepthTexture; out vec4 o_Color;
void main() { float d = texture(_CameraDepthTexture, v_UV).r; o_Color = vec4(d, d, d, 1.0); })");
}

class ImageEffectTest : public GLTest {};

TEST_F(ImageEffectTest, EffectsRunInComponentOrderAndTheLastOneReachesTheScreen) {
    Camera& cam = AddCamera({0, 0, -5}, {0, 0, 0}, Color(0.2f, 0.4f, 0.6f, 1));
    Material invert(InvertShader()), fill(FillShader());
    fill.SetColor("_Fill", Color(1, 0, 0, 1));
    auto* first = cam.gameObject().AddComponent<BlitEffect>();
    auto* second = cam.gameObject().AddComponent<BlitEffect>();

    first->material = &invert;
    Draw();
    EXPECT_TRUE(Near(Pixel(10, 10), Color(0.8f, 0.6f, 0.4f, 1)));  // copy after invert

    // Fill then invert gives cyan; invert then fill gives red: the order is visible.
    first->material = &fill;
    second->material = &invert;
    Draw();
    EXPECT_TRUE(Near(Pixel(10, 10), Color(0, 1, 1, 1)));
    first->material = &invert;
    second->material = &fill;
    Draw();
    EXPECT_TRUE(Near(Pixel(10, 10), Color(1, 0, 0, 1)));
    EXPECT_EQ(first->calls, 3);
    EXPECT_EQ(second->calls, 3);

    // Disabled effects are skipped.
    second->SetEnabled(false);
    Draw();
    EXPECT_TRUE(Near(Pixel(10, 10), Color(0.8f, 0.6f, 0.4f, 1)));
    EXPECT_EQ(second->calls, 3);
}

TEST_F(ImageEffectTest, DepthTextureIsBoundOnlyWhenTheCameraAsksForIt) {
    Camera& cam = AddCamera({0, 0, -5}, {0, 0, 0});
    Material m(Shader::Find("Unlit"));
    AddMesh("Cube", {0, 0, 0}, &m);
    Material depth(DepthShader());
    cam.gameObject().AddComponent<BlitEffect>()->material = &depth;
    Draw();
    // Without the flag the effect samples a neutral far value everywhere.
    EXPECT_TRUE(Near(Pixel(kW / 2, kH / 2), Color(1, 1, 1, 1)));
    cam.depthTextureMode |= DepthTextureMode::Depth;
    Draw();
    EXPECT_LT(Pixel(kW / 2, kH / 2).r, 0.99f);     // the cube is nearer than the far plane
    EXPECT_TRUE(Near(Pixel(5, 5), Color(1, 1, 1, 1)));  // nothing there
}

// The height fog reconstructs world positions from depth with the inverse view-projection
// matrix the effect hands its material, and fogs by world height.
class HeightFogEffect : public Component {
public:
    Camera* camera = nullptr;
    Material* material = nullptr;
    bool HasImageEffect() const override { return true; }
    void OnRenderImage(RenderTexture& src, RenderTexture& dst) override {
        Mat4 v = camera->worldToCameraMatrix();
        Mat4 p = Camera::GetGPUProjectionMatrix(camera->projectionMatrix(), true);
        material->SetMatrix("_Matrix_Inv_VP", glm::inverse(p * v));
        Graphics::Blit(src, dst, material);
    }
};

TEST_F(ImageEffectTest, HeightFogCoversWhatLiesBelowTheFogLine) {
    Camera& cam = AddCamera({0, 2, -10}, {0, 0, 0});
    cam.depthTextureMode |= DepthTextureMode::Depth;
    Material white(Shader::Find("Unlit"));
    // A low box and a high box side by side; fog fills everything below y = 0.
    AddMesh("Cube", {-1.5f, -2.f, 0}, &white);
    AddMesh("Cube", {1.5f, 2.f, 0}, &white);
    Material fog(Shader::Find("Hidden/HeightFog"));
    fog.SetColor("_FogColor", Color(0, 0, 1, 1));
    fog.SetFloat("_FogMinHeight", -1.f);
    fog.SetFloat("_FogMaxHeight", 0.f);
    fog.SetFloat("_FogDensity", 1.f);
    auto* e = cam.gameObject().AddComponent<HeightFogEffect>();
    e->camera = &cam;
    e->material = &fog;
    Draw();
    Vec3 low = cam.WorldToScreenPoint({-1.5f, -2.f, -0.5f});
    Vec3 high = cam.WorldToScreenPoint({1.5f, 2.f, -0.5f});
    EXPECT_TRUE(Near(Pixel(int(low.x), int(low.y)), Color(0, 0, 1, 1)));
    EXPECT_TRUE(Near(Pixel(int(high.x), int(high.y)), Color(1, 1, 1, 1)));
    EXPECT_TRUE(Near(Pixel(5, 5), Color(0, 0, 0, 1)));  // the background keeps its colour

    // Moving the camera keeps the fog on the world's height, not the screen's.
    cam.transform().SetPosition({0, 6, -10});
    cam.transform().LookAt({0, 0, 0});
    Draw();
    low = cam.WorldToScreenPoint({-1.5f, -2.f, -0.5f});
    high = cam.WorldToScreenPoint({1.5f, 2.f, -0.5f});
    EXPECT_TRUE(Near(Pixel(int(low.x), int(low.y)), Color(0, 0, 1, 1)));
    EXPECT_TRUE(Near(Pixel(int(high.x), int(high.y)), Color(1, 1, 1, 1)));
}

// The fog pass smooths stair-stepped edges: along a slanted white edge on black the steps
// become in-between greys, while flat areas on either side keep their colour exactly.
TEST_F(ImageEffectTest, FogPassSmoothsSlantedEdgesAndLeavesFlatAreasAlone) {
    Camera& cam = AddCamera({0, 0, -6}, {0, 0, 0});
    cam.depthTextureMode |= DepthTextureMode::Depth;
    Material white(Shader::Find("Unlit"));
    MeshRenderer& box = AddMesh("Cube", {0, 0, 0}, &white, Vec3(2.f));
    box.transform().SetEulerAngles({0.f, 0.f, 17.f});
    Material fog(Shader::Find("Hidden/HeightFog"));
    fog.SetFloat("_FogDensity", 0.f);  // no fog: only the smoothing shows
    auto* e = cam.gameObject().AddComponent<HeightFogEffect>();
    e->camera = &cam;
    e->material = &fog;
    auto inBetween = [&] {
        int n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                float r = Pixel(x, y).r;
                n += r > 0.1f && r < 0.9f;
            }
        return n;
    };
    fog.SetFloat("_EdgeSmoothing", 0.f);
    Draw();
    const int hard = inBetween();
    fog.SetFloat("_EdgeSmoothing", 1.f);
    Draw();
    const int smooth = inBetween();
    // Unsmoothed, every pixel is black or white; smoothed, the outline (some two thousand
    // pixels round) turns grey.
    EXPECT_EQ(hard, 0);
    EXPECT_GT(smooth, hard + 500) << "hard " << hard << ", smoothed " << smooth;
    EXPECT_TRUE(Near(Pixel(kW / 2, kH / 2), Color(1, 1, 1, 1)));
    EXPECT_TRUE(Near(Pixel(5, 5), Color(0, 0, 0, 1)));
}

// A camera without image effects smooths stair-stepped edges by drawing multisampled or by one
// edge-smoothing pass: along a slanted white edge on black the steps become in-between greys,
// while flat areas on either side keep their colour exactly.
TEST_F(ImageEffectTest, ACameraSmoothsSlantedEdgesBySamplesOrByOnePass) {
    Camera& cam = AddCamera({0, 0, -6}, {0, 0, 0});
    Material white(Shader::Find("Unlit"));
    MeshRenderer& box = AddMesh("Cube", {0, 0, 0}, &white, Vec3(2.f));
    box.transform().SetEulerAngles({0.f, 0.f, 17.f});
    struct Case {
        const char* name;
        int samples;
        bool pass;
        bool smooth;
        int fullScreenPasses;
    };
    const Case cases[] = {
        {"neither", 0, false, false, 0},
        {"four samples", 4, false, true, 0},
        {"the smoothing pass", 0, true, true, 1},
        {"samples win over the pass", 4, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cam.msaaSamples = c.samples;
        cam.edgeSmoothing = c.pass;
        Draw();
        int inBetween = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const float r = Pixel(x, y).r;
                inBetween += r > 0.1f && r < 0.9f;
            }
        if (c.smooth) EXPECT_GT(inBetween, 500);
        else EXPECT_EQ(inBetween, 0);
        EXPECT_EQ(RenderSystem::Of(*world_).lastFullScreenPasses(), c.fullScreenPasses);
        EXPECT_TRUE(Near(Pixel(kW / 2, kH / 2), Color(1, 1, 1, 1)));
        EXPECT_TRUE(Near(Pixel(5, 5), Color(0, 0, 0, 1)));
    }
}

// Smoothing turns a shallow edge's stair steps into ramps, which a blur across the edge never
// does: a white square turned 17 degrees has two parallel edges over its middle columns, so
// each of those columns should hold the same amount of white. Hard pixels make the amount jump
// by whole pixels where the edges step; smoothing moves white along the edge into the steps and
// evens the columns out (a blur across the edge keeps each column's amount as it was).
TEST_F(ImageEffectTest, SmoothingEvensOutTheStairStepsOfAShallowEdge) {
    Camera& cam = AddCamera({0, 0, -6}, {0, 0, 0});
    cam.depthTextureMode |= DepthTextureMode::Depth;
    Material white(Shader::Find("Unlit"));
    MeshRenderer& box = AddMesh("Cube", {0, 0, 0}, &white, Vec3(2.f));
    box.transform().SetEulerAngles({0.f, 0.f, 17.f});
    Material fog(Shader::Find("Hidden/HeightFog"));
    fog.SetFloat("_FogDensity", 0.f);  // no fog: only the smoothing shows
    auto* effect = cam.gameObject().AddComponent<HeightFogEffect>();
    effect->camera = &cam;
    effect->material = &fog;
    // How far the white in each middle column strays from their mean, in pixels (root mean square).
    auto columnSpread = [&] {
        std::vector<double> sums(kW, 0.0);
        int first = kW, last = -1;
        for (int x = 0; x < kW; ++x) {
            for (int y = 0; y < kH; ++y) sums[std::size_t(x)] += Pixel(x, y).r;
            if (sums[std::size_t(x)] > 0.5) first = std::min(first, x), last = std::max(last, x);
        }
        if (last < first) return -1.0;
        // The two parallel edges share the middle half of the square's width.
        const int mid = (first + last) / 2, half = (last - first) / 5;
        double mean = 0.0, spread = 0.0;
        for (int x = mid - half; x <= mid + half; ++x) mean += sums[std::size_t(x)];
        mean /= double(2 * half + 1);
        for (int x = mid - half; x <= mid + half; ++x) spread += (sums[std::size_t(x)] - mean) * (sums[std::size_t(x)] - mean);
        return std::sqrt(spread / double(2 * half + 1));
    };
    struct Case {
        const char* name;
        bool fogEffect;  // the fog effect's own smoothing, or the camera's smoothing pass
    };
    for (const Case& c : {Case{"the camera's pass", false}, Case{"the fog effect", true}}) {
        SCOPED_TRACE(c.name);
        effect->SetEnabled(c.fogEffect);
        cam.edgeSmoothing = false;
        fog.SetFloat("_EdgeSmoothing", 0.f);
        Draw();
        const double hard = columnSpread();
        cam.edgeSmoothing = !c.fogEffect;
        fog.SetFloat("_EdgeSmoothing", c.fogEffect ? 1.f : 0.f);
        Draw();
        const double smooth = columnSpread();
        EXPECT_GT(hard, 0.2) << "the hard square shows no steps";
        EXPECT_LT(smooth, hard * 0.75) << "hard " << hard << ", smoothed " << smooth;
        EXPECT_TRUE(Near(Pixel(kW / 2, kH / 2), Color(1, 1, 1, 1)));
        EXPECT_TRUE(Near(Pixel(5, 5), Color(0, 0, 0, 1)));
    }
}

TEST_F(ImageEffectTest, BlitBetweenRenderTexturesAndIntoMaterials) {
    AddCamera({0, 0, -5}, {0, 0, 0});
    RenderTexture a(64, 64, 0), b(64, 64, 0);
    Material fill(FillShader());
    fill.SetColor("_Fill", Color(0, 1, 0, 1));
    Graphics::Blit(a, a, &fill);  // a is green now
    Graphics::Blit(a, b);         // copied to b
    // b shown on a quad through an unlit material.
    Material show(Shader::Find("Unlit"));
    show.SetTexture("_MainTex", &b);
    AddMesh("Cube", {0, 0, 0}, &show);
    Draw();
    EXPECT_TRUE(Near(Pixel(kW / 2, kH / 2), Color(0, 1, 0, 1)));
}

TEST_F(ImageEffectTest, BlitThroughAMeshShaderFallsBackToACopy) {
    Camera& cam = AddCamera({0, 0, -5}, {0, 0, 0}, Color(0.3f, 0.3f, 0.3f, 1));
    Material notFullScreen(Shader::Find("Stylized"));
    cam.gameObject().AddComponent<BlitEffect>()->material = &notFullScreen;
    log::Capture capture;
    Draw();
    EXPECT_TRUE(Near(Pixel(10, 10), Color(0.3f, 0.3f, 0.3f, 1)));
}

}  // namespace
}  // namespace rendertest
