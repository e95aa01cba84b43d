#pragma once
// A stand (platform) that hides below the floor when its stage is first shown and rises on demand.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class StandProduction : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<StandProduction>& t);

    // World height of the raised stand, and how long the rise takes (seconds).
    float m_originY = 0.f;
    float m_appearTime = 0.f;

    void Start() override;
    void SetStand();
};
