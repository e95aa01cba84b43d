// Camera maths and the built-in meshes, headless.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RegisterRenderTypes.h"

namespace {

using namespace engine;

// The fixture's camera is moved off the origin, pitched and yawed, so a test can't pass by mixing
// up world axes with the camera's own. The 540 by 960 screen puts the view centre at pixel (270,
// 480), which the tests below use as a literal.
class CameraMath : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterRenderTypes();
        world.input.screenWidth = 540;
        world.input.screenHeight = 960;
        GameObject& o = world.scene().CreateObject("Cam");
        o.transform().SetPosition({1, 2, -10});
        o.transform().SetEulerAngles({20, 15, 0});
        cam = o.AddComponent<Camera>();
    }
    World world;
    Camera* cam = nullptr;
};

TEST_F(CameraMath, APointAheadLandsInTheMiddleAtItsDistance) {
    // A point straight ahead projects to the screen centre whatever the camera's pose, and the z
    // that comes back is its distance in world units, here 7, not a 0 to 1 depth value.
    Vec3 ahead = cam->transform().position() + cam->transform().forward() * 7.f;
    Vec3 s = cam->WorldToScreenPoint(ahead);
    EXPECT_NEAR(s.x, 270.f, 1e-2f);
    EXPECT_NEAR(s.y, 480.f, 1e-2f);
    EXPECT_NEAR(s.z, 7.f, 1e-4f);
    // Right of the camera is right on screen, above is up (origin bottom left).
    Vec3 right = cam->WorldToScreenPoint(ahead + cam->transform().right());
    Vec3 up = cam->WorldToScreenPoint(ahead + cam->transform().up());
    EXPECT_GT(right.x, s.x);
    EXPECT_NEAR(right.y, s.y, 1e-2f);
    EXPECT_GT(up.y, s.y);
    // The vertical field of view spans the screen height.
    float half = 7.f * std::tan(cam->fieldOfView * 0.5f * kDeg2Rad);
    // At distance 7 the view reaches 7 * tan(fov / 2) above its axis, so a point raised by that
    // much must land on the top row, 960. This fails if fieldOfView is treated as the horizontal
    // angle or as a half angle.
    EXPECT_NEAR(cam->WorldToScreenPoint(ahead + cam->transform().up() * half).y, 960.f, 0.5f);
}

TEST_F(CameraMath, ScreensTallerThanTheKeptShapeKeepTheWidthOfTheView) {
    RenderSystem::Of(world).SetKeepWidthBelowAspect(9.f / 16.f);
    const Vec3 ahead = cam->transform().position() + cam->transform().forward() * 7.f;
    // Both edge points are built once, for the kept 9:16 shape, and stay fixed in the world. The
    // loop changes only the screen size, so a shift in their viewport position comes from how the
    // projection adapts.
    const float halfH = 7.f * std::tan(cam->fieldOfView * 0.5f * kDeg2Rad);
    const Vec3 rightEdge = ahead + cam->transform().right() * halfH * (9.f / 16.f);
    const Vec3 topEdge = ahead + cam->transform().up() * halfH;
    struct Case { int w, h; float rightX, topY; };
    // Viewport coordinates run from 0 to 1 with the centre at 0.5, so an edge point sits at 0.5
    // plus half the ratio of the kept extent to the new one. For 1080 x 2340 the aspect is 0.4615
    // against 0.5625, giving topY = 0.5 + 0.5 * 0.8205 = 0.910. For 1920 x 1080 it is 1.7778,
    // giving rightX = 0.5 + 0.5 * 0.3164 = 0.658.
    const Case cases[] = {
        {540, 960, 1.f, 1.f},              // the kept shape itself: the vertical field of view
        {1080, 2340, 1.f, 0.5f + 0.5f * (1080.f / 2340.f) / (9.f / 16.f)},  // taller: same width, more height
        {1920, 1080, 0.5f + 0.5f * (9.f / 16.f) / (1920.f / 1080.f), 1.f},  // wider: the height is kept
    };
    for (const Case& c : cases) {
        world.input.screenWidth = c.w;
        world.input.screenHeight = c.h;
        EXPECT_NEAR(cam->WorldToViewportPoint(rightEdge).x, c.rightX, 1e-4f) << c.w << " x " << c.h;
        EXPECT_NEAR(cam->WorldToViewportPoint(topEdge).y, c.topY, 1e-4f) << c.w << " x " << c.h;
        // Rays still go through the points they are cast from.
        const Vec3 s = cam->WorldToScreenPoint(rightEdge);
        const Ray r = cam->ScreenPointToRay(Vec2(s));
        // With a unit direction, the cross product's length divided by the distance is the sine of
        // the angle between the ray and the point, so the limit is an angle and doesn't depend on
        // how far away the point is.
        EXPECT_LT(glm::length(glm::cross(r.direction, rightEdge - r.origin)) / glm::length(rightEdge - r.origin), 1e-4f);
    }
}

