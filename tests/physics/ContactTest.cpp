// Trigger and collision messages: who gets them, how often, and what callbacks may do.
#include "PhysicsFixture.h"

namespace physics_test {
namespace {

class ContactTest : public PhysicsFixture {};

// Moves `o` along X through a trigger at the origin and back, counting entries.
TEST_F(ContactTest, TriggerEntersOncePerEntryAndAgainAfterLeaving) {
    // Two entries are expected where the mover has a body. The stops are -3, 0, 0.2, 3 and 0: the
    // first 0 enters, 0.2 still overlaps and adds nothing, 3 leaves, and the last 0 enters again.
    struct Case { const char* name; Body mover; int expected; };
    const Case cases[] = {
        {"kinematic body", Body::Kinematic, 2},
        {"dynamic body", Body::Dynamic, 2},
        {"static collider", Body::None, 0},  // neither side has a body: no messages
    };
    for (const Case& c : cases) {
        // Each case gets its own world, so objects and contacts left from one case cannot add
        // messages to the next. The fixture's step length applies to its own world, hence the
        // assignment below.
        World fresh;
        fresh.time.fixedDeltaTime = kStep;
        GameObject& zone = fresh.scene().CreateObject("Zone");
        zone.AddComponent<BoxCollider>()->isTrigger = true;
        auto* zoneLog = zone.AddComponent<Recorder>();
        GameObject& mover = fresh.scene().CreateObject("Mover");
        mover.SetLayer(LayerFromName("Player"));
        mover.AddComponent<SphereCollider>()->radius = 0.25f;
        // AddBody returns null for Body::None, so gravity is touched just where a body exists. A
        // dynamic mover would otherwise pick up falling speed over the 25 steps and drift out of
        // the zone.
        if (Rigidbody* rb = AddBody(mover, c.mover)) rb->useGravity = false;
        auto* moverLog = mover.AddComponent<Recorder>();
        auto runTo = [&](float x) {
            mover.transform().SetPosition({x, 0, 0});
            for (int i = 0; i < 5; ++i) fresh.Tick(kStep);  // stays there several steps
        };
        runTo(-3);
        runTo(0);
        runTo(0.2f);
        runTo(3);
        runTo(0);
        SCOPED_TRACE(c.name);
        // The counts are asserted before the early continue, so the bodiless case is checked too,
        // and a wrong count stops the test before triggers[0] is read from an empty list.
        ASSERT_EQ(int(zoneLog->triggers.size()), c.expected);
        ASSERT_EQ(int(moverLog->triggers.size()), c.expected);
        if (c.expected == 0) continue;
        EXPECT_EQ(zoneLog->triggers[0], mover.GetComponent<Collider>()) << "the trigger hears who came in";
        EXPECT_EQ(moverLog->triggers[0], zone.GetComponent<Collider>()) << "the visitor hears which trigger";
        EXPECT_EQ(zoneLog->triggers[0]->gameObject().layer(), LayerFromName("Player"));
        EXPECT_TRUE(zoneLog->collisions.empty());
    }
}

TEST_F(ContactTest, SolidContactWithAMonsterIsReportedOnceUnlessTheLayersIgnoreEachOther) {
    for (bool ignore : {false, true}) {
        World fresh;
        fresh.time.fixedDeltaTime = kStep;
        // The setting goes to the physics of this pass's world, not through the static Physics
        // call, and the first pass sets it to false explicitly.
        PhysicsWorld::Of(fresh).IgnoreLayerCollision(LayerFromName("Player"), LayerFromName("Monster"), ignore);
        GameObject& monster = fresh.scene().CreateObject("Golem");
        monster.SetLayer(LayerFromName("Monster"));
        monster.transform().SetPosition({2, 0, 0});
        monster.AddComponent<BoxCollider>();
        Rigidbody* monsterBody = monster.AddComponent<Rigidbody>();
        monsterBody->isKinematic = true;
        GameObject& player = fresh.scene().CreateObject("Player");
        player.SetLayer(LayerFromName("Player"));
        player.AddComponent<BoxCollider>();
        Rigidbody* playerBody = player.AddComponent<Rigidbody>();
        playerBody->useGravity = false;
        auto* log = player.AddComponent<Recorder>();
        auto* monsterLog = monster.AddComponent<Recorder>();
        for (int i = 0; i < 40; ++i) {
            // The contact takes the speed away, so it is set again before each tick. Unhindered,
            // 40 steps of 0.02 s at 5 units/s cover 4 units, which is why an ignored monster
            // leaves the player beyond 3.5.
            playerBody->SetVelocity({5, 0, 0});  // driven into the monster every frame
            fresh.Tick(kStep);
        }
        SCOPED_TRACE(ignore ? "ignored" : "colliding");
        if (ignore) {
            EXPECT_TRUE(log->collisions.empty());
            EXPECT_TRUE(monsterLog->collisions.empty());
            EXPECT_GT(player.transform().position().x, 3.5f) << "ignored layers pass through";
            continue;
        }
        ASSERT_EQ(log->collisions.size(), 1u) << "pressing on keeps the contact: no second message";
        ASSERT_EQ(monsterLog->collisions.size(), 1u);
        const Collision& hit = log->collisions[0];
        EXPECT_EQ(hit.gameObject, &monster);
        EXPECT_EQ(hit.gameObject->layer(), LayerFromName("Monster"));
        EXPECT_EQ(hit.collider, monster.GetComponent<Collider>());
        EXPECT_EQ(hit.rigidbody, monsterBody);
        EXPECT_LT(hit.normal.x, -0.9f) << "the normal points from the monster toward the player";
        // Both sides get a Collision of their own with opposite normals, so each recipient reads a
        // normal that points toward itself.
        EXPECT_GT(monsterLog->collisions[0].normal.x, 0.9f);
        EXPECT_GT(hit.relativeVelocity.x, 1.f) << "the player ran into the monster";
        // With unit boxes the faces meet when the player's centre is at 1: the monster's near face
        // is at 2 - 0.5 = 1.5 and the player reaches 0.5 ahead of its centre. The extra 0.02 is
        // solver tolerance.
        EXPECT_LE(player.transform().position().x, 1.02f) << "and is held outside it";
    }
}

TEST_F(ContactTest, CompoundChildMessagesAlsoReachTheBodyObject) {
    Box("Zone", {0, 0, 0}, {2, 2, 2}, Body::None, true);
    GameObject& cart = world.scene().CreateObject("Cart");
    cart.transform().SetPosition({-5, 0, 0});
    cart.AddComponent<Rigidbody>()->isKinematic = true;
    auto* cartLog = cart.AddComponent<Recorder>();
    // The bumper has the collider but no body, and the cart has the body but no collider. One
    // overlap must therefore be reported to two objects: the collider's own and the one that
    // carries its body.
    GameObject& bumper = world.scene().CreateObject("Bumper", &cart.transform());
    bumper.transform().SetLocalPosition({1, 0, 0});
    bumper.AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    auto* bumperLog = bumper.AddComponent<Recorder>();
    // Thirty moves of 0.2 carry the bumper's centre from -4 to 2. It overlaps the zone between
    // -1.25 and 1.25, so it goes in once and comes out once.
    for (int i = 0; i < 30; ++i) {
        cart.transform().Translate({0.2f, 0, 0}, Space::World);
        Frame();
    }
    EXPECT_EQ(bumperLog->triggers.size(), 1u);
    EXPECT_EQ(cartLog->triggers.size(), 1u);
}

TEST_F(ContactTest, LayerChangedAtRunTimeTakesEffectAtTheNextStep) {
    // A dropped stand moves to "Bridge", which the player no longer stands on here.
    Physics::IgnoreLayerCollision(LayerFromName("Bridge"), LayerFromName("Player"));
    // The stand's top face is at y = -0.5 + 0.5 = 0, so a unit box centred at 0.5 starts at rest
    // on it and the first 30 steps should not move it.
    GameObject& stand = Box("Stand", {0, -0.5f, 0}, {4, 1, 4});
    GameObject& player = Box("Player", {0, 0.5f, 0}, {1, 1, 1}, Body::Dynamic, false, "Player");
    Frames(30);
    EXPECT_NEAR(player.transform().position().y, 0.5f, 0.05f);
    stand.SetLayer(LayerFromName("Bridge"));
    Frames(30);
    // The player must drop more than one unit in 0.6 s, which can only happen if the pair already
    // in contact is filtered again after the layer change.
    EXPECT_LT(player.transform().position().y, -0.5f);
    // No frame runs between this change and the ray cast, so the hit shows that queries don't wait
    // for a step. The mask leaves out the player's layer.
    stand.SetLayer(LayerFromName("Default"));
    RaycastHit hit;
    EXPECT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, 10, LayerMask::GetMask({"Default"}), &hit));
    EXPECT_EQ(hit.collider, stand.GetComponent<Collider>()) << "queries see the change at once";
}

