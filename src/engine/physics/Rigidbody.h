#pragma once
// A simulated body. Dynamic bodies are moved by the simulation and write their pose to the
// transform after each step; setting the transform of a dynamic body teleports it (it keeps its
// velocity, still collides and is pushed out of solid geometry). Kinematic bodies follow their
// transform exactly and push dynamic bodies out of the way (one that jumps more than 5 m in a
// step is teleported instead). The colliders of this object and of child objects without a
// Rigidbody of their own are the body's shape; it turns about their centre.
//
// Plain fields may be changed at any time; the change takes effect at the next physics step.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

class PhysicsWorld;
namespace detail { struct BodyEntry; struct PhysicsAccess; }

// Axes the simulation may not move or turn the body along (world axes). Bit flags.
enum class RigidbodyConstraints : std::uint32_t {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return RigidbodyConstraints(std::uint32_t(a) | std::uint32_t(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return RigidbodyConstraints(std::uint32_t(a) & std::uint32_t(b));
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (std::uint32_t(set) & std::uint32_t(flag)) == std::uint32_t(flag);
}

enum class ForceMode {
    Force,           // newtons, over the next step, mass applies
    Acceleration,    // over the next step, mass ignored
    Impulse,         // at once, mass applies
    VelocityChange,  // at once, mass ignored
};

enum class CollisionDetectionMode {
    Discrete,    // fast; a very fast body may pass through thin geometry
    Continuous,  // sweeps fast moves so they stop at the first hit
};

// Scene files write constraints as a list of flag names (["FreezeRotation", "FreezePositionY"])
// or as the bit number.
template <> struct FieldCodec<RigidbodyConstraints> {
    static Json Save(RigidbodyConstraints c);
    static void Load(const Json& j, RigidbodyConstraints& c, LoadContext& ctx);
};

class Rigidbody : public Component {
public:
    static constexpr const char* kTypeName = "Rigidbody";
    static void Reflect(TypeBuilder<Rigidbody>& t);
    ~Rigidbody() override;

    float mass = 1.f;          // kilograms
    float drag = 0.f;          // linear damping per second (0: none)
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;

    // Units per second.
    Vec3 velocity() const;
    void SetVelocity(const Vec3& v);
    // Radians per second about each world axis.
    Vec3 angularVelocity() const;
    void SetAngularVelocity(const Vec3& w);

    // Pose of the body as the simulation sees it (the object's origin, not its centre of mass).
    Vec3 position() const;
    Quat rotation() const;
    // Centre of the solid colliders, in the object's rotated frame relative to its origin.
    Vec3 centerOfMass() const;

    // Moves the body to this pose in the next step; a kinematic body sweeps there, pushing what
    // is in the way. The transform follows after the step.
    void MovePosition(const Vec3& p);
    void MoveRotation(const Quat& q);

    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);

    // A sleeping body is not simulated until something touches it, it is moved or woken.
    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend struct detail::PhysicsAccess;
    detail::BodyEntry* entry_ = nullptr;
    PhysicsWorld* world_ = nullptr;
    // Held until the body exists in the simulation.
    Vec3 velocity_{0.f};
    Vec3 angularVelocity_{0.f};
    Vec3 pendingForce_{0.f};
    Vec3 pendingTorque_{0.f};
};

}  // namespace engine
