#pragma once
// The interactive furniture of a stage: floor switches (open and close kinds, real or fake),
// levers and the goal portal, plus the pieces they drive (doors, stands, a prison, golems and
// mines). Only switches, levers and the goal react to the player; the driven pieces are listed
// in the fields of the switch or lever and are moved by its two timed routines.
#include <cstdint>
#include <vector>

#include "common/eSwitchColor.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/tween/Tween.h"

namespace engine {
class BoxCollider;
class Collider;
class GameObject;
class Material;
class MeshRenderer;
class ParticleSystem;
class Rigidbody;
class Transform;
}  // namespace engine

class CameraManager;
class GolemManager;
class MineManager;

class ObstacleManager : public engine::Component {
public:
    enum class eObstacleType : std::int32_t {
        AppearStand = 0,
        DisappearStand = 1,
        OpenDoor = 2,
        CloseDoor = 3,
        SwitchOpen = 4,
        Goal = 5,
        SwitchClose = 6,
        Lever = 7,
        Prison = 8,
        None = 9,
    };

    static void Reflect(engine::TypeBuilder<ObstacleManager>& t);

    ObstacleManager();

    // ---- stage data, in declaration order ----
    eObstacleType m_obstacleType = eObstacleType::None;
    engine::ParticleSystem* m_leverEffect = nullptr;
    std::vector<engine::GameObject*> m_appearStandObj;
    bool m_isPuszzle = false;
    std::vector<engine::ParticleSystem*> m_appearStandEffect;
    float m_appearY = 0.f;
    std::vector<engine::Rigidbody*> m_disappearStandObj;
    std::vector<engine::GameObject*> m_openDoorObj;
    std::vector<engine::GameObject*> m_closeDoorObj;
    std::vector<engine::Transform*> m_doorOpenTf;
    std::vector<engine::ParticleSystem*> m_doorOpenEffect;
    std::vector<GolemManager*> m_golemMgr;
    std::vector<MineManager*> m_mineMgr;
    eSwitchColor m_switchColorType = eSwitchColor::None;
    // The switch or lever has been used in this try; the level reset re-arms it.
    bool m_isSwitchClick = false;
    bool m_isNormal = true;
    engine::ParticleSystem* m_abnoramlEffect = nullptr;
    engine::MeshRenderer* m_switchRdr = nullptr;
    std::vector<engine::MeshRenderer*> m_doorGemRdr;
    std::vector<engine::Material*> m_doorGemMtrl;
    engine::Transform* m_tfPrision = nullptr;
    float m_moveY = 17.f;
    engine::Transform* m_portalTf = nullptr;
    bool m_prisonRoofAcitve = true;

    // ---- run time ----
    engine::BoxCollider* m_boxCollider = nullptr;
    CameraManager* theCamera = nullptr;
    engine::Coroutine m_ObsCoroutine;
    engine::Coroutine m_ObsCoroutine2;
    engine::Sequence seq;

    void Start() override;
    // Keeps the pieces this switch or lever raises from carrying the character (PieceClearance).
    void LateUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;

    // Stops every routine of this obstacle and the prison's tweens (stage reset and retry).
    void StopCoroute();

private:
    void SwitchOpenPress();
    void SwitchClosePress();
    void LeverPull();
    void GoalReached();
    // Down by 0.5 and back up; the collider is off while it runs.
    void PressTween();
    void HapticTick();

    // The driven pieces that can rise into the character, and their heights as last seen.
    void NotePieceHeights();
    void ClearCharacterOfRisingPieces();

    engine::Routine SetAppearObstacle();
    engine::Routine SetDisappearObstacle();

    const engine::WaitForSeconds m_delayTime0;
    const engine::WaitForSeconds m_delayTime1;
    const engine::WaitForSeconds m_delayTimeStand;

    struct PieceHeight {
        engine::Transform* piece;
        bool ring;  // the prison: its bars push toward its inside
        float y;
        bool heldInRing;  // the character was inside the prison's ring when it began to rise
    };
    std::vector<PieceHeight> m_pieceHeights;
};
