/*
 * Stages the run in two halves: this class handles the trigger, the marks and the timing, while
 * each golem's own Update does the pushing once its m_canMove is set. Awake records where the
 * marks rest and Start collects the golems from the children, so both must have run before the
 * player enters. ResetRun undoes everything CorGolemMove did, using the lists filled in by those
 * two.
 */
#include "level/GolemCPIManager.h"

#include "common/RunTimeField.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "level/GolemCPI.h"

namespace {
constexpr float kMarkUpY = 8.f;
constexpr float kMarkRestY = 5.5f;
}  // namespace

void GolemCPIManager::Reflect(engine::TypeBuilder<GolemCPIManager>& t) {
    t.Field("m_golemCPI", &GolemCPIManager::m_golemCPI)
        .Field("m_tfExclamationMark", &GolemCPIManager::m_tfExclamationMark)
        .Field("m_boxCollider", &GolemCPIManager::m_boxCollider);
    runtime_field::Tweening(t, "m_seq", &GolemCPIManager::m_seq);
    runtime_field::Wait(t, "m_delayTime0", &GolemCPIManager::m_delayTime0);
    t.Method("ResetRun", &GolemCPIManager::ResetRun).RoutineMethod("CorGolemMove", &GolemCPIManager::CorGolemMove);
}

GolemCPIManager::GolemCPIManager() : m_delayTime0(0.5f) {}

void GolemCPIManager::Awake() {
    m_boxCollider = GetComponent<engine::BoxCollider>();
    m_originMarkPos.clear();
    m_markSeq.assign(m_tfExclamationMark.size(), engine::Sequence());
    // A null mark still gets an entry, so index i means the same mark in all three lists.
    for (engine::Transform* mark : m_tfExclamationMark)
        m_originMarkPos.push_back(mark ? mark->localPosition() : engine::Vec3(0.f));
}

void GolemCPIManager::Start() {
    engine::Transform& tf = transform();
    // A child without a GolemCPI leaves a null slot, which CorGolemMove skips but still spends a
    // wait on.
    m_golemCPI.assign(std::size_t(tf.childCount()), nullptr);
    for (int i = 0; i < tf.childCount(); ++i)
        if (engine::Transform* child = tf.GetChild(i)) m_golemCPI[std::size_t(i)] = child->gameObject().GetComponent<GolemCPI>();
}

void GolemCPIManager::OnTriggerEnter(engine::Collider& a_other) {
    static const int playerLayer = engine::LayerFromName("Player");
    if (a_other.gameObject().layer() != playerLayer) return;
    // With the box off, walking in again cannot start a second routine over the first.
    if (m_boxCollider) m_boxCollider->SetEnabled(false);
    m_corGolemMove = StartCoroutine(CorGolemMove());
}

engine::Routine GolemCPIManager::CorGolemMove() {
    for (std::size_t i = 0; i < m_tfExclamationMark.size(); ++i) {
        engine::Transform* mark = m_tfExclamationMark[i];
        if (!mark) continue;
        m_seq = engine::DOSequence();
        m_seq.Append(engine::DOLocalMoveY(*mark, kMarkUpY, 0.25f)).Append(engine::DOLocalMoveY(*mark, kMarkRestY, 0.15f));
        if (i < m_markSeq.size()) m_markSeq[i] = m_seq;
    }
    // With three slots, the golems start 0.5, 1.0 and 1.5 s after the trigger.
    co_await m_delayTime0;
    for (GolemCPI* golem : m_golemCPI) {
        if (golem) golem->m_canMove = true;
        co_await m_delayTime0;
    }
}

void GolemCPIManager::ResetRun() {
    // A run still under way would go on releasing the remaining golems after the reset.
    if (m_corGolemMove) StopCoroutine(m_corGolemMove);
    for (std::size_t i = 0; i < m_tfExclamationMark.size(); ++i) {
        engine::Transform* mark = m_tfExclamationMark[i];
        if (!mark) continue;
        // Killed before the position is restored, or a pop still playing would move the mark away
        // again.
        if (i < m_markSeq.size()) m_markSeq[i].Kill(false);
        if (i < m_originMarkPos.size()) mark->SetLocalPosition(m_originMarkPos[i]);
    }
    m_seq.Kill(false);
    if (m_boxCollider) m_boxCollider->SetEnabled(true);
    for (GolemCPI* golem : m_golemCPI) {
        if (!golem) continue;
        golem->Reset();
        // GolemCPI::Reset only clears the flag, so the speed gathered so far has to be removed
        // here.
        if (golem->m_rigid) {
            golem->m_rigid->SetVelocity(engine::Vec3(0.f));
            golem->m_rigid->SetAngularVelocity(engine::Vec3(0.f));
        }
    }
}
