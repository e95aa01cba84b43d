#pragma once
// What a mine direction means: the world direction of the push, and which of the four path
// markers shows it (markers are listed Right, Up, Left, Down).
#include <cstddef>
#include <vector>

#include "common/eMineDir.h"
#include "engine/core/Math.h"

namespace engine {
class GameObject;
}

namespace mine_direction {

inline engine::Vec3 Push(eMineDir a_dir) {
    switch (a_dir) {
    case eMineDir::Up: return {0.f, 0.f, 1.f};
    case eMineDir::Down: return {0.f, 0.f, -1.f};
    case eMineDir::Right: return {1.f, 0.f, 0.f};
    case eMineDir::Left: return {-1.f, 0.f, 0.f};
    default: return {0.f, 0.f, 0.f};
    }
}

// -1 for None.
inline int MarkerIndex(eMineDir a_dir) {
    switch (a_dir) {
    case eMineDir::Right: return 0;
    case eMineDir::Up: return 1;
    case eMineDir::Left: return 2;
    case eMineDir::Down: return 3;
    default: return -1;
    }
}

inline engine::GameObject* Marker(const std::vector<engine::GameObject*>& a_markers, eMineDir a_dir) {
    const int i = MarkerIndex(a_dir);
    return i >= 0 && std::size_t(i) < a_markers.size() ? a_markers[std::size_t(i)] : nullptr;
}

}  // namespace mine_direction
