/*
 * Each update turns the object by speed times frame time: 90 over 0.02 s adds 1.8 degrees.
 */
#include "presentation/UiPd_SecArrow.h"

#include "engine/core/World.h"
#include "engine/core/Transform.h"

void UiPd_SecArrow::Reflect(engine::TypeBuilder<UiPd_SecArrow>& t) {
    t.Field("m_arrowSpeed", &UiPd_SecArrow::m_arrowSpeed);
}

void UiPd_SecArrow::Update() {
    transform().Rotate(engine::Vec3(0.f, 0.f, m_arrowSpeed * engine::time().deltaTime), engine::Space::Self);
}
