#pragma once
// Moves its object around a point at a steady angular speed, bobbing up and down: decorative
// motion for demo scenes and idle props (wisps, floating pickups) that needs no animation clip.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Orbiter : public Component {
public:
    Vec3 center{0.f};               // world position circled
    float radius = 1.f;
    float degreesPerSecond = 90.f;  // positive: from +X toward +Z
    float startDegrees = 0.f;
    float bobHeight = 0.f;          // metres up and down
    float bobPerSecond = 1.f;       // bobs per second
    bool faceMotion = true;         // turns +Z along the path

    void Start() override;
    void Update() override;
    static void Reflect(TypeBuilder<Orbiter>& t);

private:
    void Place();
    float angle_ = 0.f;
    float time_ = 0.f;
};

}  // namespace engine
