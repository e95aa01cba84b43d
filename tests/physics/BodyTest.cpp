// How bodies move: by the simulation, by their transform, and against geometry.
#include <cmath>
#include <ostream>
#include <string>

#include "PhysicsFixture.h"

namespace physics_test {
namespace {

class BodyTest : public PhysicsFixture {};

TEST_F(BodyTest, BoxWalkedByPositionStaysOnTheLedgeThenFallsOffItsEnd) {
    Box("Ledge", {0, -0.5f, 0}, {10, 1, 10});  // top at y 0, ends at x 5
    GameObject& box = Box("Mover", {0, 0.5f, 0}, {1, 1, 1}, Body::Dynamic);
    Transform& t = box.transform();
    float lowestOnLedge = 1e9f;
    // Stops at x 5.4, where the box's rear face is at 4.9 and still just over the ledge. That
    // takes 108 frames; the limit of 200 ends the loop if the box gets stuck.
    for (int i = 0; i < 200 && t.position().x < 5.4f; ++i) {
        t.Translate({0.05f, 0, 0}, Space::World);  // 2.5 units per second, by position
        Frame();
        lowestOnLedge = std::min(lowestOnLedge, t.position().y);
    }
    ASSERT_GE(t.position().x, 5.4f);
    EXPECT_GT(lowestOnLedge, 0.45f) << "the ledge carries the box while it is over it";
    // Another 0.8 s of the same pushing, now with nothing underneath.
    for (int i = 0; i < 40; ++i) {
        t.Translate({0.05f, 0, 0}, Space::World);
        Frame();
    }
    EXPECT_LT(t.position().y, -1.f) << "past the end gravity takes it";
    // The transform is still written every frame here, and those writes must not reset the
    // velocity that gravity has built up.
    EXPECT_LT(box.GetComponent<Rigidbody>()->velocity().y, -3.f) << "it keeps the speed of its fall";
}

TEST_F(BodyTest, BoxPushedIntoAWallByPositionStaysOutside) {
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    Box("Wall", {3, 1, 0}, {1, 4, 6}, Body::None, false, "Obstacle");  // face at x 2.5
    GameObject& box = Box("Player", {0, 0.5f, 0}, {1, 1, 1}, Body::Dynamic, false, "Player");
    // Without rotation the box stays square to the wall, so its front face is always 0.5 ahead of
    // its centre.
    box.GetComponent<Rigidbody>()->constraints = RigidbodyConstraints::FreezeRotation;
    Transform& t = box.transform();
    float deepest = -1e9f;
    // Sixty pushes of 0.3 add up to 18 units, far beyond the wall if nothing held the box.
    for (int i = 0; i < 60; ++i) {
        t.Translate({0.3f, 0, 0}, Space::World);  // 15 units per second straight into the wall
        Frame();
        deepest = std::max(deepest, t.position().x);
    }
    // The wall's face at 2.5 less the box's half width of 0.5 gives 2.0; 0.02 is the overlap
    // tolerated after a step.
    EXPECT_LE(deepest, 2.0f + 0.02f) << "the box face may not sink into the wall";
    EXPECT_GT(t.position().x, 1.9f) << "it is held at the wall, not thrown back";
    EXPECT_NEAR(t.position().y, 0.5f, 0.05f);
}

// The character's walk: a 2 x 2 x 2 box standing on its base, moved 33.5 units a second by its
// transform every frame. Frames and fixed steps need not line up: at 1/60 s frames with 0.02 s
// steps some frames run no step, and the transform moves twice between two steps.
struct Cadence {
    const char* name;
    // Both in seconds: the length passed to Tick, and the length of a fixed physics step.
    float frame, step;
};
// GoogleTest finds this by argument-dependent lookup and prints the name in place of raw bytes, so
// it has to stay in the namespace of Cadence.
void PrintTo(const Cadence& c, std::ostream* os) { *os << c.name; }

class TransformWalkTest : public PhysicsFixture, public ::testing::WithParamInterface<Cadence> {
protected:
    static constexpr float kSpeed = 33.5f;

    // Sets the step length before the first tick, so the whole test runs at the cadence under
    // test.
    TransformWalkTest() { world.time.fixedDeltaTime = GetParam().step; }

