#pragma once
#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    static constexpr const char* kTypeName = "BoxCollider";
    static void Reflect(TypeBuilder<BoxCollider>& t);

    Vec3 size{1.f};  // full size in the object's local space

    WorldShape worldShape() const override;
};

}  // namespace engine
