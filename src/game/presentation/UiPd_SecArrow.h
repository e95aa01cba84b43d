#pragma once
// Spins its object about its own z axis at m_arrowSpeed degrees per second of game time.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class UiPd_SecArrow : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<UiPd_SecArrow>& t);

    float m_arrowSpeed = 0.f;

    void Update() override;
};
