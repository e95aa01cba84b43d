#pragma once
#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
public:
    static constexpr const char* kTypeName = "SphereCollider";
    static void Reflect(TypeBuilder<SphereCollider>& t);

    float radius = 0.5f;  // scaled by the largest axis of the object's lossyScale

    WorldShape worldShape() const override;
};

}  // namespace engine
