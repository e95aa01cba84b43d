#pragma once
// Coloured 3D line segments for seeing what the engine sees (colliders, the nav mesh, paths).
// The lists are filled only while enabled; the physics and navigation systems add their lines
// after LateUpdate, and the renderer draws Lines() in the frame's render pass. The first line
// added in a new frame clears the lines of the frame before, so Lines() holds the latest
// frame's segments (those of this frame during its render pass).
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct DebugLine {
    Vec3 from{0.f};
    Vec3 to{0.f};
    Color color{1.f};
};
using DebugLines = std::vector<DebugLine>;

class DebugDraw {
public:
    static void SetEnabled(bool enabled);
    static bool Enabled();
    static void Toggle();  // the windowed build binds this to F3

    // Adds one segment to this frame's list (nothing while disabled).
    static void Line(const Vec3& from, const Vec3& to, const Color& color);
    static void Box(const Vec3& center, const Vec3& halfExtents, const Quat& rotation, const Color& color);
    // The latest frame's segments (empty when disabled or nothing was drawn lately).
    static const DebugLines& Lines();
    static void Clear();
};

}  // namespace engine
