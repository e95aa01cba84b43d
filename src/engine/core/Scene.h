#pragma once
// The objects of the running game: ownership, lookups, and the per-phase component lists.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"

namespace engine {

class World;

class Scene {
public:
    explicit Scene(World& world);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    World& world() const { return *world_; }
    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }

    // The parent must be alive (not destroyed), and the scene not being torn down.
    GameObject& CreateObject(std::string name, Transform* parent = nullptr);
    // Destroys at the end of the frame (OnDisable, OnDestroy, then gone); safe in any hook.
    void Destroy(GameObject& object);
    void Destroy(Component& component);
    // Destroys now; never while the scene walks its components (a hook's own object could go
    // from under it): outside the frame's phases only (building, loading, tests).
    void DestroyImmediate(GameObject& object);
    // Every object not marked to survive a scene switch, now.
    void DestroyAllButPersistent();

    const std::vector<Transform*>& rootTransforms() const { return roots_; }
    std::vector<Transform*>& rootTransformsMutable() { return roots_; }
    std::size_t objectCount() const { return objects_.size(); }

    // "/A/B" is a path from the root; a plain name matches the first active object of that name.
    GameObject* Find(std::string_view pathOrName) const;
    GameObject* FindWithTag(std::string_view tag) const;  // first active
    void FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
    // Depth-first over the hierarchy in sibling order: the stable scene order.
    template <class T> T* FindObjectOfType(bool includeInactive = false) const;
    template <class T> void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const;
    template <class Fn> void ForEachObject(Fn&& fn) const;  // depth-first, every object

    // While building, lifecycle calls wait: objects and fields are all set before any Awake.
    void BeginBuild();
    void EndBuild();
    bool building() const { return buildDepth_ > 0; }
    bool tearingDown() const { return tearingDown_; }

    // Frame phases, called by World.
    void RunPendingStarts();
    void FixedUpdateAll();
    void UpdateAll();
    void LateUpdateAll();
    void ProcessDestroys();
    void BroadcastApplicationPause(bool paused);
    void BroadcastApplicationFocus(bool focused);
    void BroadcastApplicationQuit();
    // Live (active and enabled) components in update order; entries may be null.
    template <class Fn> void ForEachLive(Fn&& fn);

    // Used by GameObject and Component.
    void ComponentWentLive(Component& c);
    void ComponentLeftLive(Component& c);
    void QueueStart(Component& c);
    void RunLifecycle(Component& c);  // Awake and OnEnable as due
    unsigned long long NextSequence() { return ++sequence_; }

private:
    void MergePending();
    void DestroyNow(GameObject& object);
    template <class T> static void Collect(const Transform& t, std::vector<T*>& out, bool includeInactive);

    World* world_;
    std::string name_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Transform*> roots_;
    std::vector<Component*> liveSet_;   // unordered; Component::liveIndex_ is the slot
    std::vector<Component*> sorted_;    // liveSet_ in update order, rebuilt when it changed
    std::vector<Component*> pendingStart_;
    std::vector<Component*> startBatch_;
    std::vector<GameObject*> pendingDestroy_;
    std::vector<Component*> pendingDestroyComponents_;
    std::vector<Component*> buildQueue_;
    int buildDepth_ = 0;
    bool liveDirty_ = false;
    bool tearingDown_ = false;
    int walkDepth_ = 0;  // > 0 while a component walk (starts, updates, broadcasts) runs
    unsigned long long sequence_ = 0;
};

template <class T> void Scene::Collect(const Transform& t, std::vector<T*>& out, bool includeInactive) {
    const GameObject& o = t.gameObject();
    if (!includeInactive && !o.activeSelf()) return;
    if (!o.destroyed()) o.GetComponents<T>(out);
    for (Transform* c : t.children()) Collect<T>(*c, out, includeInactive);
}

template <class T> T* Scene::FindObjectOfType(bool includeInactive) const {
    std::vector<T*> found;
    FindObjectsOfType<T>(found, includeInactive);
    return found.empty() ? nullptr : found.front();
}

template <class T> void Scene::FindObjectsOfType(std::vector<T*>& out, bool includeInactive) const {
    std::size_t before = out.size();
    for (Transform* r : roots_) Collect<T>(*r, out, includeInactive);
    if (!includeInactive) {
        // The objects are active here; the component itself must be enabled too.
        std::size_t w = before;
        for (std::size_t i = before; i < out.size(); ++i)
            if (out[i]->isActiveAndEnabled()) out[w++] = out[i];
        out.resize(w);
    }
}

template <class Fn> void Scene::ForEachObject(Fn&& fn) const {
    struct Walk {
        static void Go(Transform& t, Fn& f) {
            f(t.gameObject());
            for (std::size_t i = 0; i < t.children().size(); ++i) Go(*t.children()[i], f);
        }
    };
    for (std::size_t i = 0; i < roots_.size(); ++i) Walk::Go(*roots_[i], fn);
}

template <class Fn> void Scene::ForEachLive(Fn&& fn) {
    MergePending();
    // Components enabled during the walk are not in this pass; disabled ones are skipped.
    ++walkDepth_;
    const std::size_t n = sorted_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = sorted_[i];
        if (c && c->inLiveList_) fn(*c);
    }
    --walkDepth_;
}

}  // namespace engine
