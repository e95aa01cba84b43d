#include "presentation/GoalMarker.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "camera/CameraManagerFraming.h"
#include "flow/InGameManager.h"
#include "level/ObstacleManager.h"

void GoalMarker::Reflect(engine::TypeBuilder<GoalMarker>& t) {
    // After the camera rig's follow, so the arrow points from where this frame is drawn.
    t.ExecutionOrder(100).Field("m_camera", &GoalMarker::m_camera);
}

void GoalMarker::Awake() {
    m_image = GetComponent<engine::Image>();
    m_rect = GetComponent<engine::RectTransform>();
    if (m_image) m_image->SetEnabled(false);
}

bool GoalMarker::Showing() const { return m_image && m_image->enabled(); }

const engine::Transform* GoalMarker::Goal() {
    const InGameManager* game = InGameManager::uniqueInstance;
    if (!game || game->m_stageNum < 1 || game->m_stageNum > int(game->m_stageObj.size())) return nullptr;
    const engine::GameObject* stage = game->m_stageObj[std::size_t(game->m_stageNum - 1)];
    if (stage != m_goalStage) {
        m_goalStage = stage;
        m_goal = stage ? framing::GoalOf(*stage) : nullptr;
    }
    return m_goal;
}

void GoalMarker::LateUpdate() {
    if (!m_image || !m_rect) return;
    const engine::Transform* goal = InGameManager::CurState() == eGameState::Start && m_camera ? Goal() : nullptr;
    if (!goal || !goal->gameObject().activeInHierarchy()) {
        m_image->SetEnabled(false);
        return;
    }
    engine::Vec3 vp = m_camera->WorldToViewportPoint(goal->position());
    const bool inView = vp.z > 0.f && vp.x >= kLeft && vp.x <= kRight && vp.y >= kBottom && vp.y <= kTop;
    m_image->SetEnabled(!inView);
    if (inView) return;
    // Behind the camera the projection mirrors: point the other way.
    engine::Vec2 d(vp.x - 0.5f, vp.y - 0.5f);
    if (vp.z <= 0.f) d = -d;
    const float aspect = m_camera->aspect();
    // In screen proportions, so the angle is the one a player sees.
    const engine::Vec2 screenDir(d.x * aspect, d.y);
    if (glm::length(screenDir) < 1e-6f) return;
    // Where the ray from the screen's centre leaves the box.
    const float tx = d.x > 0.f ? (kRight - 0.5f) / d.x : d.x < 0.f ? (kLeft - 0.5f) / d.x : 1e9f;
    const float ty = d.y > 0.f ? (kTop - 0.5f) / d.y : d.y < 0.f ? (kBottom - 0.5f) / d.y : 1e9f;
    const float t = std::min(tx, ty);
    const engine::Vec2 at(0.5f + d.x * t, 0.5f + d.y * t);
    const engine::RectTransform* parent = m_rect->parentRect();
    if (!parent) return;
    const engine::Vec2 canvas = parent->rect().size;
    m_rect->SetAnchoredPosition(engine::Vec2(at.x * canvas.x, at.y * canvas.y));
    // The arrow's picture points down (-90 degrees).
    const float deg = std::atan2(screenDir.y, screenDir.x) * engine::kRad2Deg + 90.f;
    m_rect->transform().SetLocalEulerAngles(engine::Vec3(0.f, 0.f, deg));
}
