/*
 * Handles a component's enabled state and forwards its routines and delayed calls to the scheduler
 * of its world, reached through owner, scene and world. Routines and methods given by name are
 * looked up in the component's type first. Most calls here dereference owner_ or type_ unchecked,
 * so the component must already be attached to an object.
 */
#include "engine/core/Component.h"

#include <atomic>

#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }
const std::string& Component::name() const { return owner_->name(); }

namespace {
std::atomic<std::uint64_t> interfaceRevision{1};
}

// Relaxed order is enough for a bare change counter, but it does not make other data written
// before TouchInterface visible to another thread.
std::uint64_t InterfaceRevision() { return interfaceRevision.load(std::memory_order_relaxed); }
void TouchInterface() { interfaceRevision.fetch_add(1, std::memory_order_relaxed); }

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && owner_ && owner_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Comes before the early return, so a switch on an inactive object also marks the tree as
    // changed.
    if (interfaceNode_) TouchInterface();
    if (!owner_ || destroyed_ || !owner_->activeInHierarchy()) return;
    if (enabled) {
        // Reached only on an active object; otherwise just the flag changes and no hook runs from
        // here.
        owner_->scene().RunLifecycle(*this);
    } else if (enabledCalled_) {
        // OnDisable runs only to match an earlier OnEnable. The flag is cleared first, so a
        // SetEnabled call made inside the hook sees the new state.
        enabledCalled_ = false;
        owner_->scene().ComponentLeftLive(*this);
        OnDisable();
    }
}

static RoutineScheduler& SchedulerOf(const Component& c) { return c.gameObject().scene().world().routines(); }

Coroutine Component::StartCoroutine(Routine routine) {
    // Only the object's activity counts: a disabled component on an active object can still start
    // routines.
    if (!owner_->activeInHierarchy()) {
        log::Warning("routine not started: object \"" + owner_->path() + "\" is inactive");
        return {};
    }
    return SchedulerOf(*this).Start(this, std::move(routine));
}

Coroutine Component::StartCoroutine(std::string_view routineName) {
    const auto* fn = type_->FindRoutine(routineName);
    if (!fn) {
        log::Warning("no routine \"" + std::string(routineName) + "\" on " + type_->name);
        return {};
    }
    if (!owner_->activeInHierarchy()) {
        log::Warning("routine \"" + std::string(routineName) + "\" not started: object \"" +
                     owner_->path() + "\" is inactive");
        return {};
    }
    // Passes the name obtained from the type, not the caller's view, whose text may not outlive
    // this call.
    return SchedulerOf(*this).Start(this, (*fn)(*this), type_->RoutineName(routineName));
}

void Component::StopCoroutine(Coroutine& handle) {
    SchedulerOf(*this).Stop(handle);
    handle = {};
}

void Component::StopCoroutine(std::string_view routineName) { SchedulerOf(*this).StopByName(this, routineName); }
void Component::StopAllCoroutines() { SchedulerOf(*this).StopAll(this); }

void Component::Invoke(std::string_view methodName, float delaySeconds) {
    auto it = type_->methods.find(methodName);
    if (it == type_->methods.end()) {
        log::Warning("no method \"" + std::string(methodName) + "\" on " + type_->name + " to invoke");
        return;
    }
    // Drops the request without a warning, unlike an unknown name.
    if (!owner_->activeInHierarchy()) return;
    SchedulerOf(*this).Invoke(this, &it->second, it->first, delaySeconds);
}

void Component::CancelInvoke() { SchedulerOf(*this).CancelInvoke(this); }
void Component::CancelInvoke(std::string_view methodName) {
    // An empty name cancels nothing; only the overload without arguments cancels all.
    if (!methodName.empty()) SchedulerOf(*this).CancelInvoke(this, methodName);
}
bool Component::IsInvoking(std::string_view methodName) const {
    return SchedulerOf(*this).IsInvoking(this, methodName);
}

bool Component::SendMessage(std::string_view methodName) {
    const auto* fn = type_->FindMethod(methodName);
    // Checks neither activity nor enabled state, so the method also runs on a disabled component.
    if (!fn) return false;
    (*fn)(*this);
    return true;
}

}  // namespace engine
