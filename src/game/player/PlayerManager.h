#pragma once
// The player character: spawn and pop-in, turning toward the stick and walking, the obstacle
// ray, the time rewind with its alter ego (path recording, arming, follower, playback), the body
// highlight and trails, death and the stage clear.
#include "engine/core/WorldLocal.h"
#include <cstdint>
#include <deque>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
class GameObject;
class Transform;
class ParticleSystem;
class SkinnedMeshRenderer;
class Material;
class Animator;
class BoxCollider;
class Rigidbody;
class TrailRenderer;
struct Collision;
}  // namespace engine
class Joystick;
class CameraManager;
class UiTut;
class ParabolaController;

class PlayerManager : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<PlayerManager>& t);

    PlayerManager();

    static inline engine::WorldLocal<PlayerManager*> uniqueInstance{nullptr};

    static constexpr float kWalkSpeed = 33.5f;
    // Local height below which the character has fallen out of the world.
    static constexpr float kFallHeight = -150.f;
    static constexpr float kObstacleRayLength = 5.f;

    float m_moveSpeed = kWalkSpeed;
    bool m_isDeath = false;
    engine::GameObject* m_alterEgoObj = nullptr;
    std::vector<engine::ParticleSystem*> m_playerAppearEffect;
    engine::ParticleSystem* m_goalEffect = nullptr;
    engine::ParticleSystem* m_dieEffect = nullptr;
    std::vector<engine::GameObject*> m_trailRendererObj;
    engine::Material* m_trailRendererMtrl = nullptr;
    engine::Material* m_trailRendererChangeMtrl = nullptr;
    std::vector<engine::ParticleSystem*> m_timeBackStartEffect;
    std::vector<engine::ParticleSystem*> m_timeBackEndEffect;
    engine::SkinnedMeshRenderer* m_skinMesh = nullptr;
    engine::Material* m_defaultMtrl = nullptr;
    engine::Material* m_canTimbackMtrl = nullptr;
    engine::Material* m_alterEgoMtrl = nullptr;
    engine::GameObject* m_timeSpriteObj = nullptr;
    ParabolaController* m_parabolaController = nullptr;
    bool m_isOnCanon = false;
    UiTut* m_uiTut = nullptr;
    // The recorded path, oldest first while recording.
    std::deque<engine::Vec3> m_movePosList;
    bool m_canTouch = false;
    bool m_isMouseDown = false;
    bool m_alterEgoCanMove = false;
    engine::Coroutine m_playerMoving;
    engine::Coroutine m_checkPlyPos;
    engine::Coroutine m_checkMoving;
    engine::Coroutine m_timeBack;
    engine::Animator* m_animCtrl = nullptr;
    engine::BoxCollider* m_boxCollider = nullptr;
    engine::Rigidbody* m_rigid = nullptr;
    Joystick* theJoyStick = nullptr;
    CameraManager* theCam = nullptr;
    bool m_isBorder = false;
    bool m_isTouch = false;
    float m_timeCheck = 0.f;
    bool m_setSkipButton = false;
    engine::WaitForSeconds m_delayTime;
    engine::WaitForSeconds m_delayTime6;
    engine::WaitForSeconds m_delayTime0;
    bool m_isWalking = false;
    engine::WaitForSeconds m_delayTime1;
    engine::WaitForSeconds m_delayTime3;
    engine::Coroutine m_corChangeRimSize;
    engine::WaitForSeconds m_delayTime5;
    engine::WaitForSeconds m_delayTime4;
    // From the rewind start to its end (the playback and its final move).
    bool m_isRewinding = false;
    // Where the character stood when the rewind began; the first stage's rewind lesson counts
    // only a rewind that carried it at least kTutorialRewindDistance back from there.
    engine::Vec3 m_timeBackFrom{0.f};
    static constexpr float kTutorialRewindDistance = 3.f;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void FixedUpdate() override;
    void Update() override;
    void OnCollisionEnter(engine::Collision& a_collision) override;

    void PlayerReady();
    void SetPlayerIdle();
    engine::Routine PlayerMoving();
    void StopToObstacle();

    void SkinMeshChange(bool a_canTimeBack);
    void SetTrailRenderer(bool a_isActive);
    void ClearTrailRenderer();
    engine::Routine CheckPlayerPos();
    engine::Routine CheckPlayerMove();
    engine::Routine Active();
    engine::Routine TimeBack();
    engine::Routine CorChangeRimSize();

    // The cannon: a passenger from the entry until the follower's landing call.
    void GetintoCanon();
    void CanonShoot(engine::GameObject* a_paraObj, float a_speed);
    void ResetCanon();

    void PlayerDeath();
    engine::Routine PlayerDie();
    void Clear(engine::Transform* a_portalTf);

private:
    void FirstTouch();
    // The current press began on an interface widget other than the stick.
    bool PressTakenByInterface() const;
    void StartWalk();
    void EndWalk();
    void StartTimeBack();
    void TimeBackEnd();
    // A stage reset while the rewind plays: the playback stops where it is.
    void CancelTimeBack();
    void ResetGolems();
    void StopIfSet(engine::Coroutine& a_handle);
    void SetKinematic(bool a_isKinematic);
    void SetColliderEnabled(bool a_isEnabled);
    void SetBodyMaterial(engine::Material* a_mtrl);
    void SetTrailsLook(engine::Material* a_mtrl, float a_time);
    void Trigger(const char* a_name);
    void ResetTrigger(const char* a_name);
    void Haptic();
    // The live trail renderer of a trail object (one removed this frame does not count).
    engine::TrailRenderer* TrailOf(engine::GameObject& a_obj) const;

    // Trail renderers removed this frame (they go at its end) and the frame it was.
    std::vector<const engine::TrailRenderer*> m_trailsGoing;
    std::uint64_t m_trailsGoingFrame = 0;
};
