/*
 * Steers an object with a stick that jumps to each new press. Update recentres the stick, Drag
 * turns the target and raises MoveFlag, and Update walks the target forward until DragEnd lowers
 * the flag. Drags are measured from StickFirstPos, so it has to move together with the stick.
 */
#include "player/JoyStickManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"

using engine::Vec3;

void JoyStickManager::Reflect(engine::TypeBuilder<JoyStickManager>& t) {
    t.Field("Player", &JoyStickManager::Player)
        .Field("Stick", &JoyStickManager::Stick)
        .Field("StickFirstPos", &JoyStickManager::StickFirstPos)
        .Field("JoyVec", &JoyStickManager::JoyVec)
        .Field("Radius", &JoyStickManager::Radius)
        .Field("MoveFlag", &JoyStickManager::MoveFlag)
        .Method("DragEnd", &JoyStickManager::DragEnd);
}

void JoyStickManager::Start() {
    auto* rt = GetComponent<engine::RectTransform>();
    engine::RectTransform* parent = rt ? rt->parentRect() : nullptr;
    const float parentScaleX = parent ? parent->transform().localScale().x : 1.f;
    // Half the rect's height times the parent's scale: a height of 200 under a scale of 0.5 gives
    // 50.
    Radius = rt ? rt->rect().height() * 0.5f * parentScaleX : 0.f;
    if (Stick) StickFirstPos = Stick->position();
    MoveFlag = false;
}

void JoyStickManager::Update() {
    const engine::Input& in = engine::input();
    if (in.GetMouseButtonDown(0)) {
        engine::Vec2 p = in.mousePosition();
        transform().SetPosition(Vec3(p.x, p.y, transform().position().z));
        if (Stick) Stick->SetPosition(transform().position());
        StickFirstPos = transform().position();
    }
    if (MoveFlag && Player) Player->Translate(engine::kVecForward * (10.f * engine::time().deltaTime), engine::Space::Self);
}

void JoyStickManager::PointerDown(const engine::PointerEventData& _Data) { Drag(_Data); }

void JoyStickManager::Drag(const engine::PointerEventData& _Data) {
    MoveFlag = true;
    // On the stick's own plane, so a stick not at depth 0 still measures a flat drag.
    const Vec3 pointer(_Data.position.x, _Data.position.y, StickFirstPos.z);
    const Vec3 d = pointer - StickFirstPos;
    const float dist = glm::length(d);
    // A pointer exactly on the centre gives a zero vector instead of a division by zero.
    JoyVec = dist > 0.f ? d / dist : Vec3(0.f);
    if (Stick) Stick->SetPosition(StickFirstPos + JoyVec * std::min(dist, Radius));
    // With x as first argument, up means 0 degrees and a drag to the right gives atan2(1, 0), a
    // yaw of 90.
    if (Player) Player->SetEulerAngles(Vec3(0.f, std::atan2(JoyVec.x, JoyVec.y) * 57.29578f, 0.f));
}

void JoyStickManager::DragEnd() {
    if (Stick) Stick->SetPosition(StickFirstPos);
    JoyVec = Vec3(0.f);
    MoveFlag = false;
}
