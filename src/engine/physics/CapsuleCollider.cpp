/*
 * Places a capsule in the world, reducing a possibly uneven object scale to one radius and one
 * straight half length.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"

namespace engine {

void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& t) {
    t.Base<Collider>()
        .Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);
}

WorldShape CapsuleCollider::worldShape() const {
    const Transform& t = transform();
    Vec3 sc = glm::abs(t.lossyScale());
    int axis = std::clamp(direction, 0, 2);
    // A capsule has a round cross-section, so the larger of the two scales across its length is
    // used for the radius.
    float across = std::max(sc[(axis + 1) % 3], sc[(axis + 2) % 3]);
    WorldShape s;
    s.kind = ShapeKind::Capsule;
    s.position = t.TransformPoint(center);
    s.rotation = t.rotation();
    s.axis = axis;
    s.radius = std::fabs(radius) * across;
    // The caps keep the capsule at least a sphere.
    s.halfHeight = std::max(0.f, std::fabs(height) * sc[axis] * 0.5f - s.radius);
    return s;
}

}  // namespace engine
