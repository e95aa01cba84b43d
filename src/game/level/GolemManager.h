#pragma once
// A golem: walks a loop of waypoints (Patrol) or stands still until it notices the player;
// then its exclamation mark pops up and, a second later, it chases the player over the stage's
// navigation mesh until it is reset. Its body is a solid box on layer "Monster".
#include <vector>

#include "common/eMonsterType.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/tween/Tween.h"

namespace engine {
class BoxCollider;
class Collider;
class NavMeshAgent;
class Rigidbody;
class SphereCollider;
class Transform;
}  // namespace engine
class PlayerManager;

class GolemManager : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<GolemManager>& t);

    GolemManager();

    // ---- stage data, in declaration order ----
    eMonsterType m_monsterType = eMonsterType::None;
    std::vector<engine::Transform*> m_tfPatrolPath;
    float m_moveSpeed = 0.f;
    engine::SphereCollider* m_colliderFindPlayer = nullptr;
    engine::Transform* m_tfExclamationMark = nullptr;
    engine::Vec3 m_tfOriginMark{0.f, 2.f, 0.f};

    // ---- run time ----
    float m_originMoveSpeed = 0.f;
    int m_pos = 0;
    PlayerManager* thePlayer = nullptr;
    engine::NavMeshAgent* m_navMeshAgent = nullptr;
    engine::Rigidbody* m_rigid = nullptr;
    engine::BoxCollider* m_collider = nullptr;
    engine::Coroutine m_corFollowing;
    bool m_isFollowing = false;
    engine::WaitForSeconds m_delayTime0;
    engine::Sequence m_seq;

    void Awake() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& a_other) override;

    // Woken (true: the chase starts) or parked (false: agent off, body kinematic).
    void FindPlayer(bool a_isFind);
    // Back to waiting: speed, mark, noticing sphere, body and agent; the chase ends.
    void Reset();

private:
    engine::Routine FollowPlayer();
};
