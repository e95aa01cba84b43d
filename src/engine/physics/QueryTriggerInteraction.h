#pragma once

namespace engine {

// Whether a query (ray, sphere cast, overlap) reports trigger colliders.
enum class QueryTriggerInteraction { Ignore, Collide };

}  // namespace engine
