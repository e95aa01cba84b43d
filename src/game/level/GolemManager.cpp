/*
 * Runs a golem through patrolling, noticing the player, chasing and being reset. Update moves a
 * patrolling golem along its path; FindPlayer(true) switches the body and navigation agent on and
 * starts FollowPlayer, a chain of coroutines in which each link runs for about a frame and starts
 * the next. m_corFollowing holds the current link, which is what lets Reset or a second wake end
 * the chase, and m_isFollowing marks that the opening mark and pause have already begun. Reset
 * undoes what a try has changed, so the golem can notice the player again.
 */
#include "level/GolemManager.h"

#include "common/RunTimeField.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/platform/Log.h"
#include "flow/InGameManager.h"
#include "level/PatrolStep.h"
#include "player/PlayerManager.h"

namespace {
// The mark shoots up to local height 8 in 0.25 s and settles at 5.5 in another 0.15 s. The pop
// takes 0.4 s, so it ends within the one-second pause before the chase.
constexpr float kMarkUpY = 8.f;
constexpr float kMarkRestY = 5.5f;
constexpr float kMarkUpTime = 0.25f;
constexpr float kMarkRestTime = 0.15f;
}  // namespace

void GolemManager::Reflect(engine::TypeBuilder<GolemManager>& t) {
    t.Field("m_monsterType", &GolemManager::m_monsterType)
        .Field("m_tfPatrolPath", &GolemManager::m_tfPatrolPath)
        .Field("m_moveSpeed", &GolemManager::m_moveSpeed)
        .Field("m_colliderFindPlayer", &GolemManager::m_colliderFindPlayer)
        .Field("m_tfExclamationMark", &GolemManager::m_tfExclamationMark)
        .Field("m_tfOriginMark", &GolemManager::m_tfOriginMark)
        .Field("m_originMoveSpeed", &GolemManager::m_originMoveSpeed)
        .Field("m_pos", &GolemManager::m_pos)
        .Field("thePlayer", &GolemManager::thePlayer)
        .Field("m_navMeshAgent", &GolemManager::m_navMeshAgent)
        .Field("m_rigid", &GolemManager::m_rigid)
        .Field("m_collider", &GolemManager::m_collider);
    runtime_field::Handle(t, "m_corFollowing", &GolemManager::m_corFollowing);
    t.Field("m_isFollowing", &GolemManager::m_isFollowing);
    runtime_field::Wait(t, "m_delayTime0", &GolemManager::m_delayTime0);
    runtime_field::Tweening(t, "m_seq", &GolemManager::m_seq);
    t.Method("Reset", &GolemManager::Reset).RoutineMethod("FollowPlayer", &GolemManager::FollowPlayer);
}

// The pause, in seconds, between noticing the player and the first chase step.
GolemManager::GolemManager() : m_delayTime0(1.f) {}

void GolemManager::Awake() {
    m_rigid = GetComponent<engine::Rigidbody>();
    m_collider = GetComponent<engine::BoxCollider>();
    // Keeps the authored speed, because touching a prison sets m_moveSpeed to zero and Reset needs
    // the original value back.
    m_originMoveSpeed = m_moveSpeed;
}

void GolemManager::Update() {
    // Only Patrol golems walk here, and only while the game state is Start.
    if (InGameManager::CurState() != eGameState::Start || m_monsterType != eMonsterType::Patrol) return;
    patrol::Step(transform(), m_tfPatrolPath, m_pos, m_moveSpeed, engine::time().deltaTime);
}

void GolemManager::OnTriggerEnter(engine::Collider& a_other) {
    // The layer is looked up once and shared by all golems.
    static const int prisonLayer = engine::LayerFromName("PrisonForGolem");
    if (a_other.gameObject().layer() == prisonLayer) m_moveSpeed = 0.f;
}

void GolemManager::FindPlayer(bool a_isFind) {
    m_navMeshAgent = GetComponent<engine::NavMeshAgent>();
    thePlayer = gameObject().scene().FindObjectOfType<PlayerManager>();
    // Parking: with the agent off and the body kinematic, neither navigation nor physics forces
    // move the golem.
    if (!a_isFind) {
        if (m_navMeshAgent) m_navMeshAgent->SetEnabled(false);
        if (m_rigid) m_rigid->isKinematic = true;
        return;
    }
    // The agent and body are readied before the chase starts, since FollowPlayer gives the agent a
    // destination.
    if (m_navMeshAgent) m_navMeshAgent->SetEnabled(true);
    if (m_rigid) m_rigid->isKinematic = false;
    // Woken twice (a lever, then its own sight): one chase only. A second chain would outlive
    // Reset, which stops the held link, and chase on through every later try.
    if (m_corFollowing) StopCoroutine(m_corFollowing);
    m_corFollowing = StartCoroutine(FollowPlayer());
}

engine::Routine GolemManager::FollowPlayer() {
    // True only for the first link after a reset. Later links, and a second wake during the same
    // chase, skip the mark and the pause.
    if (!m_isFollowing) {
        m_isFollowing = true;
        if (m_tfExclamationMark) {
            m_seq = engine::DOSequence();
            m_seq.Append(engine::DOLocalMoveY(*m_tfExclamationMark, kMarkUpY, kMarkUpTime))
                .Append(engine::DOLocalMoveY(*m_tfExclamationMark, kMarkRestY, kMarkRestTime));
        }
        co_await m_delayTime0;
    }
    // The target is set again by every link, so the golem heads for where the player is now and
    // not where they were first seen.
    if (m_navMeshAgent && thePlayer) m_navMeshAgent->SetDestination(thePlayer->transform().position());
    co_await engine::NextFrame{};
    // The next link of the chase; Reset stops whichever link is live.
    m_corFollowing = StartCoroutine(FollowPlayer());
}

void GolemManager::Reset() {
    m_moveSpeed = m_originMoveSpeed;
    // Cleared so that the next wake shows the mark and pauses again.
    m_isFollowing = false;
    // The mark's tween is killed before the mark is put back; a running one would move it away
    // again.
    m_seq.Kill(false);
    if (m_tfExclamationMark) m_tfExclamationMark->SetLocalPosition(m_tfOriginMark);
    // The noticing sphere switches itself off when it wakes the golem, so it has to be turned on
    // here for the next try.
    if (m_colliderFindPlayer) m_colliderFindPlayer->SetEnabled(true);
    else engine::log::Info("Golem:) 플레이어를 찾는 콜라이더가 없음");
    if (m_rigid) {
        m_rigid->isKinematic = true;
        // Drops any speed left from the chase, so the golem does not start the next try already
        // drifting.
        m_rigid->SetVelocity(engine::Vec3(0.f));
    } else {
        engine::log::Info("Golem:) Rigidbody가 없음");
    }
    if (m_collider) m_collider->SetEnabled(true);
    if (m_navMeshAgent) m_navMeshAgent->SetEnabled(false);
    if (m_corFollowing) StopCoroutine(m_corFollowing);
}