TEST_F(CameraMath, ScreenRaysAndScreenToWorldInvertWorldToScreen) {
    struct Case { Vec2 screen; float depth; };
    // The centre, two opposite corners and an off-centre pixel each get a different depth, so an
    // error that cancels out on the view axis still shows.
    for (Case c : {Case{{270, 480}, 5.f}, Case{{0, 0}, 3.f}, Case{{540, 960}, 12.f}, Case{{100, 700}, 1.f}}) {
        Ray r = cam->ScreenPointToRay(c.screen);
        EXPECT_NEAR(glm::length(r.direction), 1.f, 1e-5f);
        Vec3 p = cam->ScreenToWorldPoint(Vec3(c.screen, c.depth));
        Vec3 back = cam->WorldToScreenPoint(p);
        EXPECT_NEAR(back.x, c.screen.x, 0.05f);
        EXPECT_NEAR(back.y, c.screen.y, 0.05f);
        EXPECT_NEAR(back.z, c.depth, 1e-3f);
        // The point lies on the ray.
        Vec3 onRay = r.origin + r.direction * glm::dot(p - r.origin, r.direction);
        // onRay is the foot of the perpendicular from p to the ray. The dot product gives the
        // distance along the ray only because r.direction has length 1, as checked above.
        EXPECT_LT(glm::distance(onRay, p), 1e-3f);
    }
    EXPECT_LT(glm::distance(cam->ScreenPointToRay(Vec2(270, 480)).direction, cam->transform().forward()), 1e-5f);
}

TEST_F(CameraMath, InverseViewProjectionRebuildsWorldPositionsFromDepth) {
    // This local vector hides the fixture's World member of the same name for the rest of the
    // test.
    Vec3 world(3.f, -1.f, 4.f);
    Mat4 vp = Camera::GetGPUProjectionMatrix(cam->projectionMatrix(), true) * cam->worldToCameraMatrix();
    Vec4 clip = vp * Vec4(world, 1.f);
    Vec3 ndc = Vec3(clip) / clip.w;
    // Dividing by clip.w scaled the vector, so the inverse returns the world position scaled by 1
    // / clip.w. If clip.w were 14, back would be (3/14, -1/14, 4/14, 1/14), and dividing by back.w
    // restores (3, -1, 4).
    Vec4 back = glm::inverse(vp) * Vec4(ndc, 1.f);
    EXPECT_LT(glm::distance(Vec3(back) / back.w, world), 1e-3f);
}

TEST_F(CameraMath, OrthographicCamerasKeepSizesAtAnyDistance) {
    cam->orthographic = true;
    cam->orthographicSize = 4.f;
    // Without rotation the camera's up and forward are world Y and Z, so the offset (0, 4, d)
    // below means 4 up and d ahead.
    cam->transform().SetEulerAngles({0, 0, 0});
    Vec3 base = cam->transform().position();
    for (float d : {2.f, 20.f}) {
        Vec3 top = cam->WorldToScreenPoint(base + Vec3(0, 4, d));
        // orthographicSize is half the view height: 4 units up reaches the top row at distance 2
        // and at 20 alike. A perspective view would pull the farther point towards the centre.
        EXPECT_NEAR(top.y, 960.f, 1e-2f);
    }
}

TEST(CameraMain, IsTheFirstEnabledCameraOnAnObjectTaggedMainCamera) {
    RegisterRenderTypes();
    World world;
    EXPECT_EQ(Camera::main(), nullptr);
    // Created before the tagged cameras, so a lookup that went by creation order alone would
    // return this one.
    auto* untagged = world.scene().CreateObject("Other").AddComponent<Camera>();
    GameObject& a = world.scene().CreateObject("A");
    a.SetTag("MainCamera");
    auto* first = a.AddComponent<Camera>();
    GameObject& b = world.scene().CreateObject("B");
    b.SetTag("MainCamera");
    auto* second = b.AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), first);
    first->SetEnabled(false);
    EXPECT_EQ(Camera::main(), second);
    b.SetActive(false);
    // The untagged camera is still enabled here, yet it doesn't serve as a fallback.
    EXPECT_EQ(Camera::main(), nullptr);
    (void)untagged;
}

