#include "engine/render/TrailRenderer.h"

#include <algorithm>

#include "engine/core/Transform.h"

namespace engine {

void TrailRenderer::Step(double now) {
    // Points are in the order they were added, so the expired ones are at the front.
    auto alive = std::find_if(points_.begin(), points_.end(),
                              [&](const Point& p) { return now - p.time < double(time); });
    points_.erase(points_.begin(), alive);
    if (!emitting) return;
    Vec3 pos = transform().position();
    if (points_.empty() || glm::distance(points_.back().position, pos) >= minVertexDistance)
        points_.push_back({pos, now});
}

void TrailRenderer::OnEnable() {
    // A trail starts where the object is now, not where it was last seen.
    points_.clear();
    Renderer::OnEnable();
}

void TrailRenderer::Reflect(TypeBuilder<TrailRenderer>& t) {
    t.Base<Renderer>()
        .Field("time", &TrailRenderer::time)
        .Field("startWidth", &TrailRenderer::startWidth)
        .Field("endWidth", &TrailRenderer::endWidth)
        .Field("minVertexDistance", &TrailRenderer::minVertexDistance)
        .Field("startColor", &TrailRenderer::startColor)
        .Field("endColor", &TrailRenderer::endColor)
        .Field("emitting", &TrailRenderer::emitting);
}

}  // namespace engine
