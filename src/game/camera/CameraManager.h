#pragma once
// The camera rig on the main camera: smooth follow in two framings while a stage is played, the
// stage intro (close-up, wipe out, glide back), the stage-clear flight into the portal, the
// retry after a death, and a short shake when a switch or lever is pressed.
#include <array>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
class Image;
class Transform;
}  // namespace engine
class PlayerManager;

class CameraManager : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<CameraManager>& t);

    float m_camZoomInMoveSpeed = 7.f;
    float m_camZoomOutMoveSpeed = 7.f;
    engine::Vec3 m_startOffset{0.f};
    engine::Vec3 m_offset{0.f};
    engine::Vec3 m_offset2{0.f};
    engine::Image* m_imgSwipe = nullptr;
    bool m_isZoomOut = false;
    PlayerManager* thePlayer = nullptr;
    engine::Vec3 m_rotateVec{45.6f, -15.f, 0.f};
    // Tutorial popup already opened since launch, by tutorial value.
    std::array<bool, 7> m_isTutFinish{};

    void Start() override;
    void LateUpdate() override;

    void CameraStartPos();
    void CameraZoomOut();
    void CameraZoomIn(engine::Transform* a_portalTf);
    void Retry();
    void CameraShake();

private:
    void IntroComplete();
    void SetSwipeAlpha(float a_alpha);
    engine::Vec3 PlayerPosition() const;
};
