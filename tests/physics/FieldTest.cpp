// Scene files set physics fields by name through the type registry.
#include <gtest/gtest.h>

#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

using namespace engine;

namespace {

// A load context that resolves nothing: both lookups give null, and Defer runs its fix at once
// instead of queueing it, so a field is fully loaded when load returns.
struct NoAssets : LoadContext {
    GameObject* FindObject(std::string_view) override { return nullptr; }
    void Defer(std::function<void()> fix) override { fix(); }
    void* FindAsset(std::string_view, std::string_view) override { return nullptr; }
};

// Loads one field the way a scene file would: found by name through the component's runtime type,
// then filled from JSON.
void Set(Component& c, const char* field, const Json& value) {
    const FieldInfo* f = c.type().FindField(field);
    // A failed assertion returns from this helper alone. It keeps load from being called on a null
    // field, but the calling test goes on.
    ASSERT_NE(f, nullptr) << c.type().name << " has no field " << field;
    NoAssets ctx;
    f->load(c, value, ctx);
}

// Every declared field's dump and reload is covered for all types by tests/registry.
TEST(PhysicsFieldTest, TheColliderBaseIsRegisteredButCannotBeMade) {
    RegisterPhysicsTypes();
    const TypeInfo* collider = TypeRegistry::Get().Find("Collider");
    ASSERT_NE(collider, nullptr);
    EXPECT_EQ(collider->create, nullptr) << "the base is abstract";
}

TEST(PhysicsFieldTest, ConstraintsAndModesReadNamesAndRejectOthers) {
    RegisterPhysicsTypes();
    World world;
    auto* rb = world.scene().CreateObject("Body").AddComponent<Rigidbody>();
    Set(*rb, "constraints", Json::array({"FreezeRotation", "FreezePositionY"}));
    EXPECT_EQ(rb->constraints, RigidbodyConstraints::FreezeRotation | RigidbodyConstraints::FreezePositionY);
    EXPECT_EQ(rb->type().FindField("constraints")->save(*rb), Json::array({"FreezeRotation", "FreezePositionY"}));
    // A bare number is taken as the mask's bits and replaces the earlier value rather than adding
    // to it.
    Set(*rb, "constraints", 2);
    EXPECT_EQ(rb->constraints, RigidbodyConstraints::FreezePositionX);
    Set(*rb, "collisionDetectionMode", "Continuous");
    EXPECT_EQ(rb->collisionDetectionMode, CollisionDetectionMode::Continuous);

    NoAssets ctx;
    const FieldInfo* f = rb->type().FindField("constraints");
    // An unknown name, a list with one good name and one number, and a number that is no valid
    // mask.
    for (const Json& bad : {Json("FreezeEverything"), Json::array({"FreezeRotation", 3}), Json(1000)}) {
        try {
            f->load(*rb, bad, ctx);
            ADD_FAILURE() << "accepted " << bad.dump();
        } catch (const LoadError& e) {
            // None of the bad inputs contains this name, so finding it shows that the message
            // lists accepted names.
            EXPECT_NE(std::string(e.what()).find("FreezeRotationY"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
