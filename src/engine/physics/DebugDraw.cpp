#include "engine/physics/DebugDraw.h"

#include <limits>

#include "engine/core/World.h"

namespace engine {

namespace {
// Per thread: the lines of the world that runs there (the window's, on the main thread).
thread_local bool g_enabled = false;
thread_local DebugLines g_lines;
thread_local std::uint64_t g_frame = std::numeric_limits<std::uint64_t>::max();

std::uint64_t CurrentFrame() {
    World* w = World::CurrentOrNull();
    return w ? w->time.frameCount : 0;
}

// The first line of a new frame drops the lines of the frame before.
void StartFrameIfNew() {
    std::uint64_t f = CurrentFrame();
    if (f != g_frame) {
        g_lines.clear();
        g_frame = f;
    }
}
}  // namespace

void DebugDraw::SetEnabled(bool enabled) {
    g_enabled = enabled;
    if (!enabled) g_lines.clear();
}
bool DebugDraw::Enabled() { return g_enabled; }
void DebugDraw::Toggle() { SetEnabled(!g_enabled); }

void DebugDraw::Line(const Vec3& from, const Vec3& to, const Color& color) {
    if (!g_enabled) return;
    StartFrameIfNew();
    g_lines.push_back({from, to, color});
}

void DebugDraw::Box(const Vec3& c, const Vec3& h, const Quat& r, const Color& color) {
    if (!g_enabled) return;
    Vec3 p[8];
    for (int i = 0; i < 8; ++i)
        p[i] = c + r * Vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
    static const int edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                     {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    // Each edge joins two corners whose indices differ in a single bit: the first four run along
    // x, the next four along y, the last four along z.
    for (auto& e : edges) Line(p[e[0]], p[e[1]], color);
}

const DebugLines& DebugDraw::Lines() {
    // Lines older than the previous frame are stale: nothing has drawn since.
    std::uint64_t f = CurrentFrame();
    // Lines drawn in frame 10 are still returned in frame 11 and dropped from frame 12 on.
    if (g_frame != std::numeric_limits<std::uint64_t>::max() && g_frame + 1 < f) g_lines.clear();
    return g_lines;
}

void DebugDraw::Clear() { g_lines.clear(); }

}  // namespace engine
