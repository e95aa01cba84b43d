#pragma once
// Bullet-side records of colliders and bodies. Private to the physics module.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine::detail {

inline btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Vec3 ToVec(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline Quat ToQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(const Vec3& p, const Quat& q) { return btTransform(ToBt(q), ToBt(p)); }

struct BodyEntry;
struct ColliderEntry;

enum class ObjectKind { StaticSolid, Trigger, Body };

// The user pointer of every Bullet collision object of ours.
struct ObjectTag {
    ObjectKind kind = ObjectKind::StaticSolid;
    ColliderEntry* collider = nullptr;  // StaticSolid and Trigger
    BodyEntry* body = nullptr;          // Body; for a Trigger the body it rides on, if any
    int layer = 0;
    bool noSolid = false;               // a body without solid colliders collides with nothing

    bool HasBody() const { return body != nullptr; }
    // The collider a contact or hit on this object belongs to; `part` is the compound child.
    ColliderEntry* ColliderAt(int part) const;
};

// Holds the pose a kinematic body is driven to; Bullet reads it at the start of each step and
// derives the body's velocity from the move, so contacts push dynamic bodies properly.
struct TargetMotionState : btMotionState {
    btTransform target = btTransform::getIdentity();
    void getWorldTransform(btTransform& t) const override { t = target; }
    void setWorldTransform(const btTransform&) override {}
};

struct ColliderEntry {
    Collider* collider = nullptr;
    std::uint32_t id = 0;
    BodyEntry* body = nullptr;  // the body this collider is a part of, or the trigger rides on
    bool trigger = false;       // as placed
    bool placed = false;        // has a Bullet representation
    std::unique_ptr<btCollisionShape> shape;
    WorldShape built;           // dimensions `shape` was made with
    WorldShape world;           // last synchronised world shape
    std::unique_ptr<btCollisionObject> object;  // static solid or trigger: its own object
    ObjectTag tag;
    unsigned version = 0;
    int childIndex = -1;
    btTransform local = btTransform::getIdentity();  // compound child transform when a part
};

struct BodyEntry {
    Rigidbody* rb = nullptr;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btSphereShape> placeholder;
    TargetMotionState motion;
    std::vector<ColliderEntry*> parts;  // solid colliders in compound child order
    ObjectTag tag;
    Vec3 com{0.f};                      // centre of mass relative to the object origin (object frame)
    bool partsDirty = true;
    bool inWorld = false;
    // Applied settings.
    bool kinematic = false;
    float mass = -1.f;
    float drag = -1.f, angularDrag = -1.f, dampingStep = -1.f;
    bool useGravity = true;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    CollisionDetectionMode ccd = CollisionDetectionMode::Discrete;
    unsigned version = 0;
    bool teleported = false;
    bool movePos = false, moveRot = false, moved = false;
    Vec3 movePosition{0.f};
    Quat moveRotation{1.f, 0.f, 0.f, 0.f};
    Vec3 preStepVelocity{0.f};
};

inline ColliderEntry* ObjectTag::ColliderAt(int part) const {
    if (kind != ObjectKind::Body) return collider;
    if (body == nullptr || body->parts.empty()) return nullptr;
    if (part < 0 || part >= int(body->parts.size())) return body->parts.front();
    return body->parts[std::size_t(part)];
}

// Reaches the private links between components and their records.
struct PhysicsAccess {
    static ColliderEntry*& Entry(Collider& c) { return c.entry_; }
    static BodyEntry*& Entry(Rigidbody& r) { return r.entry_; }
    static PhysicsWorld*& World(Collider& c) { return c.world_; }
    static PhysicsWorld*& World(Rigidbody& r) { return r.world_; }
    static Vec3& PendingVelocity(Rigidbody& r) { return r.velocity_; }
    static Vec3& PendingAngularVelocity(Rigidbody& r) { return r.angularVelocity_; }
    static Vec3& PendingForce(Rigidbody& r) { return r.pendingForce_; }
    static Vec3& PendingTorque(Rigidbody& r) { return r.pendingTorque_; }
    static void Register(PhysicsWorld& w, Collider& c);
    static void Unregister(PhysicsWorld& w, Collider& c);
    static void Register(PhysicsWorld& w, Rigidbody& r);
    static void Unregister(PhysicsWorld& w, Rigidbody& r);
    static void Wake(PhysicsWorld& w, BodyEntry& b);
};

}  // namespace engine::detail
