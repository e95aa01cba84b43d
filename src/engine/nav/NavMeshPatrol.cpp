/*
 * Sends an agent round a looping list of waypoints, one decision per frame: leave it alone while
 * it has a path, count the arrival and pause once the path is gone, then request the next target.
 */
#include "engine/nav/NavMeshPatrol.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"

namespace engine {

void NavMeshPatrol::Reflect(TypeBuilder<NavMeshPatrol>& t) {
    t.Field("waypoints", &NavMeshPatrol::waypoints).Field("waitSeconds", &NavMeshPatrol::waitSeconds);
}

void NavMeshPatrol::Update() {
    NavMeshAgent* agent = GetComponent<NavMeshAgent>();
    if (!agent || !agent->isActiveAndEnabled() || waypoints.empty()) return;
    if (index_ >= 0 && agent->hasPath()) return;
    if (index_ >= 0) {
        if (!waiting_) {
            waiting_ = true;
            waited_ = 0.f;
            ++arrivals_;
        }
        waited_ += gameObject().scene().world().time.deltaTime;
        if (waited_ < waitSeconds) return;
    }
    // index_ starts at -1, so the first target is waypoint 0; with three waypoints, 2 wraps to (2
    // + 1) % 3 = 0.
    int next = (index_ + 1) % int(waypoints.size());
    Transform* target = waypoints[std::size_t(next)];
    // index_ advances only when the destination is accepted; otherwise waiting_ stays as it was,
    // so a retry next frame does not count the arrival twice.
    if (target && agent->SetDestination(target->position())) {
        index_ = next;
        waiting_ = false;
    }
}

}  // namespace engine
