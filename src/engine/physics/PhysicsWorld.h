#pragma once
// The physics of one World (Bullet underneath), a Subsystem added on first use.
//
// Each fixed step, in this order:
//   1. Every collider and body whose transform changed since the physics last wrote it is moved
//      to the transform's pose (Transform::version()); fields changed on components (size,
//      mass, isKinematic, layer of the object, ...) are applied.
//   2. Dynamic bodies that were teleported by their transform are pushed out of static and
//      kinematic geometry they were put into.
//   3. The simulation advances by the fixed step; dynamic bodies write their pose to their
//      transforms.
//   4. Contacts that began in this step are collected, then sent: OnTriggerEnter(Collider&) and
//      OnCollisionEnter(Collision&) to every component of each side's collider object and of its
//      body's object, if that object is active. Each pair is reported once when it starts
//      touching; it can enter again after it has separated. A callback may disable colliders,
//      change layers or deactivate and destroy objects: events for colliders removed by then
//      are dropped.
//
// Pairs are only considered when at least one side has a Rigidbody (a kinematic one counts):
// two static colliders, or a static trigger and a static collider, never report anything.
// A body's solid colliders collide by the layer of the body's object; triggers and static
// colliders by the layer of their own object. All layers collide until told otherwise.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/physics/QueryTriggerInteraction.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

class Collider;
class Rigidbody;
namespace detail { struct PhysicsAccess; }

class PhysicsWorld : public Subsystem {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;

    // The physics of `world`, created on first use.
    static PhysicsWorld& Of(World& world);
    static PhysicsWorld* Find(World& world);  // nullptr when none was created

    Vec3 gravity() const;
    void SetGravity(const Vec3& g);

    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;

    // Queries see the scene as it is now: transforms are synchronised first.
    bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
                 RaycastHit* hit, QueryTriggerInteraction triggers);
    // Every hit along the ray, nearest first.
    int RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
                   std::vector<RaycastHit>& out, QueryTriggerInteraction triggers);
    bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                    LayerMask mask, RaycastHit* hit, QueryTriggerInteraction triggers);
    // Colliders touching or inside the sphere, each once, appended to `out`.
    int OverlapSphere(const Vec3& center, float radius, LayerMask mask, std::vector<Collider*>& out,
                      QueryTriggerInteraction triggers);
    // The same for a box of these half extents, turned by `rotation`.
    int OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation, LayerMask mask,
                   std::vector<Collider*>& out, QueryTriggerInteraction triggers);

    // Applies transform and field changes now (the step and the queries do it themselves).
    void SyncTransforms();
    // One step of `dt` seconds with its contact callbacks (what the fixed step calls).
    void Step(float dt);

    std::size_t colliderCount() const;
    std::size_t bodyCount() const;

    void OnFixedStep(float dt) override { Step(dt); }
    void OnPostLateUpdate() override;  // fills DebugDraw when it is enabled
    void OnComponentDestroyed(Component& c) override;
    void OnObjectDestroyed(GameObject& o) override;
    int order() const override { return -100; }  // physics first among the fixed-step systems

private:
    friend struct detail::PhysicsAccess;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    World* world_;
};

}  // namespace engine
