#pragma once
// A half-line in world space: camera picking makes them, physics casts them.
#include "engine/core/Math.h"

namespace engine {

struct Ray {
    Vec3 origin{0.f};
    Vec3 direction{0.f, 0.f, 1.f};  // unit length
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
