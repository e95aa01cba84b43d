#pragma once
// Walks the NavMeshAgent of its object from waypoint to waypoint, pausing at each, round and
// round. For sample scenes and simple stage props.
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class NavMeshAgent;
class Transform;

class NavMeshPatrol : public Component {
public:
    static constexpr const char* kTypeName = "NavMeshPatrol";
    static void Reflect(TypeBuilder<NavMeshPatrol>& t);

    std::vector<Transform*> waypoints;
    float waitSeconds = 0.5f;  // pause at each waypoint

    int currentIndex() const { return index_; }
    int arrivals() const { return arrivals_; }  // waypoints reached so far

    void Update() override;

private:
    int index_ = -1;
    int arrivals_ = 0;
    float waited_ = 0.f;
    bool waiting_ = false;
};

}  // namespace engine
