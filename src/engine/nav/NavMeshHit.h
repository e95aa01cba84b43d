#pragma once
#include "engine/core/Math.h"

namespace engine {

// A point found on a nav mesh.
struct NavMeshHit {
    Vec3 position{0.f};
    float distance = 0.f;  // from the point asked about
    bool hit = false;
};

}  // namespace engine
