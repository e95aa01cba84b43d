// Ray casts, sphere casts and overlaps: masks, triggers and what a hit says.
#include <algorithm>
#include <string>
#include <vector>

#include "PhysicsFixture.h"

namespace physics_test {
namespace {

// Lays four boxes along one ray so that the mask, the trigger setting and the distance decide
// which one a query reports.
class QueryTest : public PhysicsFixture {
protected:
    // Along +Z from the origin: a Default box, a trigger on "Obstacle", a wall on "Obstacle",
    // and a dynamic crate behind the wall.
    void SetUp() override {
        // The sizes are full extents, so a front face lies at the centre less half the depth: 2 -
        // 0.25 = 1.75 here, and 5 - 0.5 = 4.5 for the wall.
        Box("Near", {0, 0, 2}, {1, 1, 0.5f});                                      // face at z 1.75
        Box("Zone", {0, 0, 3}, {2, 2, 0.5f}, Body::None, true, "Obstacle");         // face at z 2.75
        Box("Wall", {0, 0, 5}, {4, 4, 1}, Body::None, false, "Obstacle");          // face at z 4.5
        GameObject& crate = Box("Crate", {0, 0, 8}, {1, 1, 1}, Body::Dynamic);     // face at z 7.5
        // Without this, a simulation step could let the crate fall out of the ray's line.
        crate.GetComponent<Rigidbody>()->useGravity = false;
    }
    // Drops the result of Raycast and returns the hit itself, so a miss shows as a null collider.
    // Triggers are ignored unless the caller asks for them.
    RaycastHit Cast(LayerMask mask, QueryTriggerInteraction q = QueryTriggerInteraction::Ignore,
                    Vec3 origin = {0, 0, 0}) {
        RaycastHit hit;
        // No real hit has a negative distance, so one that was never filled in cannot pass for a
        // hit at 0.
        hit.distance = -1;
        Physics::Raycast(origin, {0, 0, 1}, 100.f, mask, &hit, q);
        return hit;
    }
};

TEST_F(QueryTest, RayHitsTheNearestColliderOfTheMaskAndSkipsTriggers) {
    struct Case { const char* what; LayerMask mask; QueryTriggerInteraction q; const char* hit; float distance; };
    // Near is closest but sits outside the Obstacle mask, so that mask gives the wall at 4.5, or
    // the zone at 2.75 once triggers count. An unknown layer name must give a mask that hits
    // nothing.
    const Case cases[] = {
        {"obstacles only", LayerMask::GetMask({"Obstacle"}), QueryTriggerInteraction::Ignore, "Wall", 4.5f},
        {"obstacles with triggers", LayerMask::GetMask({"Obstacle"}), QueryTriggerInteraction::Collide, "Zone", 2.75f},
        {"default layers", Physics::kDefaultRaycastLayers, QueryTriggerInteraction::Ignore, "Near", 1.75f},
        {"a missing layer", LayerMask::GetMask({"NoSuchLayer"}), QueryTriggerInteraction::Ignore, nullptr, -1.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit hit = Cast(c.mask, c.q);
        if (!c.hit) {
            EXPECT_EQ(hit.collider, nullptr);
            continue;
        }
        ASSERT_NE(hit.collider, nullptr);
        EXPECT_EQ(hit.collider->name(), c.hit);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        // The ray starts at z 0 and has a direction of length 1, so the hit's z equals its
        // distance. The normal points back towards the origin.
        EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
        EXPECT_NEAR(hit.normal.z, -1.f, 1e-3f);
    }
}

TEST_F(QueryTest, DisabledCollidersAndTheOneTheRayStartsInAreNotHit) {
    // Two ways to take a collider out of queries: switching off the component here, and
    // deactivating the whole object for the wall below.
    world.scene().Find("Near")->GetComponent<Collider>()->SetEnabled(false);
    EXPECT_EQ(Cast(Physics::kAllLayers).collider->name(), "Wall");
    world.scene().Find("Wall")->SetActive(false);
    RaycastHit hit = Cast(Physics::kAllLayers);
    ASSERT_NE(hit.collider, nullptr);
    EXPECT_EQ(hit.collider->name(), "Crate");
    EXPECT_EQ(hit.rigidbody, world.scene().Find("Crate")->GetComponent<Rigidbody>());
    EXPECT_EQ(hit.transform, &world.scene().Find("Crate")->transform());
    // From inside the crate the ray leaves it without a hit.
    EXPECT_EQ(Cast(Physics::kAllLayers, QueryTriggerInteraction::Ignore, {0, 0, 8}).collider, nullptr);
}

TEST_F(QueryTest, RaycastAllListsEveryHitNearestFirst) {
    auto hits = Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100.f, Physics::kAllLayers, QueryTriggerInteraction::Collide);
    std::vector<std::string> names;
    for (auto& h : hits) names.push_back(h.collider->name());
    EXPECT_EQ(names, (std::vector<std::string>{"Near", "Zone", "Wall", "Crate"}));
    // Near at 1.75 and Zone at 2.75 are both within 4, so a list of one also shows that the
    // default arguments skip triggers.
    EXPECT_EQ(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 4.f).size(), 1u) << "max distance cuts the list";
}

TEST_F(QueryTest, QueriesSeeObjectsMovedSinceTheLastStep) {
    GameObject* near = world.scene().Find("Near");
    // No step runs between the move and the cast, so the query itself has to take up the new
    // position. The mask leaves out Zone and Wall, which makes the crate the next hit.
    near->transform().SetPosition({0, 0, -5});  // behind the ray now
    EXPECT_EQ(Cast(LayerMask::GetMask({"Default"})).collider->name(), "Crate");
}

TEST_F(QueryTest, SphereCastAndOverlapSphereUseTheSameFilters) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 100.f, LayerMask::GetMask({"Obstacle"}), &hit));
    EXPECT_EQ(hit.collider->name(), "Wall");
    // The distance is how far the centre travels: the wall face at 4.5 less the radius 0.5.
    EXPECT_NEAR(hit.distance, 4.0f, 0.01f) << "the sphere's front touches the wall face";

    std::vector<Collider*> found;
    // The sphere spans z 1.9 to 3.1, which reaches both Near (1.75 to 2.25) and Zone (2.75 to
    // 3.25).
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 2.5f}, 0.6f, Physics::kAllLayers, found), 1);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->name(), "Near") << "the trigger it also touches is skipped";
    found.clear();
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 2.5f}, 0.6f, Physics::kAllLayers, found, QueryTriggerInteraction::Collide), 2);
    found.clear();
    // The crate, the farthest box, ends at z 8.5, well short of this sphere's near side at 19.
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 20}, 1.f, Physics::kAllLayers, found), 0);
}

