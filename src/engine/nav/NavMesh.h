#pragma once
// Queries over the built surfaces of the current World.
#include "engine/core/Math.h"
#include "engine/nav/NavMeshHit.h"
#include "engine/nav/NavMeshPath.h"

namespace engine {

class NavMesh {
public:
    // The mesh point nearest `source` within `maxDistance`; false when there is none.
    static bool SamplePosition(const Vec3& source, NavMeshHit* hit, float maxDistance);
    // A path between the mesh points nearest `from` and `to` (on the surface under `from`).
    // False when either end is off every mesh.
    static bool CalculatePath(const Vec3& from, const Vec3& to, NavMeshPath& path);
};

}  // namespace engine
