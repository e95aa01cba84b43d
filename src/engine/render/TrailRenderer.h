#pragma once
// A ribbon left behind by a moving object: a point is added whenever the object has moved
// minVertexDistance from the last one, and each point fades out `time` seconds after it was
// added (game time). The head of the ribbon is always at the object itself. The ribbon faces the
// camera, `startWidth` wide at the head and `endWidth` at the tail.
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Renderer.h"

namespace engine {

class TrailRenderer : public Renderer {
public:
    struct Point {
        Vec3 position{0.f};
        double time = 0.0;  // when it was added (world time.time)
    };

    TrailRenderer() : Renderer(Kind::Trail) {}

    float time = 5.f;  // seconds a point lives
    float startWidth = 1.f;
    float endWidth = 0.f;
    float minVertexDistance = 0.1f;
    Color startColor{1.f};
    Color endColor{1.f, 1.f, 1.f, 0.f};
    bool emitting = true;

    // Erases the drawn trail.
    void Clear() { points_.clear(); }
    int positionCount() const { return int(points_.size()); }
    Vec3 GetPosition(int i) const { return points_[std::size_t(i)].position; }
    const std::vector<Point>& points() const { return points_; }

    // Adds and ages points (the render system calls it every frame after LateUpdate).
    void Step(double now);

    void OnEnable() override;
    static void Reflect(TypeBuilder<TrailRenderer>& t);

private:
    std::vector<Point> points_;
};

}  // namespace engine
