#pragma once
// A small arrow at the edge of the screen that points to the goal while the goal is off screen
// during play (a character walking away from it takes the camera along). Hidden while the goal
// is in view, and outside play.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
class Camera;
class GameObject;
class Image;
class RectTransform;
}  // namespace engine

class GoalMarker : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<GoalMarker>& t);

    engine::Camera* m_camera = nullptr;

    // The part of the screen (viewport fractions) the goal counts as in view in; the arrow keeps
    // to its border, clear of the top bar and the ad banner.
    static constexpr float kLeft = 0.07f, kRight = 0.93f, kBottom = 0.12f, kTop = 0.84f;

    void Awake() override;
    void LateUpdate() override;

    bool Showing() const;

private:
    // The goal of the stage being played, or null.
    const engine::Transform* Goal();

    engine::Image* m_image = nullptr;
    engine::RectTransform* m_rect = nullptr;
    const engine::GameObject* m_goalStage = nullptr;
    const engine::Transform* m_goal = nullptr;
};