TEST_F(QueryTest, OverlapBoxTakesItsTurnMaskAndTriggersIntoAccount) {
    // A box of half size 0.3 at z 2.6: square it reaches z 2.3 (short of Near's face at 2.25) and
    // into the trigger from 2.75; turned 45 degrees its corner reaches back to z 2.18, into Near.
    const Quat square{1, 0, 0, 0};
    const Quat turned = EulerToQuat({0, 45, 0});
    // The names in found must be written in alphabetical order, because the results are sorted
    // before they are compared.
    struct Case { const char* what; Quat rotation; LayerMask mask; QueryTriggerInteraction q; std::vector<std::string> found; };
    const Case cases[] = {
        {"square, solids", square, Physics::kAllLayers, QueryTriggerInteraction::Ignore, {}},
        {"square, with triggers", square, Physics::kAllLayers, QueryTriggerInteraction::Collide, {"Zone"}},
        {"turned, solids", turned, Physics::kAllLayers, QueryTriggerInteraction::Ignore, {"Near"}},
        {"turned, obstacles only", turned, LayerMask::GetMask({"Obstacle"}), QueryTriggerInteraction::Ignore, {}},
        {"turned, with triggers", turned, Physics::kAllLayers, QueryTriggerInteraction::Collide, {"Near", "Zone"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Collider*> found;
        EXPECT_EQ(Physics::OverlapBox({0, 0, 2.6f}, Vec3(0.3f), c.rotation, c.mask, found, c.q), int(c.found.size()));
        std::vector<std::string> names;
        for (Collider* f : found) names.push_back(f->name());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.found);
    }
    std::vector<Collider*> found;
    // The same spot and turn found Zone when the box had height, so the zero half size in Y alone
    // accounts for the empty result.
    EXPECT_EQ(Physics::OverlapBox({0, 0, 2.6f}, {0.3f, 0.f, 0.3f}, square, Physics::kAllLayers, found,
                                  QueryTriggerInteraction::Collide), 0)
        << "a flat box overlaps nothing";
}

}  // namespace
}  // namespace physics_test
