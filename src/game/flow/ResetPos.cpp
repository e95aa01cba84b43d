/*
 * Records an object's local place and angles in Awake, then puts the object back by its m_type
 * whenever ResetPosition is called. The types draw on small helpers for place, angles and
 * activity, and where the object carries a component with state of its own, such as a monster,
 * golem or mine, that component is reset after them. A component that is not there is skipped, so
 * one type can serve objects of different make. The recorded values are only read by a reset, so
 * it can be repeated.
 */
#include "flow/ResetPos.h"

#include "common/eMonsterType.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tween.h"
#include "camera/CanonPlatform.h"
#include "engine/physics/Rigidbody.h"
#include "level/GolemCPI.h"
#include "level/GolemCPIManager.h"
#include "level/GolemManager.h"
#include "level/MonsterManager.h"
#include "level/MineManager.h"
#include "level/ObstacleManager.h"
#include "player/PlayerManager.h"

using engine::Color;
using engine::Vec3;

// The origin vectors, m_boxCollider, thePlayer and theGolem are registered as well, but Awake
// overwrites whatever the scene gave them.
void ResetPos::Reflect(engine::TypeBuilder<ResetPos>& t) {
    t.Field("m_type", &ResetPos::m_type)
        .Field("m_originVec", &ResetPos::m_originVec)
        .Field("m_originRotVec", &ResetPos::m_originRotVec)
        .Field("m_isActive", &ResetPos::m_isActive)
        .Field("m_isOpen", &ResetPos::m_isOpen)
        .Field("m_doorOpenMtrl", &ResetPos::m_doorOpenMtrl)
        .Field("m_isClose", &ResetPos::m_isClose)
        .Field("m_doorCloseMtrl", &ResetPos::m_doorCloseMtrl)
        .Field("m_switchColor", &ResetPos::m_switchColor)
        .Field("m_isRoofOn", &ResetPos::m_isRoofOn)
        .Field("m_colliderPrison", &ResetPos::m_colliderPrison)
        .Field("m_boxCollider", &ResetPos::m_boxCollider)
        .Field("thePlayer", &ResetPos::thePlayer)
        .Field("theGolem", &ResetPos::theGolem)
        .Method("ResetPosition", &ResetPos::ResetPosition);
}

void ResetPos::Awake() {
    m_boxCollider = GetComponent<engine::BoxCollider>();
    thePlayer = gameObject().scene().FindObjectOfType<PlayerManager>(true);
    theGolem = GetComponent<GolemManager>();
    m_originVec = transform().localPosition();
    m_originRotVec = transform().localEulerAngles();
}

// The place is relative to the parent, so an object whose parent has moved goes back to its spot
// on that parent.
void ResetPos::RestorePlace() { transform().SetLocalPosition(m_originVec); }
void ResetPos::RestoreWorldAngles() { transform().SetEulerAngles(m_originRotVec); }
// Awake does not record m_isActive, so it stays as set in the scene data: with false, a reset
// switches the object off even if it was on when the stage began.
void ResetPos::RestoreActivity() { gameObject().SetActive(m_isActive); }

// A true flag picks material 0, false picks 1. A list too short for the pick leaves the present
// material: with one entry and a false flag, index 1 is out of range and nothing changes.
void ResetPos::SetGemMaterial(const std::vector<engine::Material*>& a_mtrl, bool a_first) {
    auto* rdr = GetComponent<engine::MeshRenderer>();
    const std::size_t i = a_first ? 0 : 1;
    if (rdr && i < a_mtrl.size()) rdr->SetSharedMaterial(a_mtrl[i]);
}

// The mode is written before Reset runs, so the golem starts over already set to follow or patrol.
void ResetPos::ResetGolem(int a_mode) {
    if (theGolem) theGolem->m_monsterType = eMonsterType(a_mode);
    RestorePlace();
    RestoreWorldAngles();
    RestoreActivity();
    if (auto* golem = GetComponent<GolemManager>()) golem->Reset();
}

