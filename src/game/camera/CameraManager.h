#pragma once
// The camera rig on the main camera: smooth follow in two framings while a stage is played, the
// stage intro (close-up, wipe out, glide back), the stage-clear flight into the portal, the
// retry after a death, and a short shake when a switch or lever is pressed.
#include <array>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
class GameObject;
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
    // The game's title on the wipe while the first stage gets ready after launch: it fades in on
    // the night blue the splash ends on and out with the wipe, so the hand-over is never a blank
    // screen. Shown once per scene load.
    std::vector<engine::Image*> m_imgCoverTitle;
    bool m_isZoomOut = false;
    PlayerManager* thePlayer = nullptr;
    engine::Vec3 m_rotateVec{45.6f, -15.f, 0.f};
    // Tutorial popup already opened since launch, by tutorial value.
    std::array<bool, 9> m_isTutFinish{};
    // Added to the framings while a stage is played, so that its pieces are all in view at the
    // start of play (see CameraManagerFraming.h); worked out at every stage intro.
    engine::Vec3 m_frameShift{0.f};

    void Start() override;
    void LateUpdate() override;

    void CameraStartPos();
    void CameraZoomOut();
    void CameraZoomIn(engine::Transform* a_portalTf);
    void Retry();
    void CameraShake();
    // After a stage change: the camera at the new stage's start, the wipe thinning away.
    void ShowNextStageStart();
    // Works out m_frameShift for the active stage with the character at its start.
    void FrameStage();

    // How far the stage-clear flight whitens the view (a death whitens it fully).
    static constexpr float kClearWipePeak = 0.85f;
    static constexpr float kUncoverSeconds = 0.5f;
    static constexpr float kCoverTitleInSeconds = 0.3f;
    // The camera goes back at most this far to show a stage's floors and walls as well as its
    // pieces; further, the pieces would shrink too much (metres beyond m_offset).
    static constexpr float kFloorsPullBack = 45.f;
    // While it follows the character the camera also keeps the goal in view (clear of the
    // interface), sliding sideways and going back at most this far; beyond it the goal is let
    // go and the edge arrow points to it.
    static constexpr float kKeepGoalPullBack = 14.f;

    // Where the follow aims with the character at `player`: `target` itself, or the nearest
    // place to it that also shows the goal.
    engine::Vec3 KeepGoalInView(const engine::Vec3& target, const engine::Vec3& player);

private:
    const engine::GameObject* m_goalStage = nullptr;
    const engine::Transform* m_goal = nullptr;

    void IntroComplete();
    void SetSwipeAlpha(float a_alpha);
    // The wipe's colour becomes white, its alpha kept.
    void WhitenSwipe();
    // Kills any running fade and thins the wipe from a_alpha to nothing.
    void UncoverFrom(float a_alpha);
    engine::Vec3 PlayerPosition() const;
    // The camera's place in the normal framing for the character standing at `a_player`.
    engine::Vec3 PlayPosition(const engine::Vec3& a_player) const { return a_player + m_offset + m_frameShift; }

    engine::Quat m_playRotation{1.f, 0.f, 0.f, 0.f};
};
