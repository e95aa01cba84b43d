/*
 * Computes the object's pose from two running values, an angle in degrees and a time in seconds.
 * Start sets both, Update advances them by the frame's delta, and each then calls Place, which
 * works from those totals rather than the last position, so a changed center or radius shows at
 * the next update.
 */
#include "engine/render/Orbiter.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {

void Orbiter::Start() {
    angle_ = startDegrees;
    time_ = 0.f;
    Place();
}

void Orbiter::Update() {
    float dt = gameObject().scene().world().time.deltaTime;
    angle_ += degreesPerSecond * dt;
    time_ += dt;
    Place();
}

void Orbiter::Place() {
    float a = angle_ * kDeg2Rad;
    Vec3 offset(std::cos(a) * radius, 0.f, std::sin(a) * radius);
    offset.y = bobHeight * std::sin(time_ * bobPerSecond * 2.f * kPi);
    transform().SetPosition(center + offset);
    if (faceMotion && radius > 0.f && degreesPerSecond != 0.f) {
        // The tangent of the circle in the direction of travel.
        Vec3 tangent(-std::sin(a), 0.f, std::cos(a));
        // At angle 0 the tangent is +Z; a negative speed flips it to -Z.
        transform().SetRotation(LookRotation(degreesPerSecond > 0.f ? tangent : -tangent));
    }
}

void Orbiter::Reflect(TypeBuilder<Orbiter>& t) {
    t.Field("center", &Orbiter::center)
        .Field("radius", &Orbiter::radius)
        .Field("degreesPerSecond", &Orbiter::degreesPerSecond)
        .Field("startDegrees", &Orbiter::startDegrees)
        .Field("bobHeight", &Orbiter::bobHeight)
        .Field("bobPerSecond", &Orbiter::bobPerSecond)
        .Field("faceMotion", &Orbiter::faceMotion);
}

}  // namespace engine