TEST_F(ContactTest, CallbacksMayDisableCollidersAndDeactivateOrDestroyObjects) {
    // A switch that turns its collider off when pressed: two visitors arrive in the same step.
    GameObject& sw = Box("Switch", {0, 0, 0}, {2, 2, 2}, Body::None, true);
    auto* swLog = sw.AddComponent<Recorder>();
    // Runs while the step's messages are being delivered, with the other visitor's message still
    // to come.
    swLog->onTrigger = [&](Collider&) { sw.GetComponent<Collider>()->SetEnabled(false); };
    GameObject& a = Sphere("A", {-5, 0, 0}, 0.3f, Body::Kinematic);
    GameObject& b = Sphere("B", {5, 0, 0}, 0.3f, Body::Kinematic);
    auto* aLog = a.AddComponent<Recorder>();
    auto* bLog = b.AddComponent<Recorder>();
    // One frame with both visitors far away, so that the next frame is the first contact for both
    // of them.
    Frame();
    a.transform().SetPosition({-0.5f, 0, 0});
    b.transform().SetPosition({0.5f, 0, 0});
    Frame();
    EXPECT_EQ(swLog->triggers.size(), 1u) << "the second event of a disabled collider is dropped";
    // Either visitor may be handled first, so the sum is checked and not one log.
    EXPECT_EQ(aLog->triggers.size() + bLog->triggers.size(), 1u);
    Frames(3);
    EXPECT_EQ(swLog->triggers.size(), 1u) << "a disabled trigger reports nothing";
    // Both visitors are still inside, and the callback turns the collider off again after the
    // first message, so the count rises by one and not by two.
    sw.GetComponent<Collider>()->SetEnabled(true);
    Frame();
    EXPECT_EQ(swLog->triggers.size(), 2u) << "enabled again while occupied: a new entry";

    // A fail zone that deactivates the visitor, and a mine that destroys itself on contact.
    // Which side of a pair hears first is not fixed; either way nothing may dangle.
    GameObject& fog = Box("Fog", {10, 0, 0}, {2, 2, 2}, Body::None, true);
    auto* fogLog = fog.AddComponent<Recorder>();
    fogLog->onTrigger = [](Collider& other) { other.gameObject().SetActive(false); };
    GameObject& mine = Box("Mine", {20, 0, 0}, {1, 1, 1}, Body::Kinematic);
    mine.AddComponent<Recorder>()->onCollision = [this, &mine](Collision&) {
        world.scene().DestroyImmediate(mine);
    };
    GameObject& walker = Box("Walker", {10, 0, 0}, {0.5f, 0.5f, 0.5f}, Body::Dynamic);
    walker.GetComponent<Rigidbody>()->useGravity = false;
    // The runner's front is at 19.2 + 0.25 = 19.45 and the mine's face at 19.5. At 5 units/s a
    // step covers 0.1, so they touch in the first step.
    GameObject& runner = Box("Runner", {19.2f, 0, 0}, {0.5f, 0.5f, 0.5f}, Body::Dynamic);
    runner.GetComponent<Rigidbody>()->useGravity = false;
    runner.GetComponent<Rigidbody>()->SetVelocity({5, 0, 0});
    auto* runnerLog = runner.AddComponent<Recorder>();
    Frames(3);
    EXPECT_FALSE(walker.activeSelf());
    EXPECT_EQ(fogLog->triggers.size(), 1u);
    // Looked up by name because the reference `mine` is dangling once the callback has destroyed
    // the object.
    EXPECT_EQ(world.scene().Find("Mine"), nullptr);
    EXPECT_LE(runnerLog->collisions.size(), 1u);
    // The contact may have slowed the runner, so its speed is restored. Ten steps add about one
    // unit, enough to pass 20, where a remaining collider would hold it near 19.25.
    runner.GetComponent<Rigidbody>()->SetVelocity({5, 0, 0});
    Frames(10);
    EXPECT_GT(runner.transform().position().x, 20.f) << "the mine's collider went with it";
}

}  // namespace
}  // namespace physics_test
