#pragma once
// A golem's noticing range: a trigger sphere that wakes its golem when the player walks in,
// then switches itself off until the golem is reset.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
class Collider;
class SphereCollider;
}  // namespace engine
class GolemManager;

class GolemFindArea : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<GolemFindArea>& t);

    GolemManager* theGolem = nullptr;
    engine::SphereCollider* m_colliderFindPlayer = nullptr;

    void Start() override;
    void OnTriggerEnter(engine::Collider& a_other) override;
};
