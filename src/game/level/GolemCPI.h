#pragma once
// One golem of a golem run: once told to move it is pushed along world -X every frame, faster
// and faster; it does not aim at the player.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
class Rigidbody;
}

class GolemCPI : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<GolemCPI>& t);

    float m_moveSpeed = 5.f;
    bool m_canMove = false;
    engine::Rigidbody* m_rigid = nullptr;

    void Awake() override;
    void Update() override;

    void GolemMove();
    void Reset();
};
