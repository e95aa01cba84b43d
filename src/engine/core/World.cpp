/*
 * Runs a game world's frame loop, its scene switches and its teardown, and tracks which world is
 * current on each thread. Making a world current publishes its slot table, routine scheduler and
 * platform overrides together, so code that reaches state through the current world sees one
 * consistent set. Tick drives the scene and the subsystems through their phases, then hands over
 * to FinishPendingLoads, where requested scene switches take place. Subsystems added while a phase
 * walks the list wait in a second list until the outermost walk ends.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>

#include "engine/core/Check.h"
#include "engine/platform/Log.h"

namespace engine {

namespace {
// Per thread: the worlds alive on it (in order of creation) and the current one.
thread_local std::vector<World*> t_alive;
thread_local World* t_current = nullptr;
// Shared by all threads, so a key means the same slot in every world. Relaxed order is enough
// because only uniqueness matters.
std::atomic<std::size_t> g_nextSlotKey{0};
// Start-up values of WorldSettings read or set with no world current.
thread_local std::vector<std::unique_ptr<detail::WorldSlot>> t_threadSlots;
}  // namespace

namespace detail {
// A raw view (pointer and size) of the current world's slots_. It must be set again whenever that
// vector is resized or another world becomes current, or it would point at old storage.
constinit thread_local SlotTable t_slotTable;
std::size_t NextWorldSlotKey() { return g_nextSlotKey.fetch_add(1, std::memory_order_relaxed); }
bool HasCurrentWorld() { return t_current != nullptr; }
WorldSlot* AddWorldSlot(std::size_t key, std::unique_ptr<WorldSlot> slot) {
    if (!t_current) {
        // A game class's static state read before any world exists on this thread (or after
        // the last one went): there is no game it could belong to.
        std::fputs("stepback: a world's own state was used with no world on this thread\n", stderr);
        std::abort();
    }
    World& w = *t_current;
    // Slots are indexed by key, so gaps stay null: key 5 in a world with 2 slots grows the vector
    // to 6 and leaves 2 to 4 empty.
    if (key >= w.slots_.size()) w.slots_.resize(key + 1);
    w.slots_[key] = std::move(slot);
    // The resize may have moved the storage, so the view is published again.
    t_slotTable = {w.slots_.data(), w.slots_.size()};
    return w.slots_[key].get();
}
// Returns nullptr both for a key beyond the vector and for a gap that was never filled.
WorldSlot* FindThreadSlot(std::size_t key) {
    return key < t_threadSlots.size() ? t_threadSlots[key].get() : nullptr;
}
WorldSlot* AddThreadSlot(std::size_t key, std::unique_ptr<WorldSlot> slot) {
    if (key >= t_threadSlots.size()) t_threadSlots.resize(key + 1);
    t_threadSlots[key] = std::move(slot);
    return t_threadSlots[key].get();
}
}  // namespace detail

// Held by pointer in loads_, so op and error keep their addresses while the list grows. The
// preparation writes error, possibly on another thread, so it is read only once the future has
// delivered.
struct World::PendingLoad {
    std::string name;
    AsyncOperation op;
    std::future<std::shared_ptr<void>> future;
    std::shared_ptr<void> prepared;
    std::string error;
    bool ready = false;
};

// The newest world becomes current at once. The scheduler keeps a pointer to this world's clock.
World::World() : scene_(std::make_unique<Scene>(*this)) {
    t_alive.push_back(this);
    routines_.Bind(&time);
    MakeCurrent();
}

World::~World() {
    STEPBACK_ASSERT(std::find(t_alive.begin(), t_alive.end(), this) != t_alive.end(),
                    "a world is destroyed on the thread that made it");
    // A running preparation writes into l->error. Members are destroyed in reverse order, so error
    // would go before the future; waiting here lets the write finish first.
    for (auto& l : loads_)
        if (l->future.valid()) l->future.wait();
    // Its components' last hooks see this world's own state (and clear its singletons).
    World* const before = t_current;
    MakeCurrent();
    scene_.reset();  // components let go of their systems before the systems go
    MergeAddedSubsystems();
    // The game's state next (it may hold requests of a system), newest key first, then the
    // systems. By index: a value's destructor may still make another one.
    for (std::size_t i = slots_.size(); i-- > 0;) slots_[i].reset();
    slots_.clear();
    detail::t_slotTable = {};
    subsystems_.clear();
    if (auto it = std::find(t_alive.begin(), t_alive.end(), this); it != t_alive.end()) t_alive.erase(it);
    // Goes back to the world that was current before, or, if that was this one, to the newest
    // world still alive on the thread.
    World* const next = before != this ? before : (t_alive.empty() ? nullptr : t_alive.back());
    t_current = next;
    if (next) next->MakeCurrent();
    else {
        detail::t_slotTable = {};
        platform::UseOverrides(nullptr);
    }
}

World& World::Current() {
    STEPBACK_ASSERT(t_current, "a world exists on this thread before anything asks for the current one");
    return *t_current;
}
World* World::CurrentOrNull() { return t_current; }
void World::MakeCurrent() {
    t_current = this;
    detail::t_slotTable = {slots_.data(), slots_.size()};
    routines_.SetCurrent();
    platform::UseOverrides(&platformOverrides_);
}

// During a phase the system is only queued, since inserting and sorting would shift the list under
// the walk. The stable sort keeps systems of equal order() in the order they were added.
void World::AddSubsystem(std::unique_ptr<Subsystem> s) {
    if (phaseDepth_ > 0) {
        addedDuringPhase_.push_back(std::move(s));
        return;
    }
    subsystems_.push_back(std::move(s));
    std::stable_sort(subsystems_.begin(), subsystems_.end(),
                     [](const auto& a, const auto& b) { return a->order() < b->order(); });
}

void World::MergeAddedSubsystems() {
    if (phaseDepth_ > 0 || addedDuringPhase_.empty()) return;
    std::vector<std::unique_ptr<Subsystem>> added;
    added.swap(addedDuringPhase_);
    for (auto& s : added) AddSubsystem(std::move(s));
}

// Phases can nest, for instance when a hook destroys an object, so a depth count is kept and the
// merge does nothing until the outermost walk has ended.
template <class Fn> void World::ForEachSubsystem(Fn&& fn) {
    ++phaseDepth_;
    for (std::size_t i = 0; i < subsystems_.size(); ++i) fn(*subsystems_[i]);
    --phaseDepth_;
    MergeAddedSubsystems();
}

void World::NotifyDestroyed(Component& c) {
    ForEachSubsystem([&](Subsystem& s) { s.OnComponentDestroyed(c); });
    // Inside an outer phase the queued systems are not merged yet and the walk above missed them,
    // so they are told here. Outside one, the merge has already emptied the queue.
    for (auto& s : addedDuringPhase_) s->OnComponentDestroyed(c);
}
void World::NotifyDestroyed(GameObject& o) {
    ForEachSubsystem([&](Subsystem& s) { s.OnObjectDestroyed(o); });
    for (auto& s : addedDuringPhase_) s->OnObjectDestroyed(o);
}

void World::Tick(float dt) {
    STEPBACK_ASSERT(!inFrame_, "a world's frame does not run inside its own frame (Tick from a hook)");
    inFrame_ = true;
    MakeCurrent();
    input.BeginFrame();

    // Only scaled time is clamped. With dt 0.5, a maximum of 0.1 and timeScale 2, deltaTime is 0.2
    // while unscaledDeltaTime stays 0.5.
    float clamped = std::min(dt, time.maximumDeltaTime);
    time.unscaledDeltaTime = dt;
    time.unscaledTime += dt;
    time.deltaTime = clamped * time.timeScale;
    time.time += time.deltaTime;

    scene_->RunPendingStarts();

    // A step of zero would never use up the accumulator, so the loop is skipped.
    if (time.fixedDeltaTime > 0.f) {
        // Leftover time carries over. With steps of 0.02 and frames of 0.05, the first frame runs
        // two steps and keeps 0.01, and the next runs three.
        fixedAccumulator_ += time.deltaTime;
        const float frameDelta = time.deltaTime;
        // The small tolerance keeps 0.02 s steps from drifting a whole step behind over time.
        while (fixedAccumulator_ + 1e-7 >= time.fixedDeltaTime) {
            fixedAccumulator_ -= time.fixedDeltaTime;
            time.inFixedStep = true;
            // Code that reads deltaTime during a fixed step gets the step length; the frame's
            // value is put back after each step.
            time.deltaTime = time.fixedDeltaTime;
            time.fixedTime += time.fixedDeltaTime;
            scene_->FixedUpdateAll();
            ForEachSubsystem([&](Subsystem& s) { s.OnFixedStep(time.fixedDeltaTime); });
            time.inFixedStep = false;
            time.deltaTime = frameDelta;
        }
    }

    ForEachSubsystem([](Subsystem& s) { s.OnPreUpdate(); });
    scene_->RunPendingStarts();
    scene_->UpdateAll();
    ForEachSubsystem([](Subsystem& s) { s.OnPostUpdate(); });
    routines_.Resume();
    scene_->LateUpdateAll();
    ForEachSubsystem([](Subsystem& s) { s.OnPostLateUpdate(); });
    ForEachSubsystem([](Subsystem& s) { s.OnRender(); });
    scene_->ProcessDestroys();
    inFrame_ = false;  // the end of the frame: scene switches may build and destroy from here
    FinishPendingLoads();
    ++time.frameCount;
}

void World::Quit() {
    MakeCurrent();
    scene_->BroadcastApplicationQuit();
}

void World::SetPaused(bool paused) { scene_->BroadcastApplicationPause(paused); }
void World::SetFocused(bool focused) { scene_->BroadcastApplicationFocus(focused); }

// Only records the request, so a hook may call it in mid-frame. A second call before the switch
// replaces the first name.
void World::LoadScene(const std::string& name) {
    pendingSceneName_ = name;
    pendingSceneSwitch_ = true;
}

AsyncOperation& World::LoadSceneAsync(const std::string& name) {
    auto load = std::make_unique<PendingLoad>();
    load->name = name;
    load->op.allowSceneActivation = true;
    if (sceneSource_.prepare) {
        auto prepare = sceneSource_.prepare;
#ifdef __EMSCRIPTEN__
        // The page has no worker threads: the preparation runs when the load is finished.
        constexpr auto policy = std::launch::deferred;
#else
        constexpr auto policy = std::launch::async;
#endif
        load->future = std::async(policy, [prepare, name, l = load.get()] {
            return prepare(name, l->error);
        });
    } else {
        // With nothing to prepare, the load can switch at the next end of frame, and build
        // receives a null prepared pointer.
        load->ready = true;
    }
    loads_.push_back(std::move(load));
    return loads_.back()->op;
}

bool World::LoadSceneNow(const std::string& name, std::string* error) {
    STEPBACK_ASSERT(!inFrame_, "a scene is switched now only outside a frame (from a hook, use LoadScene)");
    std::string err;
    std::shared_ptr<void> prepared;
    if (sceneSource_.prepare) prepared = sceneSource_.prepare(name, err);
    bool ok = false;
    // A failed preparation leaves the old scene untouched. Once past this point the old objects
    // are destroyed, even if the build then fails.
    if (err.empty()) {
        scene_->DestroyAllButPersistent();
        scene_->SetName(name);
        ok = sceneSource_.build && sceneSource_.build(*this, name, prepared, err);
        if (!sceneSource_.build && err.empty()) err = "no scene source is set";
    }
    if (!ok) log::Error("scene \"" + name + "\" not loaded: " + err);
    if (error) *error = err;
    return ok;
}

// A load held back by allowSceneActivation counts as pending; a plain LoadScene request does not.
bool World::sceneLoadPending() const {
    for (const auto& l : loads_)
        if (!l->op.done_) return true;
    return false;
}

void World::FinishPendingLoads() {
    if (pendingSceneSwitch_) {
        // Cleared before the load, so a LoadScene call made while the new scene is being built
        // stays pending for a later frame.
        pendingSceneSwitch_ = false;
        LoadSceneNow(pendingSceneName_);
    }
    // Walked by index because building a scene may start another load and grow loads_; the
    // reference l points to the heap object, so it stays valid.
    for (std::size_t i = 0; i < loads_.size(); ++i) {
        PendingLoad& l = *loads_[i];
        // get() leaves the future invalid, so each result is taken once. With synchronousLoads,
        // get() blocks until the preparation ends instead of polling.
        if (!l.ready && l.future.valid() &&
            (synchronousLoads || l.future.wait_for(std::chrono::seconds(0)) == std::future_status::ready)) {
            l.prepared = l.future.get();
            l.ready = true;
        }
        if (!l.ready) continue;
        l.op.progress_ = 0.9f;
        if (!l.error.empty()) {
            l.op.error_ = l.error;
            l.op.done_ = true;
            log::Error("scene \"" + l.name + "\" not loaded: " + l.error);
            continue;
        }
        // A load that is held back is looked at again next frame, and one that is done does not
        // switch a second time.
        if (!l.op.allowSceneActivation || l.op.done_) continue;
        std::string err;
        scene_->DestroyAllButPersistent();
        scene_->SetName(l.name);
        bool ok = sceneSource_.build && sceneSource_.build(*this, l.name, l.prepared, err);
        if (!ok) log::Error("scene \"" + l.name + "\" not built: " + err);
        l.op.error_ = err;
        l.op.progress_ = 1.f;
        l.op.done_ = true;
    }
    // Finished operations stay alive for callers holding a reference until the next switch.
}

void Destroy(GameObject& o) { o.scene().Destroy(o); }
void Destroy(Component& c) { c.gameObject().scene().Destroy(c); }

}  // namespace engine
