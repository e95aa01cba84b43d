/*
 * Answers nearest-point and path queries against the surfaces registered with the current world's
 * NavSystem. FindNearest picks the one surface whose mesh lies closest, and CalculatePath then
 * stays on that surface for both ends. Detour's heights lie heightOffset above the floor, so
 * results are lowered by it before they leave.
 */
#include "engine/nav/NavMesh.h"

#include "engine/core/World.h"
#include "engine/nav/NavMeshData.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/NavSystem.h"

namespace engine {

namespace {

constexpr int kMaxPath = 256;

Vec3 V(const float* f) { return Vec3(f[0], f[1], f[2]); }

struct Found {
    detail::NavMeshData* data = nullptr;
    dtPolyRef ref = 0;
    Vec3 point{0.f};
    float distance = 1e30f;
};

Found FindNearest(const Vec3& p, const float* extents) {
    Found best;
    NavSystem* nav = NavSystem::Find(World::Current());
    if (!nav) return best;
    for (NavMeshSurface* s : nav->surfaces()) {
        detail::NavMeshData* d = s->data();
        if (!d) continue;
        dtPolyRef ref = 0;
        float q[3];
        // The search can succeed with a zero ref when no polygon lies in the box, so both the
        // status and the ref are tested.
        if (dtStatusFailed(d->query->findNearestPoly(&p.x, extents, &d->filter, &ref, q)) || !ref) continue;
        Vec3 onFloor = V(q) - Vec3(0.f, d->heightOffset, 0.f);
        float dist = glm::distance(onFloor, p);
        if (dist < best.distance) best = {d, ref, onFloor, dist};
    }
    return best;
}

}  // namespace

bool NavMesh::SamplePosition(const Vec3& source, NavMeshHit* hit, float maxDistance) {
    const float e[3] = {maxDistance, maxDistance, maxDistance};
    Found f = FindNearest(source, e);
    // The search box is a cube whose corners lie outside the radius: with maxDistance 1, a point
    // 0.9 off in both x and z is found but is 1.27 away, so it is rejected here.
    bool ok = f.data && f.distance <= maxDistance;
    if (hit) *hit = ok ? NavMeshHit{f.point, f.distance, true} : NavMeshHit{};
    return ok;
}

bool NavMesh::CalculatePath(const Vec3& from, const Vec3& to, NavMeshPath& path) {
    path.corners.clear();
    path.status = NavMeshPathStatus::PathInvalid;
    const float e[3] = {2.f, 4.f, 2.f};
    Found start = FindNearest(from, e);
    if (!start.data) return false;
    detail::NavMeshData& d = *start.data;
    dtPolyRef endRef = 0;
    float endPos[3];
    if (dtStatusFailed(d.query->findNearestPoly(&to.x, e, &d.filter, &endRef, endPos)) || !endRef) return false;
    dtPolyRef polys[kMaxPath];
    int n = 0;
    d.query->findPath(start.ref, endRef, &start.point.x, endPos, &d.filter, polys, &n, kMaxPath);
    if (n <= 0) return false;
    bool partial = polys[n - 1] != endRef;
    // When the goal polygon was not reached, the end point moves onto the last polygon of the list
    // so that the corners stop there.
    if (partial) d.query->closestPointOnPoly(polys[n - 1], endPos, endPos, nullptr);
    float corners[kMaxPath * 3];
    int nc = 0;
    Vec3 from3 = start.point + Vec3(0.f, d.heightOffset, 0.f);
    d.query->findStraightPath(&from3.x, endPos, polys, n, corners, nullptr, nullptr, &nc, kMaxPath);
    for (int i = 0; i < nc; ++i) path.corners.push_back(V(&corners[i * 3]) - Vec3(0.f, d.heightOffset, 0.f));
    path.status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    return nc > 0;
}

}  // namespace engine
