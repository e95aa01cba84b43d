#pragma once
// Pushes the Rigidbody of its object every physics step (before the step).
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class ConstantForce : public Component {
public:
    static constexpr const char* kTypeName = "ConstantForce";
    static void Reflect(TypeBuilder<ConstantForce>& t);

    Vec3 force{0.f};           // newtons, world axes
    Vec3 relativeForce{0.f};   // newtons, the object's own axes
    Vec3 torque{0.f};          // world axes
    Vec3 relativeTorque{0.f};  // the object's own axes

    void FixedUpdate() override;
};

}  // namespace engine
