#pragma once
// Base of the collision shapes. A collider with no Rigidbody on its object or a parent is static
// (moving its object still moves it); colliders under a Rigidbody are parts of that body.
// Scale from the object's lossyScale applies to the shape. A disabled collider (or one on an
// inactive object) takes part in nothing: no contacts, no queries. Contact messages need a
// Rigidbody (kinematic counts) on at least one side: a static trigger ignores static colliders.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/Bounds.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;
namespace detail { struct ColliderEntry; struct PhysicsAccess; }

enum class ShapeKind { Box, Sphere, Capsule };

// A collider's shape placed in the world, scale applied.
struct WorldShape {
    ShapeKind kind = ShapeKind::Box;
    Vec3 position{0.f};      // world centre of the shape
    Quat rotation{1.f, 0.f, 0.f, 0.f};
    Vec3 halfExtents{0.f};   // box
    float radius = 0.f;      // sphere, capsule
    float halfHeight = 0.f;  // capsule: half the length of the straight part
    int axis = 1;            // capsule: 0 X, 1 Y, 2 Z in the shape's own frame
};

class Collider : public Component {
public:
    static constexpr const char* kTypeName = "Collider";
    static void Reflect(TypeBuilder<Collider>& t);
    ~Collider() override;

    bool isTrigger = false;
    Vec3 center{0.f};  // in the object's local space

    // The Rigidbody on this object or the nearest parent that has one (active and enabled).
    Rigidbody* attachedRigidbody() const;
    // World-space box around the shape.
    Bounds bounds() const;
    virtual WorldShape worldShape() const = 0;
    // World triangles of the shape, each wound so that (b - a) x (c - a) points outward.
    void AppendTriangles(std::vector<Vec3>& out) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend struct detail::PhysicsAccess;
    detail::ColliderEntry* entry_ = nullptr;
    PhysicsWorld* world_ = nullptr;
};

}  // namespace engine