void ResetPos::ResetPrison() {
    RestorePlace();
    engine::Transform& tf = transform();
    // Gives null for a child that does not exist, so a prison with fewer parts resets the ones it
    // has.
    auto child = [&tf](int i) -> engine::GameObject* {
        engine::Transform* c = i < tf.childCount() ? tf.GetChild(i) : nullptr;
        return c ? &c->gameObject() : nullptr;
    };
    // With the roof on, child 0 waits at height 10 and children 0 and 1 show; child 2 is left as
    // it is. Otherwise child 0 goes up to 30 and the first three children are hidden.
    if (m_isRoofOn) {
        if (auto* roof = child(0)) {
            roof->transform().SetLocalPosition(Vec3(0.f, 10.f, 0.f));
            roof->SetActive(true);
        }
        if (auto* c1 = child(1)) c1->SetActive(true);
    } else {
        if (auto* roof = child(0)) roof->transform().SetLocalPosition(Vec3(0.f, 30.f, 0.f));
        for (int i = 0; i < 3; ++i)
            if (auto* c = child(i)) c->SetActive(false);
    }
    // The listed colliders go off in both cases, whether or not the roof is on.
    for (engine::BoxCollider* col : m_colliderPrison)
        if (col) col->SetEnabled(false);
}

void ResetPos::ResetPosition() {
    switch (m_type) {
        case eType::Obstacle:
            // An interrupted move or hide must not finish (nor run its completion) after the reset.
            engine::DOKill(transform(), false);
            RestorePlace();
            RestoreActivity();
            // Set pieces re-arm with their stage, so a retry plays them again.
            if (auto* run = GetComponent<GolemCPIManager>()) run->ResetRun();
            if (auto* cannon = GetComponent<CanonPlatform>()) cannon->Rearm();
            break;
        case eType::Monster:
            RestorePlace();
            RestoreWorldAngles();
            RestoreActivity();
            if (auto* monster = GetComponent<MonsterManager>()) monster->ResetMonster();
            // A golem of a run stands still again (its place is restored above).
            if (auto* runner = GetComponent<GolemCPI>()) {
                runner->Reset();
                // Putting the object back does not stop its body, so speed left from the run would
                // carry it off its place again.
                if (runner->m_rigid) runner->m_rigid->SetVelocity(Vec3(0.f));
            }
            break;
        case eType::Player:
            // Place and activity are not touched here; the whole respawn is left to PlayerReady.
            if (thePlayer) thePlayer->PlayerReady();
            break;
        case eType::GemOpen:
            SetGemMaterial(m_doorOpenMtrl, m_isOpen);
            break;
        case eType::GemClose:
            SetGemMaterial(m_doorCloseMtrl, m_isClose);
            break;
        case eType::Switch: {
            if (auto* rdr = GetComponent<engine::MeshRenderer>()) {
                if (engine::Material* m = rdr->material()) {
                    m->SetColor("_Color", Color(1.f, 1.f, 1.f, 1.f));
                    // Only the glow depends on the switch's colour: Red gives 0.75 in the red
                    // channel alone. None keeps the glow the material has now, though the base
                    // colour above still turns white.
                    switch (m_switchColor) {
                        case eSwitchColor::Blue: m->SetColor("_EmissionColor", Color(0.07f, 0.09f, 0.75f, 0.f)); break;
                        case eSwitchColor::Red: m->SetColor("_EmissionColor", Color(0.75f, 0.f, 0.f, 0.f)); break;
                        case eSwitchColor::Yellow: m->SetColor("_EmissionColor", Color(1.f, 0.621f, 0.f, 0.f)); break;
                        case eSwitchColor::None: break;
                    }
                }
            }
            // A press caught mid-way: the plate springs back now and takes presses again (the
            // press turned its trigger off until the plate was back up).
            engine::DOKill(transform(), false);
            RestorePlace();
            if (m_boxCollider) m_boxCollider->SetEnabled(true);
            // Cleared together with the collider, so that the switch counts as not pressed when
            // the next attempt begins.
            if (auto* obs = GetComponent<ObstacleManager>()) obs->m_isSwitchClick = false;
            break;
        }
        case eType::Lever:
            RestorePlace();
            transform().SetLocalEulerAngles(m_originRotVec);
            // The lever's red glow is on the renderer's material at index 1, and a lever without
            // one just skips the colour.
            if (auto* rdr = GetComponent<engine::MeshRenderer>())
                if (engine::Material* m = rdr->material(1)) m->SetColor("_EmissionColor", Color(1.f, 0.f, 0.f, 0.f));
            if (auto* obs = GetComponent<ObstacleManager>()) obs->m_isSwitchClick = false;
            break;
        case eType::GolemFollow:
            ResetGolem(int(eMonsterType::Follow));
            break;
        case eType::GolemPatrol:
            ResetGolem(int(eMonsterType::Patrol));
            break;
        case eType::Mine:
            RestorePlace();
            RestoreWorldAngles();
            RestoreActivity();
            // Runs last, when the mine is already back in its place and its activity is set.
            if (auto* mine = GetComponent<MineManager>()) mine->Reset();
            break;
        case eType::Prison:
            ResetPrison();
            break;
        case eType::None:
            break;
    }
}
