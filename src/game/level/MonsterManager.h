#pragma once
// A general stage enemy with three modes: walks a waypoint loop (Patrol), hunts the player over
// the navigation mesh (Follow) or shoots off in a straight line like a mine (Mine). Follow and
// Mine start by themselves two seconds after the monster's first frame when authored to
// (m_canMove). Touching it kills the player (its body is on layer "Monster").
//
// Two things differ from a bare first-frame start so that a stage plays the same every try:
// a hunt that meets a state other than Start waits for Start to come back instead of ending for
// good (its first check may fall into the camera intro), and the level reset (ResetMonster,
// called by the monster's ResetPos) stops the monster and starts its authored behaviour again; a
// patrol starts its loop over from the first waypoint.
#include <vector>

#include "common/eMineDir.h"
#include "common/eMonsterType.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
class GameObject;
class NavMeshAgent;
class ParticleSystem;
class Rigidbody;
class Transform;
}  // namespace engine
class PlayerManager;

class MonsterManager : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<MonsterManager>& t);

    MonsterManager();

    // ---- stage data, in declaration order ----
    eMonsterType m_monsterType = eMonsterType::None;
    eMineDir m_mineDirType = eMineDir::None;
    float m_moveSpeed = 2.f;
    bool m_canMove = false;
    std::vector<engine::GameObject*> m_minePathObj;
    std::vector<engine::Transform*> m_patrolPathTf;
    engine::ParticleSystem* m_mineAppearEffect = nullptr;

    // ---- run time ----
    int m_pos = 0;
    PlayerManager* thePlayer = nullptr;
    engine::Coroutine m_followCoroutine;
    engine::Coroutine m_mineCoroutine;
    engine::NavMeshAgent* m_agent = nullptr;
    engine::Rigidbody* m_rigid = nullptr;
    engine::WaitForSeconds m_delayTime2;
    engine::WaitForSeconds m_delayTime;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;

    // Starts the mode's behaviour (called 2 s after the start).
    void FollowPlayer();
    // Stops the hunt and the push; the mine routine is left alone.
    void ResetFollow();
    // The level reset: everything stopped and as authored, then the authored start again.
    void ResetMonster();

private:
    engine::Routine StartFollowPlayer();
    engine::Routine CorFollow();
    engine::Routine CorMineMove();
    void StartMineMoving();
    void BeginStart();

    engine::Coroutine m_startCoroutine;
    bool m_originCanMove = false;
    bool m_originKinematic = false;
};
