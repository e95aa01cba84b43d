#pragma once
// Physics values as scene data: while this component is enabled the world's gravity is its
// `gravity`; when it is disabled (say, on a stage object that is switched off) the gravity it
// replaced comes back. One on a scene-wide object sets the scene's gravity; one on a stage root
// gives that stage its own while it is active.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class PhysicsSettings : public Component {
public:
    static constexpr const char* kTypeName = "PhysicsSettings";
    static void Reflect(TypeBuilder<PhysicsSettings>& t);

    Vec3 gravity{0.f, -9.81f, 0.f};  // units per second squared, world axes

    void OnEnable() override;
    void OnDisable() override;

private:
    Vec3 replaced_{0.f, -9.81f, 0.f};
    bool applied_ = false;
};

}  // namespace engine
