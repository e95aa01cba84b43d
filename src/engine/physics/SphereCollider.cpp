/*
 * Builds the world-space sphere for a collider from its local centre and radius and the object's
 * transform.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"

namespace engine {

void SphereCollider::Reflect(TypeBuilder<SphereCollider>& t) {
    t.Base<Collider>().Field("radius", &SphereCollider::radius);
}

WorldShape SphereCollider::worldShape() const {
    const Transform& t = transform();
    Vec3 sc = glm::abs(t.lossyScale());
    WorldShape s;
    s.kind = ShapeKind::Sphere;
    s.position = t.TransformPoint(center);
    s.rotation = t.rotation();
    // Scale (1, -3, 2) with radius 0.5 gives 1.5; signs are dropped, so mirroring cannot make it
    // negative.
    s.radius = std::fabs(radius) * std::max({sc.x, sc.y, sc.z});
    return s;
}

}  // namespace engine
