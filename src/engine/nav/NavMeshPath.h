#pragma once
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class NavMeshPathStatus { PathComplete, PathPartial, PathInvalid };

// The corners of a path over a nav mesh, start and end included.
struct NavMeshPath {
    std::vector<Vec3> corners;
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
};

}  // namespace engine
