/*
 * Ties collision shapes to the physics world and derives geometry from them. Enabling a collider
 * registers it with its scene's PhysicsWorld; disabling or destroying it unregisters it. Bounds
 * and triangles both start from the virtual worldShape(), computed afresh on each call, so they
 * follow the object's current transform and scale.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

void Collider::Reflect(TypeBuilder<Collider>& t) {
    t.Field("isTrigger", &Collider::isTrigger).Field("center", &Collider::center);
}

Collider::~Collider() {
    // Skipped while world_ is null, as for a collider that was never enabled.
    if (world_) detail::PhysicsAccess::Unregister(*world_, *this);
}

void Collider::OnEnable() {
    detail::PhysicsAccess::Register(PhysicsWorld::Of(gameObject().scene().world()), *this);
}

void Collider::OnDisable() {
    if (world_) detail::PhysicsAccess::Unregister(*world_, *this);
}

// Climbs from this object to the root. A disabled or inactive body does not end the search, so an
// active one further up can still be found.
Rigidbody* Collider::attachedRigidbody() const {
    for (GameObject* o = &gameObject(); o; o = o->parent())
        if (Rigidbody* rb = o->GetComponent<Rigidbody>())
            if (rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

namespace {

// Each face lists four corners in order around it; the winding is turned outward below.
void AppendBox(const WorldShape& s, std::vector<Vec3>& out) {
    Vec3 c[8];
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the signs: 1 for x, 2 for y, 4 for z. Corner 5 is (+x, -y, +z).
        Vec3 l((i & 1) ? s.halfExtents.x : -s.halfExtents.x, (i & 2) ? s.halfExtents.y : -s.halfExtents.y,
               (i & 4) ? s.halfExtents.z : -s.halfExtents.z);
        c[i] = s.position + s.rotation * l;
    }
    static const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                    {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (auto& f : faces) {
        Vec3 a = c[f[0]], b = c[f[1]], d = c[f[2]], e = c[f[3]];
        Vec3 mid = (a + b + d + e) * 0.25f;
        Vec3 n = glm::cross(b - a, d - a);
        // The corners run a, b, d, e around the face, so swapping b and e reverses the loop while
        // both triangles below still share the diagonal a-d.
        if (glm::dot(n, mid - s.position) < 0.f) std::swap(b, e);  // keep the outward winding
        out.insert(out.end(), {a, b, d, a, d, e});
    }
}

// A capsule with halfHeight 0 is a sphere. Rows run from one pole to the other; the equator
// row is doubled so the band between the copies is the straight part.
void AppendCapsule(const WorldShape& s, std::vector<Vec3>& out) {
    constexpr int kHalfRings = 3, kSegments = 10;
    Vec3 axis(0.f), u(0.f), v(0.f);
    axis[s.axis] = 1.f;
    u[(s.axis + 1) % 3] = 1.f;
    v[(s.axis + 2) % 3] = 1.f;
    std::vector<Vec3> rows;
    for (int r = 0; r <= 2 * kHalfRings + 1; ++r) {
        // Gives 8 rows from 7 ring angles: rows 3 and 4 both use ring 3, the equator, one shifted
        // by +halfHeight and the other by -halfHeight.
        int ring = r <= kHalfRings ? r : r - 1;
        float theta = kPi * float(ring) / float(2 * kHalfRings);
        float along = std::cos(theta) * s.radius + (r <= kHalfRings ? s.halfHeight : -s.halfHeight);
        float across = std::sin(theta) * s.radius;
        for (int k = 0; k < kSegments; ++k) {
            float phi = 2.f * kPi * float(k) / float(kSegments);
            rows.push_back(s.position + s.rotation * (axis * along + (u * std::cos(phi) + v * std::sin(phi)) * across));
        }
    }
    auto tri = [&](Vec3 a, Vec3 b, Vec3 c) {
        Vec3 n = glm::cross(b - a, c - a);
        if (glm::dot(n, n) < 1e-12f) return;  // pole and empty-band slivers
        // The shape is convex around its centre, so a normal facing away from the centre is an
        // outward one.
        if (glm::dot(n, (a + b + c) / 3.f - s.position) < 0.f) std::swap(b, c);
        out.insert(out.end(), {a, b, c});
    };
    for (int r = 0; r <= 2 * kHalfRings; ++r) {
        for (int k = 0; k < kSegments; ++k) {
            int k1 = (k + 1) % kSegments;
            Vec3 a = rows[r * kSegments + k], b = rows[r * kSegments + k1];
            Vec3 c = rows[(r + 1) * kSegments + k1], d = rows[(r + 1) * kSegments + k];
            tri(a, b, c);
            tri(a, c, d);
        }
    }
}

}  // namespace

void Collider::AppendTriangles(std::vector<Vec3>& out) const {
    WorldShape s = worldShape();
    if (s.kind == ShapeKind::Box) AppendBox(s, out);
    else {
        // Clears it on the local copy so that the capsule code yields a plain sphere.
        if (s.kind == ShapeKind::Sphere) s.halfHeight = 0.f;
        AppendCapsule(s, out);
    }
}

Bounds Collider::bounds() const {
    WorldShape s = worldShape();
    Vec3 e(0.f);
    if (s.kind == ShapeKind::Box) {
        // The columns of r are the box's axes in world space. Summing their absolute parts gives
        // the tightest enclosing box: half extents of 1, turned 45 degrees about Y, reach about
        // 1.414 along X and Z.
        glm::mat3 r = glm::mat3_cast(s.rotation);
        for (int i = 0; i < 3; ++i)
            e[i] = std::fabs(r[0][i]) * s.halfExtents.x + std::fabs(r[1][i]) * s.halfExtents.y +
                   std::fabs(r[2][i]) * s.halfExtents.z;
    } else if (s.kind == ShapeKind::Sphere) {
        e = Vec3(s.radius);
    } else {
        Vec3 axis(0.f);
        axis[s.axis] = 1.f;
        // The straight part reaches halfHeight along the turned axis and the caps add the radius
        // in every direction: 0.5 and 0.5 upright give (0.5, 1, 0.5).
        e = glm::abs(s.rotation * axis) * s.halfHeight + Vec3(s.radius);
    }
    return {s.position, e};
}

}  // namespace engine
