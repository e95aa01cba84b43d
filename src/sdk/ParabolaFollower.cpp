/*
 * Flies an object along arcs built from the children of pathRoot. Follow copies the points into
 * timed arcs, Update advances the elapsed time, and PositionAt turns that time into a point.
 * Changes to the points or the speed during a flight take effect at the next Follow.
 */
#include "sdk/ParabolaFollower.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"

namespace sdk {

namespace {

constexpr int kLengthSamples = 32;

// The parabola through a at 0, b at 1/2 and c at 1.
engine::Vec3 Point(const engine::Vec3& a, const engine::Vec3& b, const engine::Vec3& c, float t) {
    // The weights add up to 1 for any t; at t = 1/2 they are 0, 1 and 0, so the curve passes
    // through b.
    return a * (2.f * t * t - 3.f * t + 1.f) + b * (4.f * t - 4.f * t * t) + c * (2.f * t * t - t);
}

float ArcLength(const engine::Vec3& a, const engine::Vec3& b, const engine::Vec3& c) {
    float length = 0.f;
    engine::Vec3 prev = a;
    for (int i = 1; i <= kLengthSamples; ++i) {
        const engine::Vec3 p = Point(a, b, c, float(i) / kLengthSamples);
        length += glm::distance(prev, p);
        prev = p;
    }
    return length;
}

}  // namespace

void ParabolaFollower::Reflect(engine::TypeBuilder<ParabolaFollower>& t) {
    t.Field("pathRoot", &ParabolaFollower::pathRoot).Field("speed", &ParabolaFollower::speed);
    engine::FieldInfo f;
    f.name = "following";
    f.save = [](const engine::Component& c) { return engine::Json(static_cast<const ParabolaFollower&>(c).following_); };
    f.load = [](engine::Component&, const engine::Json&, engine::LoadContext&) {
        throw engine::LoadError("following is the follower's live state and cannot be set");
    };
    t.info().fields.push_back(std::move(f));
    t.Method("Follow", &ParabolaFollower::Follow);
}

void ParabolaFollower::Build() {
    arcs_.clear();
    total_ = 0.f;
    if (!pathRoot) return;
    const engine::Transform& root = pathRoot->transform();
    const int n = root.childCount();
    const float v = speed > 0.f ? speed : 1.f;
    auto at = [&root](int i) { return root.GetChild(i)->position(); };
    // Stepping by two makes each arc start where the last one ended: four points give a curve
    // 0-1-2 and a straight piece 2-3.
    for (int i = 0; i + 1 < n; i += 2) {
        Arc arc;
        arc.a = at(i);
        if (i + 2 < n) {
            arc.b = at(i + 1);
            arc.c = at(i + 2);
        } else {
            arc.c = at(i + 1);
            arc.b = (arc.a + arc.c) * 0.5f;
        }
        arc.duration = ArcLength(arc.a, arc.b, arc.c) / v;
        total_ += arc.duration;
        arcs_.push_back(arc);
    }
    // A single point becomes an arc of no length, so Follow can still place the object on it.
    if (arcs_.empty() && n == 1) arcs_.push_back(Arc{at(0), at(0), at(0), 0.f});
}

engine::Vec3 ParabolaFollower::PositionAt(float seconds) const {
    if (arcs_.empty()) return transform().position();
    float t = glm::max(seconds, 0.f);
    for (const Arc& arc : arcs_) {
        // With arcs of 2 s and 3 s, 4 s leaves 2 s for the second arc, so t is 2/3 there.
        if (t <= arc.duration) return Point(arc.a, arc.b, arc.c, arc.duration > 0.f ? t / arc.duration : 1.f);
        t -= arc.duration;
    }
    return arcs_.back().c;
}

void ParabolaFollower::Follow() {
    Build();
    elapsed_ = 0.f;
    following_ = true;
    if (!arcs_.empty()) transform().SetPosition(arcs_.front().a);
    OnMoved();
}

void ParabolaFollower::Update() {
    if (!following_) return;
    // Tested before time is added, so the object reaches the end one frame before it lands: with a
    // 1 s path and 0.4 s frames, the third Update clamps 1.2 s to the end and the fourth lands.
    // The flag is cleared first, so OnLanded may call Follow again.
    if (elapsed_ > total_) {
        following_ = false;
        OnLanded();
        return;
    }
    elapsed_ += engine::time().deltaTime;
    transform().SetPosition(PositionAt(elapsed_));
    OnMoved();
}

}  // namespace sdk
