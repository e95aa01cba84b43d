#include "level/MonsterManager.h"

#include "common/RunTimeField.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/EventSystem.h"
#include "flow/InGameManager.h"
#include "level/MineDirection.h"
#include "level/PatrolStep.h"
#include "player/Joystick.h"
#include "player/PlayerManager.h"

namespace {
constexpr float kHuntAimDistanceSq = 25.f;  // within 5 units the last destination stands
constexpr float kMinePush = 2.f;
bool InStart() { return InGameManager::CurState() == eGameState::Start; }

// The player has a finger on the stick in play: the try is on, the character takes input, and
// the press is the stick's (not a button's or a card's).
bool StickHeldInPlay() {
    const PlayerManager* player = PlayerManager::uniqueInstance;
    if (!InStart() || !player || !player->m_canTouch || !engine::input().GetMouseButton(0)) return false;
    const engine::EventSystem* events = engine::EventSystem::current();
    if (!events || !events->pointerTaken()) return true;
    const engine::GameObject* target = events->pointer().pointerPressRaycast;
    return target && player->theJoyStick && target->transform().IsChildOf(player->theJoyStick->transform());
}
}  // namespace

void MonsterManager::Reflect(engine::TypeBuilder<MonsterManager>& t) {
    t.Field("m_monsterType", &MonsterManager::m_monsterType)
        .Field("m_mineDirType", &MonsterManager::m_mineDirType)
        .Field("m_moveSpeed", &MonsterManager::m_moveSpeed)
        .Field("m_canMove", &MonsterManager::m_canMove)
        .Field("m_minePathObj", &MonsterManager::m_minePathObj)
        .Field("m_patrolPathTf", &MonsterManager::m_patrolPathTf)
        .Field("m_mineAppearEffect", &MonsterManager::m_mineAppearEffect)
        .Field("m_pos", &MonsterManager::m_pos)
        .Field("thePlayer", &MonsterManager::thePlayer);
    runtime_field::Handle(t, "m_followCoroutine", &MonsterManager::m_followCoroutine);
    runtime_field::Handle(t, "m_mineCoroutine", &MonsterManager::m_mineCoroutine);
    t.Field("m_agent", &MonsterManager::m_agent).Field("m_rigid", &MonsterManager::m_rigid);
    runtime_field::Wait(t, "m_delayTime2", &MonsterManager::m_delayTime2);
    runtime_field::Wait(t, "m_delayTime", &MonsterManager::m_delayTime);
    t.Method("FollowPlayer", &MonsterManager::FollowPlayer)
        .Method("ResetFollow", &MonsterManager::ResetFollow)
        .Method("ResetMonster", &MonsterManager::ResetMonster)
        .RoutineMethod("StartFollowPlayer", &MonsterManager::StartFollowPlayer)
        .RoutineMethod("CorFollow", &MonsterManager::CorFollow)
        .RoutineMethod("CorMineMove", &MonsterManager::CorMineMove);
}

MonsterManager::MonsterManager() : m_delayTime2(2.f), m_delayTime(1.5f) {}

void MonsterManager::Awake() {
    m_rigid = GetComponent<engine::Rigidbody>();
    // Recorded here because CorMineMove and ResetFollow change m_canMove at run time.
    m_originCanMove = m_canMove;
    m_originKinematic = m_rigid && m_rigid->isKinematic;
}

void MonsterManager::OnEnable() {
    // Other types may carry an effect too, but only a mine plays it, at the place where it is
    // enabled.
    if (m_monsterType != eMonsterType::Mine || !m_mineAppearEffect) return;
    m_mineAppearEffect->transform().SetPosition(transform().position());
    m_mineAppearEffect->Play();
}

void MonsterManager::Start() { m_waitsForFirstPress = m_canMove; }

void MonsterManager::BeginStart() {
    // A wait still pending would call FollowPlayer a second time and leave two routines running.
    if (m_startCoroutine) StopCoroutine(m_startCoroutine);
    m_startCoroutine = StartCoroutine(StartFollowPlayer());
}

void MonsterManager::Update() {
    if (!InStart()) return;
    // The start clock runs from the player's first press of the try, so a player who looks the
    // stage over before moving loses nothing by it.
    if (m_waitsForFirstPress && StickHeldInPlay()) {
        m_waitsForFirstPress = false;
        BeginStart();
    }
    switch (m_monsterType) {
    case eMonsterType::Patrol:
        patrol::Step(transform(), m_patrolPathTf, m_pos, m_moveSpeed, engine::time().deltaTime);
        break;
    case eMonsterType::Mine:
        if (m_canMove) StartMineMoving();
        break;
    default: break;
    }
}

