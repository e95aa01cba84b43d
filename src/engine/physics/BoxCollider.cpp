/*
 * Turns the box's local size and centre into a world-space shape for collision and queries.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/core/Transform.h"

namespace engine {

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& t) {
    t.Base<Collider>().Field("size", &BoxCollider::size);
}

WorldShape BoxCollider::worldShape() const {
    const Transform& t = transform();
    WorldShape s;
    s.kind = ShapeKind::Box;
    s.position = t.TransformPoint(center);
    s.rotation = t.rotation();
    // abs keeps mirrored objects valid: size 2 with scale -3 gives a half extent of 3.
    s.halfExtents = glm::abs(size * t.lossyScale()) * 0.5f;
    return s;
}

}  // namespace engine
