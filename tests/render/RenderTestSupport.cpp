/*
 * Opens one hidden GL window per test suite and gives each test a fresh World sized to it. A test
 * fills the scene through the Add helpers, calls Draw to advance one tick and copy the picture
 * into frame_, then compares pixels with Near. The window is static and outlives the worlds, which
 * are dropped after each test. Pixels read before the first Draw, or after a scene change without
 * one, do not show the current scene.
 */
#include "RenderTestSupport.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/platform/Log.h"

namespace rendertest {

std::unique_ptr<Window> GLTest::window_;

void GLTest::SetUpTestSuite() {
    if (window_) return;
    // Size is left at its default, and the pixel constants in the tests rely on that.
    WindowOptions o;
    o.hidden = true;
    o.vSyncCount = 0;
    std::string error;
    window_ = Window::Create(o, &error);
    ASSERT_NE(window_, nullptr) << "no GL window: " << error
                                << " (run through scripts/with-display.sh when there is no display)";
}

void GLTest::TearDownTestSuite() { window_.reset(); }

void GLTest::SetUp() {
    // A fatal failure in SetUp keeps googletest from running the test body without a window.
    ASSERT_NE(window_, nullptr);
    RegisterRenderTypes();
    world_ = std::make_unique<World>();
    world_->input.screenWidth = window_->drawableWidth();
    world_->input.screenHeight = window_->drawableHeight();
}

void GLTest::TearDown() { world_.reset(); }

Camera& GLTest::AddCamera(Vec3 pos, Vec3 target, Color background) {
    GameObject& o = world_->scene().CreateObject("Camera");
    o.SetTag("MainCamera");
    o.transform().SetPosition(pos);
    o.transform().LookAt(target);
    Camera* c = o.AddComponent<Camera>();
    c->clearFlags = CameraClearFlags::SolidColor;
    c->backgroundColor = background;
    return *c;
}

Light& GLTest::AddSun(Vec3 euler, float intensity) {
    GameObject& o = world_->scene().CreateObject("Sun");
    o.transform().SetEulerAngles(euler);
    Light* l = o.AddComponent<Light>();
    l->intensity = intensity;
    l->color = Color(1.f);
    return *l;
}

MeshRenderer& GLTest::AddMesh(const char* builtin, Vec3 pos, Material* material, Vec3 scale) {
    GameObject& o = world_->scene().CreateObject(builtin);
    o.transform().SetPosition(pos);
    o.transform().SetLocalScale(scale);
    MeshRenderer* r = o.AddComponent<MeshRenderer>();
    r->mesh = Mesh::Builtin(builtin);
    // A null material leaves the renderer as created, so tests can look at the fallback.
    if (material) r->SetSharedMaterial(material);
    return *r;
}

void GLTest::Draw() {
    // Ticking first lets components act on the latest changes before the picture is taken.
    world_->Tick(1.f / 60.f);
    ASSERT_TRUE(RenderSystem::Of(*world_).CaptureFrame(frame_));
}

::testing::AssertionResult Near(const Color& a, const Color& e, float tol) {
    // Alpha is compared too, and a difference of exactly tol still passes.
    for (int i = 0; i < 4; ++i)
        if (std::abs(a[i] - e[i]) > tol)
            return ::testing::AssertionFailure()
                   << "colour (" << a.r << ", " << a.g << ", " << a.b << ", " << a.a << ") is not near ("
                   << e.r << ", " << e.g << ", " << e.b << ", " << e.a << ")";
    return ::testing::AssertionSuccess();
}

}  // namespace rendertest
