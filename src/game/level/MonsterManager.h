#pragma once
// A general stage enemy with three modes: walks a waypoint loop (Patrol), hunts the player over
// the navigation mesh (Follow) or shoots off in a straight line like a mine (Mine). Follow and
// Mine start by themselves when authored to (m_canMove): two seconds after the player's first
// press of the try (the first frame in play with a finger on the stick), so that a player who
// reads the stage before moving is not punished for it. Touching it kills the player (its body
// is on layer "Monster").
//
// So that a stage plays the same every try: a hunt that meets a state other than Start waits
// for Start to come back instead of ending for good, and the level reset (ResetMonster, called
// by the monster's ResetPos) stops the monster and arms its authored start again, to wait for
// the next first press; a patrol starts its loop over from the first waypoint.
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

    // Starts the mode's behaviour (called 2 s after the try's first press).
    void FollowPlayer();
    // Stops the hunt and the push; the mine routine is left alone.
    void ResetFollow();
    // The level reset: everything stopped and as authored; the authored start waits for the
    // next first press.
    void ResetMonster();

private:
    engine::Routine StartFollowPlayer();
    engine::Routine CorFollow();
    engine::Routine CorMineMove();
    void StartMineMoving();
    void BeginStart();

    engine::Coroutine m_startCoroutine;
    bool m_waitsForFirstPress = false;
    bool m_originCanMove = false;
    bool m_originKinematic = false;
};
