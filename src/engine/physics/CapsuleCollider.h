#pragma once
#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider : public Collider {
public:
    static constexpr const char* kTypeName = "CapsuleCollider";
    static void Reflect(TypeBuilder<CapsuleCollider>& t);

    float radius = 0.5f;
    float height = 2.f;  // end to end, caps included
    int direction = 1;   // local axis of the length: 0 X, 1 Y, 2 Z

    WorldShape worldShape() const override;
};

}  // namespace engine
