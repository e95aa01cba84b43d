/*
 * Offers physics queries and settings as static functions, with default arguments suited to plain
 * line-of-sight tests. Each call goes to the physics of the current World, and queries first bring
 * moved objects up to date there.
 */
#pragma once
// Physics queries and settings of the current World.
//
//   RaycastHit hit;
//   if (Physics::Raycast(pos, fwd, 5.f, LayerMask::GetMask({"Obstacle"}), &hit)) ...
//
// Queries never report triggers unless asked to with QueryTriggerInteraction::Collide; a ray
// that starts inside a collider does not hit that collider.
#include <limits>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Math.h"
#include "engine/physics/QueryTriggerInteraction.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

class Collider;

class Physics {
public:
    // Accepted as a distance, but the ray preparation caps it at 100000 units, because an end
    // point must be a finite position.
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // Every layer but "Ignore Raycast".
    static constexpr LayerMask kDefaultRaycastLayers{~(1u << 2)};
    static constexpr LayerMask kAllLayers{0xffffffffu};

    static bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                        LayerMask mask = kDefaultRaycastLayers, RaycastHit* hit = nullptr,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    // Hits come nearest first, with each collider listed once.
    static std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction,
                                              float maxDistance = kInfinity,
                                              LayerMask mask = kDefaultRaycastLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    // The distance in the hit is how far the sphere's centre travelled, not the gap from the
    // origin to the contact point.
    static bool SphereCast(const Vec3& origin, float radius, const Vec3& direction,
                           float maxDistance = kInfinity, LayerMask mask = kDefaultRaycastLayers,
                           RaycastHit* hit = nullptr,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    // Appends to `out` without clearing it and returns how many colliders this call added.
    static int OverlapSphere(const Vec3& center, float radius, LayerMask mask, std::vector<Collider*>& out,
                             QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    static int OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation, LayerMask mask,
                          std::vector<Collider*>& out,
                          QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);

    // Works in both directions at once; a layer outside 0 to 31 changes nothing.
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);
    static Vec3 gravity();
    static void SetGravity(const Vec3& g);
    static void SyncTransforms();
};

}  // namespace engine
