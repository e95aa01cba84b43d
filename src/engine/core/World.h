#pragma once
// One running game: clock, input, scene, routines and the engine systems plugged into it.
//
// The frame (World::Tick), in this order:
//   1. Platform events are pumped by the caller; the pointer state of the frame is fixed.
//   2. Start of components that have not started yet.
//   3. Zero or more fixed steps of Time::fixedDeltaTime scaled seconds: FixedUpdate of every
//      live component, then Subsystem::OnFixedStep (the physics step and its contact callbacks).
//   4. Subsystem::OnPreUpdate (the interface event pass: pointer down / drag / up / click).
//   5. Start of components enabled since step 2, then Update of every live component.
//   6. Subsystem::OnPostUpdate (tweens; their callbacks run here).
//   7. Routine resumption: delayed calls that are due, then due waits. A wait never ends in
//      the frame it was started.
//   8. LateUpdate of every live component, then Subsystem::OnPostLateUpdate (among them the
//      network system: HTTP completions and due real-time delayed calls).
//   9. Subsystem::OnRender (camera, image effects, interface), then end-of-frame destruction
//      and a pending scene switch.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Input.h"
#include "engine/core/Random.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/WorldLocal.h"
#include "engine/platform/Overrides.h"

namespace engine {

class PrefsStore;

// An engine system driven by the frame (physics, interface, tweens, renderer, audio, ...).
class Subsystem {
public:
    virtual ~Subsystem() = default;
    virtual void OnFixedStep(float /*dt*/) {}
    virtual void OnPreUpdate() {}
    virtual void OnPostUpdate() {}
    virtual void OnPostLateUpdate() {}
    virtual void OnRender() {}
    virtual void OnComponentDestroyed(Component& /*c*/) {}
    virtual void OnObjectDestroyed(GameObject& /*o*/) {}
    // Lower runs first within a phase.
    virtual int order() const { return 0; }
};

// A scene load running in the background; the switch waits for allowSceneActivation.
class AsyncOperation {
public:
    bool allowSceneActivation = true;
    float progress() const { return progress_; }  // 0.9 when loaded and held back, 1 when done
    bool isDone() const { return done_; }
    const std::string& error() const { return error_; }
private:
    friend class World;
    float progress_ = 0.f;
    bool done_ = false;
    std::string error_;
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // This thread's current world: the one last made current on the thread, else the most
    // recently created one still alive there (Tick and Quit make their world current). Each
    // thread has its own, so two worlds play side by side on two threads; a world is made,
    // ticked and destroyed on one thread. What the game keeps in static fields belongs to the
    // current world too (engine/core/WorldLocal.h).
    static World& Current();
    static World* CurrentOrNull();
    void MakeCurrent();

    Time time;
    AppSettings app;
    Input input;
    Random random;
    PrefsStore* prefs = nullptr;  // owned by the application
    // Background scene preparation finishes at the end of the frame that asked for it
    // (headless runs: the frame of a switch must not depend on thread timing).
    bool synchronousLoads = false;

    Scene& scene() { return *scene_; }
    RoutineScheduler& routines() { return routines_; }

    // Systems are owned by the world; phases call them in order().
    template <class S, class... Args> S& AddSubsystem(Args&&... args) {
        auto s = std::make_unique<S>(std::forward<Args>(args)...);
        S& ref = *s;
        AddSubsystem(std::move(s));
        return ref;
    }
    void AddSubsystem(std::unique_ptr<Subsystem> s);
    template <class S> S* GetSubsystem() const {
        for (auto& s : subsystems_) if (auto* t = dynamic_cast<S*>(s.get())) return t;
        for (auto& s : addedDuringPhase_) if (auto* t = dynamic_cast<S*>(s.get())) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Subsystem>>& subsystems() const { return subsystems_; }

    // One frame of `dt` real seconds (see the order above).
    void Tick(float dt);
    bool quitRequested() const { return quitRequested_; }
    void RequestQuit() { quitRequested_ = true; }
    // The application-quit path: OnApplicationQuit on every live component.
    void Quit();
    void SetPaused(bool paused);
    void SetFocused(bool focused);
    // Starts the fixed-step clock afresh, as if a fixed step had just run: the next one comes a
    // whole fixedDeltaTime of frame time from now. A game that restarts a level calls it so that
    // the physics steps fall on the same frames of every attempt, whatever frame it came on.
    void RestartFixedSteps() {
        fixedAccumulator_ = 0.0;
        time.fixedTime = time.time;
    }

    // Scene switching. The builder fills the scene with the named scene's objects; it is set by
    // the scene module. Prepare may run on a worker thread (reading and parsing files only).
    struct SceneSource {
        std::function<std::shared_ptr<void>(const std::string& name, std::string& error)> prepare;
        std::function<bool(World&, const std::string& name, const std::shared_ptr<void>& prepared,
                           std::string& error)> build;
    };
    void SetSceneSource(SceneSource source) { sceneSource_ = std::move(source); }
    const SceneSource& sceneSource() const { return sceneSource_; }
    // Switches at the end of this frame. False (with the reason logged) if it cannot be built.
    void LoadScene(const std::string& name);
    // Prepares in the background; switches at the end of the first frame on which the
    // preparation is ready and allowSceneActivation is true.
    AsyncOperation& LoadSceneAsync(const std::string& name);
    // True while a LoadSceneAsync has not switched in (or failed) yet.
    bool sceneLoadPending() const;
    // Builds `name` now (used at start-up and by tests).
    bool LoadSceneNow(const std::string& name, std::string* error = nullptr);
    void NotifyDestroyed(Component& c);
    void NotifyDestroyed(GameObject& o);

private:
    struct PendingLoad;
    void FinishPendingLoads();

    std::unique_ptr<Scene> scene_;
    RoutineScheduler routines_;
    std::vector<std::unique_ptr<Subsystem>> subsystems_;
    // Systems added while a phase walks the list (a tween made in a click handler creates the
    // tween system): they join between phases.
    std::vector<std::unique_ptr<Subsystem>> addedDuringPhase_;
    int phaseDepth_ = 0;
    template <class Fn> void ForEachSubsystem(Fn&& fn);
    void MergeAddedSubsystems();
    SceneSource sceneSource_;
    std::vector<std::unique_ptr<PendingLoad>> loads_;
    std::string pendingSceneName_;
    bool pendingSceneSwitch_ = false;
    double fixedAccumulator_ = 0.0;
    bool quitRequested_ = false;
    bool inFrame_ = false;  // from the start of Tick to the end-of-frame scene switch
    // This world's copies of every WorldLocal, by key (made on first use).
    std::vector<std::unique_ptr<detail::WorldSlot>> slots_;
    platform::Overrides platformOverrides_;
    friend detail::WorldSlot* detail::AddWorldSlot(std::size_t, std::unique_ptr<detail::WorldSlot>);
};

// Shorthands for the current world.
inline World& world() { return World::Current(); }
inline Time& time() { return World::Current().time; }
inline Input& input() { return World::Current().input; }
template <class T> T* FindObjectOfType(bool includeInactive = false) {
    return World::Current().scene().FindObjectOfType<T>(includeInactive);
}
template <class T> void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) {
    World::Current().scene().FindObjectsOfType<T>(out, includeInactive);
}
inline GameObject* FindObject(std::string_view pathOrName) { return World::Current().scene().Find(pathOrName); }
inline GameObject* FindWithTag(std::string_view tag) { return World::Current().scene().FindWithTag(tag); }
void Destroy(GameObject& o);
void Destroy(Component& c);

}  // namespace engine
