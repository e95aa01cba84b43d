// The debug view: colliders become line segments only while it is on, and only for one frame.
#include "PhysicsFixture.h"

#include "engine/physics/DebugDraw.h"

namespace physics_test {
namespace {

class DebugDrawTest : public PhysicsFixture {
protected:
    // The switch is static and outlives the fixture. Turning it off here, even after a failed
    // assertion, keeps the "off by default" check true for a test that runs later in the same
    // process.
    ~DebugDrawTest() override { DebugDraw::SetEnabled(false); }
};

TEST_F(DebugDrawTest, CollidersAreOutlinedInTheirKindsColourWhileEnabled) {
    Box("Wall", {0, 0, 0}, {2, 2, 2});
    Box("Zone", {5, 0, 0}, {2, 2, 2}, Body::None, true);
    Frame();
    EXPECT_TRUE(DebugDraw::Lines().empty()) << "off by default";

    DebugDraw::Toggle();
    Frame();
    const DebugLines& lines = DebugDraw::Lines();
    ASSERT_GE(lines.size(), 24u) << "twelve edges per box";
    int nearWall = 0, nearZone = 0;
    for (const DebugLine& l : lines) {
        // The wall's corners lie sqrt(3), about 1.73, from its centre, and the zone's nearest
        // corner is over 4 away from the origin, so a radius of 2 tells the two boxes apart.
        if (glm::length(l.from) < 2.f) ++nearWall;
        if (glm::distance(l.from, Vec3(5, 0, 0)) < 2.f) {
            ++nearZone;
            EXPECT_GT(l.color.g, l.color.r) << "triggers are drawn green";
        }
        EXPECT_LE(glm::abs(l.from.y), 1.0001f) << "segments lie on the box surfaces";
    }
    EXPECT_GE(nearWall, 12);
    EXPECT_GE(nearZone, 12);
    // Taken as a number before the next frame, because `lines` may show the new segments
    // afterwards.
    std::size_t perFrame = lines.size();
    Frame();
    EXPECT_EQ(DebugDraw::Lines().size(), perFrame) << "each frame replaces the last";

    DebugDraw::Line({0, 0, 0}, {0, 5, 0}, Color(1, 0, 0, 1));  // a new frame has begun
    EXPECT_EQ(DebugDraw::Lines().size(), 1u);
    DebugDraw::SetEnabled(false);
    EXPECT_TRUE(DebugDraw::Lines().empty());
    DebugDraw::Line({0, 0, 0}, {0, 5, 0}, Color(1, 0, 0, 1));
    EXPECT_TRUE(DebugDraw::Lines().empty());
}

}  // namespace
}  // namespace physics_test
