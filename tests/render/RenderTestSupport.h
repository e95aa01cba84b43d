#pragma once
// Shared pieces of the render tests: a hidden 540 x 960 window (one per test process) and small
// scene builders. Pixel checks read the frame back after World::Tick.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RegisterRenderTypes.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/render/Window.h"

namespace rendertest {

using namespace engine;

// Tests that draw: the window (and its GL context) lives for the whole suite.
class GLTest : public ::testing::Test {
public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

protected:
    void SetUp() override;
    void TearDown() override;

    // A camera at `pos` looking at `target`, tagged "MainCamera", clearing to `background`.
    Camera& AddCamera(Vec3 pos, Vec3 target, Color background = Color(0.f, 0.f, 0.f, 1.f));
    Light& AddSun(Vec3 eulerDegrees = Vec3(50.f, -30.f, 0.f), float intensity = 1.f);
    MeshRenderer& AddMesh(const char* builtin, Vec3 pos, Material* material, Vec3 scale = Vec3(1.f));
    // Ticks one frame and reads it back.
    void Draw();
    Color Pixel(int x, int y) const { return frame_.GetPixel(x, y); }
    const Texture& frame() const { return frame_; }

    static std::unique_ptr<Window> window_;
    std::unique_ptr<World> world_;
    Texture frame_;
};

// Colour comparison with a tolerance of a few 8-bit steps.
::testing::AssertionResult Near(const Color& actual, const Color& expected, float tolerance = 0.04f);

}  // namespace rendertest