engine::Routine MonsterManager::StartFollowPlayer() {
    co_await m_delayTime2;
    FollowPlayer();
}

void MonsterManager::FollowPlayer() {
    switch (m_monsterType) {
    case eMonsterType::Mine:
        if (m_rigid) m_rigid->isKinematic = false;
        if (engine::GameObject* marker = mine_direction::Marker(m_minePathObj, m_mineDirType)) marker->SetActive(true);
        // CorMineMove only waits and sets the flag; the velocity is changed from Update.
        m_mineCoroutine = StartCoroutine(CorMineMove());
        break;
    case eMonsterType::Follow:
        thePlayer = gameObject().scene().FindObjectOfType<PlayerManager>();
        m_agent = GetComponent<engine::NavMeshAgent>();
        if (m_agent) m_agent->SetEnabled(true);
        if (m_rigid) m_rigid->isKinematic = false;
        m_followCoroutine = StartCoroutine(CorFollow());
        break;
    // Patrol needs no start-up here, since Update walks it.
    default: break;
    }
}

engine::Routine MonsterManager::CorFollow() {
    // The state is checked anew by every link, so a parked hunt picks up on the first frame back
    // in Start without being started again.
    if (!InStart()) {
        // Parked until the try is on again (the intro, a death, the clear).
        if (m_agent) m_agent->SetEnabled(false);
        co_await engine::NextFrame{};
        m_followCoroutine = StartCoroutine(CorFollow());
        co_return;
    }
    if (thePlayer) {
        const engine::Vec3 target = thePlayer->transform().position();
        const engine::Vec3 d = target - transform().position();
        // Squared lengths are compared to avoid a root. A player 3 units off in x and 4 in z gives
        // 9 + 16 = 25, which is not greater than the limit, so the old destination stays.
        if (m_agent && glm::dot(d, d) > kHuntAimDistanceSq) {
            m_agent->SetEnabled(true);
            m_agent->SetDestination(target);
        }
    }
    // Outside the distance check, so an agent switched off while parked comes back on even when
    // the player is near and no new destination is set.
    if (m_agent) m_agent->SetEnabled(true);
    co_await engine::NextFrame{};
    m_followCoroutine = StartCoroutine(CorFollow());
}

engine::Routine MonsterManager::CorMineMove() {
    co_await m_delayTime;
    m_canMove = true;
}

// Once per rendered frame, not scaled by the frame time: the speed grows by 2 every frame.
void MonsterManager::StartMineMoving() {
    if (!m_rigid || m_mineDirType == eMineDir::None) return;
    m_rigid->SetVelocity(m_rigid->velocity() + mine_direction::Push(m_mineDirType) * kMinePush);
}

// Leaves the monster parked whatever was authored: m_canMove is false and the body kinematic, and
// nothing starts it again. ResetMonster puts the recorded values back instead.
void MonsterManager::ResetFollow() {
    m_canMove = false;
    if (m_rigid) {
        m_rigid->SetVelocity(engine::Vec3(0.f));
        m_rigid->isKinematic = true;
    }
    if (m_agent) m_agent->SetEnabled(false);
    if (m_followCoroutine) StopCoroutine(m_followCoroutine);
}

void MonsterManager::ResetMonster() {
    if (m_startCoroutine) StopCoroutine(m_startCoroutine);
    if (m_followCoroutine) StopCoroutine(m_followCoroutine);
    if (m_mineCoroutine) StopCoroutine(m_mineCoroutine);
    if (m_agent) m_agent->SetEnabled(false);
    if (m_rigid) {
        m_rigid->SetVelocity(engine::Vec3(0.f));
        m_rigid->SetAngularVelocity(engine::Vec3(0.f));
        m_rigid->isKinematic = m_originKinematic;
    }
    for (engine::GameObject* marker : m_minePathObj)
        if (marker) marker->SetActive(false);
    m_canMove = m_originCanMove;
    // The patrol walks its loop from the first waypoint again, as on the first try: left on a later
    // waypoint, a loop of three or more would cut across from the authored start and change the beat.
    m_pos = 0;
    m_waitsForFirstPress = m_canMove;
}
