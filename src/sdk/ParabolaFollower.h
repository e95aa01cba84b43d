#pragma once
// Moves its object along a path of parabolic arcs. The path is a root object whose children,
// in child order, are the points: arcs run through points 0-1-2, then 2-3-4, and so on (a last
// lone pair is a straight piece). Each arc takes its length divided by the speed (a speed of 0
// or less counts as 1). Follow() rebuilds the path, places the object on the first point and
// starts the flight; each frame adds the frame time and places the object on the path; on the
// first frame that begins with the flight time already past the path's duration the follower
// stops and calls OnLanded() once. It never starts by itself.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class GameObject;
}

namespace sdk {

class ParabolaFollower : public engine::Component {
public:
    static constexpr const char* kTypeName = "ParabolaFollower";
    static void Reflect(engine::TypeBuilder<ParabolaFollower>& t);

    engine::GameObject* pathRoot = nullptr;
    float speed = 1.f;  // path length per second

    void Follow();
    // Ends a flight without a landing call.
    void Stop() { following_ = false; }
    bool isFollowing() const { return following_; }
    float elapsed() const { return elapsed_; }
    float duration() const { return total_; }
    // The path position `seconds` into the flight (clamped to the path).
    engine::Vec3 PositionAt(float seconds) const;

    void Update() override;

protected:
    // The landing: called once per flight, after the follower has stopped.
    virtual void OnLanded() {}
    // After each write of the object's position during the flight.
    virtual void OnMoved() {}

private:
    struct Arc {
        engine::Vec3 a, b, c;  // start, middle, end (a straight piece has b halfway)
        float duration = 0.f;
    };
    void Build();
    std::vector<Arc> arcs_;
    float total_ = 0.f;
    float elapsed_ = 0.f;
    bool following_ = false;
};

}  // namespace sdk
