/*
 * Checks the transform arithmetic: how parent and child poses combine, how rotations convert to
 * Euler angles and back, and how reparenting affects pose and component state. Each test builds
 * its own World and compares results with a small tolerance, since rotations leave rounding
 * errors.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"

using namespace engine;

namespace {
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(TransformTest, HierarchyComposesAndReparentingKeepsWorldPose) {
    World world;
    GameObject& p = world.scene().CreateObject("P");
    GameObject& c = world.scene().CreateObject("C", &p.transform());
    p.transform().SetLocalPosition({10, 0, 0});
    p.transform().SetLocalEulerAngles({0, 90, 0});
    p.transform().SetLocalScale({2, 2, 2});
    c.transform().SetLocalPosition({0, 0, 1});
    // Parent yaw 90: its forward (+Z) points to +X; scale 2 doubles the offset.
    ExpectNear(c.transform().position(), {12, 0, 0});
    ExpectNear(c.transform().forward(), {1, 0, 0});
    // The world pose is kept by default, so the parent's scale of 2 moves into the child's local
    // scale.
    c.transform().SetParent(nullptr);
    ExpectNear(c.transform().position(), {12, 0, 0});
    ExpectNear(c.transform().localScale(), {2, 2, 2});
    EXPECT_EQ(p.transform().childCount(), 0);
    c.transform().SetParent(&p.transform(), true);
    // The same sum backwards: the child is 2 units along +X from the parent, which is +Z in the
    // parent's frame, and halving for the scale gives 1.
    ExpectNear(c.transform().localPosition(), {0, 0, 1});
    EXPECT_EQ(p.transform().GetChild(0), &c.transform());
}

TEST(TransformTest, EulerRoundTripAndTranslateAlongOwnAxes) {
    World world;
    Transform& t = world.scene().CreateObject("T").transform();
    for (Vec3 e : {Vec3{0, 0, 0}, Vec3{30, 45, 10}, Vec3{0, 270, 0}, Vec3{350, 10, 0}}) {
        t.SetEulerAngles(e);
        Vec3 back = t.eulerAngles();
        // Compares rotations, not angles, because different Euler triples can describe the same
        // rotation.
        EXPECT_LT(QuatAngle(EulerToQuat(back), EulerToQuat(e)), 1e-2f);
    }
    t.SetEulerAngles({0, 90, 0});
    t.SetPosition({0, 0, 0});
    t.Translate({0, 0, 5});  // own forward = world +X
    ExpectNear(t.position(), {5, 0, 0});
    t.Translate({0, 0, 5}, Space::World);
    // In world space the yaw of 90 is ignored, so the 5 units go along +Z.
    ExpectNear(t.position(), {5, 0, 5});
    t.LookAt({5, 0, 0});
    // From (5, 0, 5) the target (5, 0, 0) lies straight along -Z.
    ExpectNear(t.forward(), {0, 0, -1});
}

// The object's own flag is not touched; moving it under an inactive parent is enough to disable
// its component.
TEST(TransformTest, ReparentingUnderAnInactiveParentDisablesComponents) {
    struct Flag : Component {
        int enables = 0, disables = 0;
        void OnEnable() override { ++enables; }
        void OnDisable() override { ++disables; }
    };
    World world;
    GameObject& off = world.scene().CreateObject("Off");
    off.SetActive(false);
    GameObject& o = world.scene().CreateObject("O");
    auto* f = o.AddComponent<Flag>();
    o.transform().SetParent(&off.transform());
    EXPECT_EQ(f->disables, 1);
    EXPECT_FALSE(o.activeInHierarchy());
    o.transform().SetParent(nullptr);
    // The first enable came from AddComponent on the active object, the second from leaving the
    // inactive parent.
    EXPECT_EQ(f->enables, 2);
}
