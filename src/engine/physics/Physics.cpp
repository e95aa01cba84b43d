/*
 * Forwards the static physics calls to the PhysicsWorld of the current World, so callers need
 * neither object at hand. Nothing is stored here: each call looks the world up again through
 * Current(), and the results, argument checks and transform synchronisation come from
 * PhysicsWorld. Settings such as gravity and the layer table therefore belong to one World and are
 * not shared between worlds.
 */
#include "engine/physics/Physics.h"

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {
// Of adds the physics subsystem when the world has none, so a setting or query made before the
// first collider exists still has something to act on.
PhysicsWorld& Current() { return PhysicsWorld::Of(World::Current()); }
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
                      RaycastHit* hit, QueryTriggerInteraction triggers) {
    return Current().Raycast(origin, direction, maxDistance, mask, hit, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                            LayerMask mask, QueryTriggerInteraction triggers) {
    // Starts empty on each call; a zero direction or a distance that is not positive leaves it
    // empty.
    std::vector<RaycastHit> hits;
    Current().RaycastAll(origin, direction, maxDistance, mask, hits, triggers);
    return hits;
}

bool Physics::SphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                         LayerMask mask, RaycastHit* hit, QueryTriggerInteraction triggers) {
    return Current().SphereCast(origin, radius, direction, maxDistance, mask, hit, triggers);
}

int Physics::OverlapSphere(const Vec3& center, float radius, LayerMask mask, std::vector<Collider*>& out,
                           QueryTriggerInteraction triggers) {
    return Current().OverlapSphere(center, radius, mask, out, triggers);
}

int Physics::OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation, LayerMask mask,
                        std::vector<Collider*>& out, QueryTriggerInteraction triggers) {
    return Current().OverlapBox(center, halfExtents, rotation, mask, out, triggers);
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) { Current().IgnoreLayerCollision(a, b, ignore); }
bool Physics::GetIgnoreLayerCollision(int a, int b) { return Current().GetIgnoreLayerCollision(a, b); }
Vec3 Physics::gravity() { return Current().gravity(); }
void Physics::SetGravity(const Vec3& g) { Current().SetGravity(g); }
void Physics::SyncTransforms() { Current().SyncTransforms(); }

}  // namespace engine
