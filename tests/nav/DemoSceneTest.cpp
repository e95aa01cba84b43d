// The physics sample scene loads by field names and shows what it is meant to show: a box
// pushed off a ledge falls to the floor, and an agent walks around a wall and back.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshPatrol.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/NavTypes.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/SceneLoader.h"

using namespace engine;

namespace {

// Drops the components of modules this test does not link (camera, lights, renderers).
void KeepRegisteredComponents(Json& node) {
    // Filters this node, then recurses into its children, so components are dropped at any depth;
    // a node without either key is left as it is.
    if (node.contains("components")) {
        Json kept = Json::array();
        for (auto& c : node["components"])
            if (TypeRegistry::Get().Find(c.value("type", ""))) kept.push_back(c);
        node["components"] = kept;
    }
    if (node.contains("children"))
        for (auto& child : node["children"]) KeepRegisteredComponents(child);
}

TEST(DemoSceneTest, BoxFallsOffTheLedgeAndTheAgentWalksAroundTheWall) {
    // Both registrations must come before the filter below, because it keeps a component only if
    // the registry knows its type.
    RegisterPhysicsTypes();
    RegisterNavTypes();
    // The environment variable takes precedence over the asset directory compiled into the test.
    const char* env = std::getenv("STEPBACK_ASSETS");
    std::string path = std::string(env ? env : STEPBACK_ASSET_DIR) + "/scenes/PhysicsDemo.json";
    std::ifstream in(path);
    ASSERT_TRUE(in) << path;
    Json scene = Json::parse(in);
    for (auto& o : scene["objects"]) KeepRegisteredComponents(o);

    World world;
    std::vector<std::string> errors;
    ASSERT_TRUE(SceneLoader::LoadJson(world, scene, path, errors)) << (errors.empty() ? "" : errors[0]);
    ASSERT_NE(world.scene().Find("Main Camera"), nullptr);
    auto* surface = world.scene().Find("Stage")->GetComponent<NavMeshSurface>();
    ASSERT_TRUE(surface && surface->hasData()) << "built when the stage was enabled";

    Transform& box = world.scene().Find("FallingBox")->transform();
    GameObject* walker = world.scene().Find("Walker");
    auto* patrol = walker->GetComponent<NavMeshPatrol>();
    const float ledgeTop = 2.f, ledgeEnd = -3.f;
    bool walkedIntoWall = false;
    float lowestOverLedge = 1e9f;
    // 720 frames of 1/60 s, so twelve simulated seconds for the fall and the walk there and back.
    for (int frame = 0; frame < 60 * 12; ++frame) {
        world.Tick(1.f / 60.f);
        Vec3 b = box.position();
        // Samples the height only while the box's centre is more than 0.6 short of the ledge's
        // end, that is x below -3.6, so the tipping at the edge does not count as sinking.
        if (b.x < ledgeEnd - 0.6f) lowestOverLedge = std::min(lowestOverLedge, b.y);
        Vec3 w = walker->transform().position();
        // Latches once the walker's centre enters the wall's area, x from 2.1 to 3.9 and z from -4
        // to 4, so one bad frame anywhere in the run fails the test.
        walkedIntoWall |= std::fabs(w.x - 3.f) < 0.9f && std::fabs(w.z) < 4.f;
    }
    EXPECT_GT(lowestOverLedge, ledgeTop + 0.4f) << "the ledge carries it while it is over it";
    EXPECT_GT(box.position().x, ledgeEnd);
    EXPECT_NEAR(box.position().y, 0.5f, 0.1f) << "resting on the floor";
    // One arrival is the far side of the wall; the second proves the return trip.
    EXPECT_GE(patrol->arrivals(), 2) << "east of the wall and back";
    EXPECT_FALSE(walkedIntoWall);
}

}  // namespace