    // The collider is raised by 1 so that it spans y 0 to 2 above the transform. The transform's y
    // is therefore the height of the base, and 0 means standing exactly on the floor.
    Transform& Walker(Vec3 at) {
        GameObject& o = world.scene().CreateObject("Walker");
        o.transform().SetPosition(at);
        auto* c = o.AddComponent<BoxCollider>();
        c->center = {0, 1, 0};
        c->size = {2, 2, 2};
        o.AddComponent<Rigidbody>()->constraints = RigidbodyConstraints::FreezeRotation;
        return o.transform();
    }
    // One frame of walking; true when a fixed step ran in it.
    bool WalkFrame(Transform& t) {
        // The fixed clock advances only when a step runs, so comparing it before and after the
        // tick tells whether one did. The move comes before the tick, so a step in this frame
        // already sees it.
        double before = world.time.fixedTime;
        t.Translate({0, 0, kSpeed * GetParam().frame}, Space::Self);
        world.Tick(GetParam().frame);
        return world.time.fixedTime != before;
    }
};

TEST_P(TransformWalkTest, FloorCarriesItForSecondsThenItFallsOffTheEnd) {
    Box("Floor", {0, -1, 60}, {80, 2, 200});  // top at y 0, ends at z 160
    Transform& t = Walker({0, 0, -30});
    Rigidbody* rb = t.gameObject().GetComponent<Rigidbody>();
    float highest = 0.f, lowest = 0.f, fastestFall = 0.f;
    int frames = 0;
    // At z 159 the front edge of the base, 1 ahead of the centre, reaches the floor's end at 160.
    // The frame limit ends the loop if the walker is held up.
    for (; t.position().z < 159.f && frames < 2000; ++frames) {  // 5.6 s, the whole base over the floor
        WalkFrame(t);
        highest = std::max(highest, t.position().y);
        lowest = std::min(lowest, t.position().y);
        fastestFall = std::min(fastestFall, rb->velocity().y);
    }
    ASSERT_GE(t.position().z, 159.f);
    EXPECT_GT(lowest, -0.02f) << "it may not sink into the floor";
    EXPECT_LT(highest, 0.02f) << "nor be thrown up off it";
    // One step of 0.02 s adds 9.81 x 0.02 = 0.196 of downward speed, so the limit of 0.2 allows
    // the pull of a single step but not of two.
    EXPECT_GT(fastestFall, -0.2f) << "the floor takes the pull of gravity each step; it does not pile up";

    while (t.position().z < 161.f) WalkFrame(t);  // the base has left the floor
    // Counts simulated time, not frames, so the fall lasts about as long in every cadence.
    for (float s = 0.f; s < 0.6f; s += GetParam().frame) WalkFrame(t);
    EXPECT_LT(t.position().y, -1.2f) << "off the end it falls freely (1.77 in 0.6 s)";
    EXPECT_LT(rb->velocity().y, -4.5f);
}

TEST_P(TransformWalkTest, WallStopsItAtItsFaceAfterEveryStep) {
    // The floor is there so that being pushed down into it, or up over the wall, would show in the
    // height.
    Box("Floor", {0, -1, 60}, {80, 2, 200});
    Box("Wall", {0, 5, 10}, {40, 10, 4}, Body::None, false, "Obstacle");  // face at z 8
    Transform& t = Walker({0, 0, 0});
    float deepest = -1e9f, offFloor = 0.f;
    // 1.5 s at this speed is about 50 units, so the walker spends most of the time pressing
    // against the wall. In the slow cadence one frame moves it 1.675 units, which can put its
    // centre past the wall's face before a step runs.
    for (float s = 0.f; s < 1.5f; s += GetParam().frame) {
        // Between steps the transform is where the walk put it; each step pushes it back out.
        if (!WalkFrame(t)) continue;
        // Adds the box's half depth of 1 to get its front face, which is what meets the wall at z
        // 8.
        deepest = std::max(deepest, t.position().z + 1.f);
        offFloor = std::max(offFloor, std::fabs(t.position().y));
    }
    EXPECT_LE(deepest, 8.f + 0.02f) << "its front may not stay in the wall";
    EXPECT_LT(offFloor, 0.02f) << "pushed back along the floor, neither into it nor over the wall";
    EXPECT_GT(t.position().z + 1.f, 7.9f) << "held at the wall, not thrown back";
}

// The first cadence has frames without a step, the second pairs them one to one, and the third
// runs two or three steps per frame (0.05 / 0.02 = 2.5). The names become part of the test names,
// so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Cadences, TransformWalkTest,
                         ::testing::Values(Cadence{"Frames60Steps50", 1.f / 60.f, 0.02f},
                                           Cadence{"OneStepPerFrame", 1.f / 60.f, 1.f / 60.f},
                                           Cadence{"SlowFrames", 0.05f, 0.02f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BodyTest, KinematicBodyFollowsItsTransformExactlyAndShovesDynamicBodies) {
    Box("Floor", {0, -0.5f, 0}, {40, 1, 40});
    GameObject& pusher = Box("Pusher", {-3, 0.5f, 0}, {1, 1, 2}, Body::Kinematic);
    GameObject& crate = Box("Crate", {0, 0.5f, 0}, {1, 1, 1}, Body::Dynamic);
    Rigidbody* rb = pusher.GetComponent<Rigidbody>();
    for (int i = 0; i < 100; ++i) {
        // Computed from the frame number and not accumulated, so the exact comparison below has a
        // definite value to match.
        Vec3 p(-3 + 0.06f * float(i + 1), 0.5f, 0);
        pusher.transform().SetPosition(p);
        pusher.transform().SetEulerAngles({0, 0.1f * float(i), 0});
        Frame();
        ASSERT_EQ(pusher.transform().position(), p) << "the simulation never moves a kinematic body";
        ASSERT_NEAR(glm::distance(rb->position(), p), 0.f, 1e-4f);
    }
    // The pusher ends at x 3 with its face at about 3.5, so a crate in front of it must have its
    // centre beyond that.
    EXPECT_GT(crate.transform().position().x, 3.5f) << "the crate was pushed ahead of the pusher's face";
}

TEST_F(BodyTest, SettingsChangedAtRunTimeApplyAtTheNextStep) {
    GameObject& ball = Sphere("Ball", {0, 10, 0}, 0.5f, Body::Dynamic);
    Rigidbody* rb = ball.GetComponent<Rigidbody>();
    // Switched off before the first frame, so the ball has not begun to fall when its height is
    // compared.
    rb->useGravity = false;
    Frames(10);
    EXPECT_FLOAT_EQ(ball.transform().position().y, 10.f);

    rb->useGravity = true;
    Physics::SetGravity({0, -20, 0});
    Frames(10);  // 0.2 s: v = -4
    EXPECT_NEAR(rb->velocity().y, -4.f, 0.05f);

    rb->isKinematic = true;
    // The height is recorded after these frames and compared after five more, so the body has to
    // be at rest by then.
    Frames(5);
    float y = ball.transform().position().y;
    EXPECT_EQ(rb->velocity(), Vec3(0.f)) << "a body made kinematic stops";
    Frames(5);
    EXPECT_FLOAT_EQ(ball.transform().position().y, y);

    rb->isKinematic = false;
    // Gravity is still on and set to -20, so only the constraint can keep the height. X stays
    // free: 2 units per second for 0.2 s gives the 0.4 expected below.
    rb->constraints = RigidbodyConstraints::FreezePositionY;
    rb->SetVelocity({2, 0, 0});
    Frames(10);
    EXPECT_FLOAT_EQ(ball.transform().position().y, y) << "frozen on Y";
    EXPECT_NEAR(ball.transform().position().x, 0.4f, 0.02f);
}

TEST_F(BodyTest, ForceModesChangeVelocityAsDocumented) {
    struct Case { ForceMode mode; Vec3 expected; };
    // Mass 2, one step of 0.02 s, force (10, 0, 0).
    const Case cases[] = {
        {ForceMode::Force, {0.1f, 0, 0}},
        {ForceMode::Acceleration, {0.2f, 0, 0}},
        {ForceMode::Impulse, {5.f, 0, 0}},
        {ForceMode::VelocityChange, {10.f, 0, 0}},
    };
    for (const Case& c : cases) {
        GameObject& o = Sphere("Ball", {0, 0, 0}, 0.5f, Body::Dynamic);
        Rigidbody* rb = o.GetComponent<Rigidbody>();
        rb->mass = 2;
        rb->useGravity = false;
        // Changed settings apply at the next step, so this frame brings in the mass and the
        // missing gravity before the force is added.
        Frame();
        rb->AddForce({10, 0, 0}, c.mode);
        Frame();
        EXPECT_NEAR(rb->velocity().x, c.expected.x, 1e-3f) << int(c.mode);
        // The next ball is created at the same spot, so this one has to be gone at once or the two
        // would overlap and push each other.
        world.scene().DestroyImmediate(o);
    }
}

TEST_F(BodyTest, ChildCollidersAreOneBodyWithTheirParentAndScaleApplies) {
    Box("Floor", {0, -0.5f, 0}, {40, 1, 40});
    GameObject& root = world.scene().CreateObject("Cart");
    root.transform().SetPosition({0, 3, 0});
    // The root has a body but no collider of its own; the child's box is the only shape that can
    // hold it up.
    root.AddComponent<Rigidbody>()->constraints = RigidbodyConstraints::FreezeRotation;
    GameObject& wheel = world.scene().CreateObject("Wheel", &root.transform());
    wheel.transform().SetLocalPosition({0, -1, 0});
    wheel.transform().SetLocalScale({2, 2, 2});
    wheel.AddComponent<BoxCollider>()->size = {1, 0.5f, 1};  // 2 x 1 x 2 after scale
    Frames(150);
    // The child's box (half height 0.5 after scale) rests on the floor; the root rides 1 above.
    EXPECT_NEAR(wheel.transform().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(root.transform().position().y, 1.5f, 0.05f);
    Collider* c = wheel.GetComponent<BoxCollider>();
    EXPECT_EQ(c->attachedRigidbody(), root.GetComponent<Rigidbody>());
    // The extents are half sizes in world space: a width of 1 scaled by 2 gives 2, and half of
    // that is 1.
    EXPECT_NEAR(c->bounds().extents.x, 1.f, 1e-4f);
}

TEST_F(BodyTest, ColliderLeftWithoutItsBodyBecomesStaticGeometry) {
    GameObject& shelf = Box("Shelf", {0, 0, 0}, {4, 1, 4}, Body::Kinematic);
    GameObject& ball = Sphere("Ball", {0, 2, 0}, 0.5f, Body::Dynamic);
    // In these 0.1 s the ball hardly falls, so the shelf loses its body while the ball is still in
    // the air and has to catch it as static geometry.
    Frames(5);
    Destroy(*shelf.GetComponent<Rigidbody>());
    Frames(100);
    // The shelf's top at 0.5 plus the ball's radius of 0.5.
    EXPECT_NEAR(ball.transform().position().y, 1.0f, 0.05f) << "still rests on the shelf, now static";
    EXPECT_EQ(shelf.GetComponent<Collider>()->attachedRigidbody(), nullptr);
}

// Static pieces that rested for many steps sit in the broadphase's fixed tree; moved by their
// transform they must be found where they now are, by resting and by falling bodies alike.
TEST_F(BodyTest, StaticCollidersMovedAfterRestingAreFoundWhereTheyNowAre) {
    GameObject& floor = Box("Floor", {0, 0, 0}, {4, 1, 4});
    GameObject& ledge = Box("Ledge", {30, -6, 0}, {4, 1, 4});
    GameObject& zone = Box("Zone", {-30, 0, 0}, {2, 2, 2}, Body::None, true);
    GameObject& ball = Sphere("Ball", {0, 1.2f, 0}, 0.5f, Body::Dynamic);
    auto* log = ball.AddComponent<Recorder>();
    Frames(150);
    ASSERT_NEAR(ball.transform().position().y, 1.0f, 0.05f) << "rests on the floor";
    ASSERT_TRUE(log->triggers.empty());

    floor.transform().SetPosition({20, 0, 0});  // pulled out from under the resting ball
    Frames(10);
    EXPECT_LT(ball.transform().position().y, 0.8f) << "falls once the floor is gone";
    ledge.transform().SetPosition({0, -6, 0});  // slid in under the falling ball
    Frames(150);
    EXPECT_NEAR(ball.transform().position().y, -5.0f, 0.05f) << "lands on the moved ledge";

    zone.transform().SetPosition(ball.transform().position());
    Frames(3);
    ASSERT_EQ(log->triggers.size(), 1u) << "the moved trigger reaches the resting ball";
    EXPECT_EQ(log->triggers[0], zone.GetComponent<Collider>());
}

}  // namespace
}  // namespace physics_test