// Every triangle of every built-in shape must face outward, or culling and the outline hull
// turn objects inside out.
TEST(BuiltinMeshes, WindOutwardAndHaveNormalsBoundsAndNames) {
    for (const std::string& name : Mesh::BuiltinNames()) {
        SCOPED_TRACE(name);
        const Mesh* m = Mesh::Builtin(name);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->name(), name);
        // These sizes are asserted, not just expected, because the loop below reads normals with
        // the same indices as positions.
        ASSERT_EQ(m->normals.size(), m->positions.size());
        ASSERT_EQ(m->uvs.size(), m->positions.size());
        ASSERT_FALSE(m->indices.empty());
        ASSERT_EQ(m->indices.size() % 3, 0u);
        int inward = 0, degenerate = 0;
        for (std::size_t i = 0; i < m->indices.size(); i += 3) {
            Vec3 a = m->positions[m->indices[i]], b = m->positions[m->indices[i + 1]], c = m->positions[m->indices[i + 2]];
            Vec3 n = glm::cross(b - a, c - a);
            // A triangle with coinciding corners has a zero cross product and no facing. Its dot
            // product would be 0 and count as inward, so it is set aside.
            if (glm::length(n) < 1e-9f) { ++degenerate; continue; }
            Vec3 vn = m->normals[m->indices[i]] + m->normals[m->indices[i + 1]] + m->normals[m->indices[i + 2]];
            // The winding is right when the face normal from the corner order points to the same
            // side as the sum of the three vertex normals.
            if (glm::dot(n, vn) <= 0.f) ++inward;
        }
        EXPECT_EQ(inward, 0);
        // At least one triangle must have area, or a fully collapsed mesh would pass the inward
        // check.
        EXPECT_LT(degenerate, int(m->indices.size() / 3));
        for (const Vec3& nrm : m->normals) EXPECT_NEAR(glm::length(nrm), 1.f, 1e-3f);
    }
    EXPECT_EQ(Mesh::Builtin("Box"), Mesh::Builtin("Cube"));
    EXPECT_EQ(Mesh::Builtin("Teapot"), nullptr);
}

TEST(BuiltinMeshes, SizesMatchTheUsualPrimitives) {
    struct Case { const char* name; Vec3 size; };
    for (Case c : {Case{"Cube", {1, 1, 1}}, Case{"Sphere", {1, 1, 1}}, Case{"Cylinder", {1, 2, 1}},
                   Case{"Capsule", {1, 2, 1}}, Case{"Plane", {10, 0, 10}}, Case{"Quad", {1, 1, 0}},
                   Case{"Cone", {1, 1, 1}}, Case{"Torus", {1.3f, 0.3f, 1.3f}}, Case{"Ring", {1, 0, 1}}}) {
        SCOPED_TRACE(c.name);
        const Mesh* m = Mesh::Builtin(c.name);
        Vec3 size = m->boundsMax() - m->boundsMin();
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(size[i], c.size[i], 1e-3f);
    }
    // The quad faces a camera looking along +Z.
    EXPECT_EQ(Mesh::Builtin("Quad")->normals[0], Vec3(0, 0, -1));
}

TEST(MeshAppend, PartsBecomeSubmeshesAndMirroredPartsKeepFacingOut) {
    Mesh m;
    Mesh box = Mesh::Box();
    m.Append(box, Mat4(1.f), 0);
    m.Append(box, glm::scale(Mat4(1.f), Vec3(-1.f, 1.f, 1.f)), 1);  // a mirrored copy
    // Submesh 0 grows after submesh 1 exists, so its new indices must go in ahead of submesh 1's
    // run. If a box had 36 indices, submesh 0 would cover 0 to 71 and submesh 1 would start at 72.
    m.Append(box, glm::translate(Mat4(1.f), Vec3(0, 2, 0)), 0);     // joins the first submesh
    ASSERT_EQ(m.subMeshCount(), 2);
    EXPECT_EQ(m.GetSubMesh(0).indexCount, 2 * box.indices.size());
    EXPECT_EQ(m.GetSubMesh(1).indexCount, box.indices.size());
    EXPECT_EQ(m.GetSubMesh(1).firstIndex, 2 * box.indices.size());
    for (std::size_t i = 0; i < m.indices.size(); i += 3) {
        Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]], c = m.positions[m.indices[i + 2]];
        // Mirroring in x reverses the corner order seen from outside. On the +x face the normal
        // becomes (-1, 0, 0) while the cross product still points to +x, so Append has to swap the
        // winding to keep this dot product positive.
        EXPECT_GT(glm::dot(glm::cross(b - a, c - a), m.normals[m.indices[i]]), 0.f);
    }
    // The translated copy sets the top: 2 up plus the box's half height of 0.5.
    EXPECT_NEAR(m.boundsMax().y, 2.5f, 1e-5f);
}

}  // namespace
