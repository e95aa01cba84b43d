/*
 * Releases a mine and pushes it in one fixed direction. Active shows the effect and path marker
 * and starts CorMineMove, which frees the body, waits, then adds speed once per frame by starting
 * a new link of itself each time. m_mineCoroutine holds the current link and m_timeCheck adds up
 * the pushing time. Reset stops the chain, freezes the body and hides the mine until it is
 * released again.
 */
#include "level/MineManager.h"

#include "common/RunTimeField.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "level/MineDirection.h"

namespace {
constexpr float kPushSeconds = 5.f;
// Speed added per push, not a final speed: ten pushes to the Right add 20 along +X.
constexpr float kPush = 2.f;
}  // namespace

void MineManager::Reflect(engine::TypeBuilder<MineManager>& t) {
    t.Field("m_mineType", &MineManager::m_mineType)
        .Field("m_mineDirType", &MineManager::m_mineDirType)
        .Field("m_canMove", &MineManager::m_canMove)
        .Field("m_minePathObj", &MineManager::m_minePathObj)
        .Field("m_mineAppearEffect", &MineManager::m_mineAppearEffect);
    runtime_field::Handle(t, "m_mineCoroutine", &MineManager::m_mineCoroutine);
    t.Field("m_rigid", &MineManager::m_rigid);
    runtime_field::Wait(t, "m_delayTime0", &MineManager::m_delayTime0);
    t.Field("m_timeCheck", &MineManager::m_timeCheck)
        .Method("Reset", &MineManager::Reset)
        .Method("Active", &MineManager::Active)
        .RoutineMethod("CorMineMove", &MineManager::CorMineMove);
}

MineManager::MineManager() : m_delayTime0(2.f) {}

void MineManager::Awake() { m_rigid = GetComponent<engine::Rigidbody>(); }

void MineManager::Active() {
    if (m_mineAppearEffect) {
        m_mineAppearEffect->transform().SetPosition(transform().position());
        m_mineAppearEffect->Play();
    }
    // Only the Mine type shows a path marker. Marker gives null for no direction or a short list,
    // and then nothing is shown.
    if (m_mineType == eMonsterType::Mine)
        if (engine::GameObject* marker = mine_direction::Marker(m_minePathObj, m_mineDirType)) marker->SetActive(true);
    m_mineCoroutine = StartCoroutine(CorMineMove());
}

engine::Routine MineManager::CorMineMove() {
    // Each link adds one frame's time, so the two-second wait, which falls inside a single link,
    // hardly counts towards the five seconds of pushing.
    m_timeCheck += engine::time().deltaTime;
    if (m_timeCheck >= kPushSeconds) {
        // The push is over; from here the mine coasts under physics.
        m_timeCheck = 0.f;
        StopCoroutine(m_mineCoroutine);
        co_return;
    }
    // First link after a reset only: the body is released to physics at once, but the pushing
    // starts after the wait.
    if (!m_canMove) {
        m_canMove = true;
        if (m_rigid) m_rigid->isKinematic = false;
        co_await m_delayTime0;
    }
    // Once per rendered frame and not scaled by the frame time.
    if (m_rigid && m_mineDirType != eMineDir::None)
        m_rigid->SetVelocity(m_rigid->velocity() + mine_direction::Push(m_mineDirType) * kPush);
    co_await engine::NextFrame{};
    m_mineCoroutine = StartCoroutine(CorMineMove());
}

void MineManager::Reset() {
    // Makes the next release go through the freeing and the wait again.
    m_canMove = false;
    // The next try's release pushes for the full time again, as on the first try.
    m_timeCheck = 0.f;
    if (m_rigid) {
        m_rigid->isKinematic = true;
        m_rigid->SetVelocity(engine::Vec3(0.f));
    }
    if (m_mineCoroutine) StopCoroutine(m_mineCoroutine);
    gameObject().SetActive(false);
}
