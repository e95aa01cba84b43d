/*
 * Start lowers the stand from its placed position, and SetStand later moves it up at constant
 * speed to the world height m_originY.
 */
#include "flow/StandProduction.h"

#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"

void StandProduction::Reflect(engine::TypeBuilder<StandProduction>& t) {
    t.Field("m_originY", &StandProduction::m_originY)
        .Field("m_appearTime", &StandProduction::m_appearTime)
        .Method("SetStand", &StandProduction::SetStand);
}

void StandProduction::Start() {
    engine::Vec3 p = transform().localPosition();
    // A stand placed at local height 3 waits at -17.
    p.y -= 20.f;
    transform().SetLocalPosition(p);
}

void StandProduction::SetStand() {
    engine::DOMoveY(transform(), m_originY, m_appearTime).SetEase(engine::Ease::Linear);
}
