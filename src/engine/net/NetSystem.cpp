/*
 * Gives a World its HTTP client and a list of delayed calls, both served once per frame.
 * OnPreUpdate marks the calls already waiting as eligible, and OnPostLateUpdate polls HTTP and
 * then runs those that are eligible and due.
 */
#include "engine/net/NetSystem.h"

namespace engine::net {

NetSystem::NetSystem(World& world) : world_(&world) {}

NetSystem& NetSystem::Of(World& world) {
    if (NetSystem* s = Find(world)) return *s;
    return world.AddSubsystem<NetSystem>(world);
}

NetSystem* NetSystem::Find(World& world) { return world.GetSubsystem<NetSystem>(); }

NetSystem::CallId NetSystem::CallAfter(double realSeconds, std::function<void()> fn) {
    CallId id = nextCall_++;
    calls_.push_back({id, world_->time.unscaledTime + realSeconds, false, std::move(fn)});
    return id;
}

// A linear search that does nothing for an unknown id.
void NetSystem::CancelCall(CallId id) {
    for (auto it = calls_.begin(); it != calls_.end(); ++it)
        if (it->id == id) { calls_.erase(it); return; }
}

void NetSystem::OnPreUpdate() {
    for (Call& c : calls_) c.eligible = true;
}

void NetSystem::OnPostLateUpdate() {
    http_.Poll();
    if (calls_.empty()) return;
    const double now = world_->time.unscaledTime;
    dueNow_.clear();
    for (auto it = calls_.begin(); it != calls_.end();) {
        // A call made during this frame, even by an HTTP callback just above, is not yet eligible,
        // so a delay of 0 still waits for the next frame.
        if (it->eligible && it->due <= now) {
            dueNow_.push_back(std::move(*it));
            it = calls_.erase(it);
        } else {
            ++it;
        }
    }
    // Run after the walk: a call may schedule another.
    for (Call& c : dueNow_) c.fn();
    dueNow_.clear();
}

}  // namespace engine::net
