#pragma once
// A fail zone: the player entering it dies through the game flow.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
class Collider;
}

class Fog : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<Fog>& t);

    void OnTriggerEnter(engine::Collider& other) override;
};
