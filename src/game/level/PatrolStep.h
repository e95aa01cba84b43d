#pragma once
// The waypoint walk shared by golems and monsters: head for the current waypoint, turning
// toward it; within 2 units of it, take the next one (round the list) and move nothing.
#include <cstddef>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Transform.h"

namespace patrol {

inline constexpr float kReachDistance = 2.f;
inline constexpr float kTurnRate = 10.f;

// Moves `a_tf` one frame of `a_dt` seconds at `a_speed`; `a_pos` is the waypoint index.
inline void Step(engine::Transform& a_tf, const std::vector<engine::Transform*>& a_path, int& a_pos, float a_speed,
                 float a_dt) {
    if (a_path.empty()) return;
    if (a_pos < 0 || std::size_t(a_pos) >= a_path.size()) a_pos = 0;
    const engine::Transform* target = a_path[std::size_t(a_pos)];
    if (!target) return;
    const engine::Vec3 w = target->position();
    const engine::Vec3 p = a_tf.position();
    if (glm::distance(p, w) < kReachDistance) {
        a_pos = std::size_t(a_pos) + 1 >= a_path.size() ? 0 : a_pos + 1;
        return;
    }
    a_tf.SetPosition(engine::MoveTowards(p, w, a_speed * a_dt));
    const engine::Quat look = engine::LookRotation(w - p);
    const float t = glm::clamp(a_dt * kTurnRate, 0.f, 1.f);
    a_tf.SetRotation(glm::normalize(glm::slerp(a_tf.rotation(), look, t)));
}

}  // namespace patrol
