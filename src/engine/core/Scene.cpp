/*
 * Drives the components of a scene through awake, enable, start, per-frame calls and destruction,
 * and owns the objects they sit on. RunLifecycle wakes a component and enters it in the unordered
 * live set; the frame phases walk a sorted copy that is rebuilt only after the set has changed.
 * Destroy only queues; ProcessDestroys later takes single components first and then whole objects,
 * whose subtrees DestroyNow takes apart. The lists hold plain pointers, so DestroyNow purges them
 * before objects_ frees anything.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/Check.h"
#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"

namespace engine {

namespace {
// Ties in executionOrder fall to sequence(), because removals shuffle liveSet_ and its own order
// means nothing. Order -5 with sequence 9 runs before order 0 with sequence 2.
bool UpdateOrderLess(const Component* a, const Component* b) {
    int oa = a->type().executionOrder, ob = b->type().executionOrder;
    if (oa != ob) return oa < ob;
    return a->sequence() < b->sequence();
}
}  // namespace

Scene::Scene(World& world) : world_(&world) {
    liveSet_.reserve(1024);
    sorted_.reserve(1024);
}

Scene::~Scene() {
    // Tear down in two passes so OnDestroy may still look at objects that are going too.
    for (Transform* r : std::vector<Transform*>(roots_))
        if (r->gameObject().activeInHierarchy()) r->gameObject().Deactivate();
    tearingDown_ = true;  // the OnDestroy pass walks every object's components
    // Only components whose Awake has run get OnDestroy. The flag is set before the hook, so code
    // reached from the hook already sees the component as destroyed.
    for (auto& o : objects_)
        for (auto& c : o->components_)
            if (c->awoken_ && !c->destroyed_) { c->destroyed_ = true; c->OnDestroy(); world_->NotifyDestroyed(*c); }
    // Objects are reported after the last OnDestroy and freed last, so hooks can still reach one
    // another's objects.
    for (auto& o : objects_) world_->NotifyDestroyed(*o);
    liveSet_.clear();
    sorted_.clear();
    roots_.clear();
    objects_.clear();
}

GameObject& Scene::CreateObject(std::string name, Transform* parent) {
    STEPBACK_ASSERT(!tearingDown_, "no object is created while its scene is torn down (from OnDestroy)");
    STEPBACK_ASSERT(!parent || !parent->gameObject().destroyedOrDying(),
                    "an object is created only under a parent that is not destroyed");
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject& o = *objects_.back();
    if (parent) {
        // Linked directly instead of through SetParent: a new transform starts dirty and has no
        // cached matrix to invalidate.
        o.transform_.parent_ = parent;
        parent->children_.push_back(&o.transform_);
    } else {
        roots_.push_back(&o.transform_);
    }
    return o;
}

GameObject* Scene::Find(std::string_view pathOrName) const {
    if (pathOrName.empty()) return nullptr;
    // A slash anywhere makes the argument a path. "/A/B/C" splits into first "A" and rest "B/C",
    // which is tried below each root named A until one matches. A path can reach an inactive
    // object; a plain name cannot.
    if (pathOrName.find('/') != std::string_view::npos) {
        std::string_view p = pathOrName;
        while (!p.empty() && p.front() == '/') p.remove_prefix(1);
        size_t slash = p.find('/');
        std::string_view first = p.substr(0, slash);
        std::string_view rest = slash == std::string_view::npos ? std::string_view{} : p.substr(slash + 1);
        for (Transform* r : roots_) {
            if (r->gameObject().name() != first || r->gameObject().destroyed()) continue;
            if (Transform* t = r->Find(rest)) return &t->gameObject();
        }
        return nullptr;
    }
    GameObject* found = nullptr;
    // ForEachObject cannot be stopped early, so the !found test keeps the first match while the
    // walk runs on.
    ForEachObject([&](GameObject& o) {
        if (!found && o.name() == pathOrName && o.activeInHierarchy()) found = &o;
    });
    return found;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
    GameObject* found = nullptr;
    ForEachObject([&](GameObject& o) {
        if (!found && o.tag() == tag && o.activeInHierarchy()) found = &o;
    });
    return found;
}

void Scene::FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
    ForEachObject([&](GameObject& o) {
        if (o.tag() == tag && o.activeInHierarchy()) out.push_back(&o);
    });
}

void Scene::BeginBuild() { ++buildDepth_; }

void Scene::EndBuild() {
    // Only the outermost call flushes: with two builds nested, the inner EndBuild lowers the depth
    // from 2 to 1 and returns.
    if (buildDepth_ == 0 || --buildDepth_ > 0) return;
    std::vector<Component*> queue;
    // Swapped into a local, so a hook that opens another build fills an empty buildQueue_ and does
    // not grow the vector being walked.
    queue.swap(buildQueue_);
    for (Component* c : queue)
        if (!c->destroyed_) RunLifecycle(*c);
}

// May be called again at any time: the flags let through only the steps still due, and a component
// that is already awake and enabled is left alone. On an inactive object nothing happens until a
// later call finds it active.
void Scene::RunLifecycle(Component& c) {
    if (buildDepth_ > 0) {
        buildQueue_.push_back(&c);
        return;
    }
    GameObject& o = c.gameObject();
    if (c.destroyed_ || !o.activeInHierarchy()) return;
    if (!c.awoken_) {
        c.awoken_ = true;
        c.Awake();
    }
    // Everything is tested again because Awake may have disabled or destroyed the component, or
    // deactivated its object.
    if (c.enabled_ && !c.enabledCalled_ && !c.destroyed_ && o.activeInHierarchy()) {
        c.enabledCalled_ = true;
        ComponentWentLive(c);
        c.OnEnable();
        // A component switched off and on before its first Start can be queued twice;
        // RunPendingStarts drops the second entry by started_.
        if (!c.started_) QueueStart(c);
    }
}

void Scene::ComponentWentLive(Component& c) {
    if (c.inLiveList_) return;
    if (c.interfaceNode_) TouchInterface();
    c.inLiveList_ = true;
    c.liveIndex_ = liveSet_.size();
    liveSet_.push_back(&c);
    liveDirty_ = true;
}

void Scene::ComponentLeftLive(Component& c) {
    if (!c.inLiveList_) return;
    if (c.interfaceNode_) TouchInterface();
    c.inLiveList_ = false;
    // Constant-time removal: the last entry moves into the freed slot. Taking b out of [a, b, c,
    // d] leaves [a, d, c], with d's liveIndex_ now 1. sorted_ is not touched, so a walk in
    // progress keeps its positions.
    std::size_t i = c.liveIndex_;
    if (i < liveSet_.size() && liveSet_[i] == &c) {
        liveSet_[i] = liveSet_.back();
        liveSet_[i]->liveIndex_ = i;
        liveSet_.pop_back();
    }
    liveDirty_ = true;
}

void Scene::QueueStart(Component& c) { pendingStart_.push_back(&c); }

void Scene::MergePending() {
    if (!liveDirty_) return;
    sorted_.assign(liveSet_.begin(), liveSet_.end());
    std::sort(sorted_.begin(), sorted_.end(), UpdateOrderLess);
    liveDirty_ = false;
}

void Scene::RunPendingStarts() {
    // A Start may enable more components. They collect in pendingStart_ while startBatch_ is
    // walked and form the next round, so the queue is empty on return.
    while (!pendingStart_.empty()) {
        startBatch_.swap(pendingStart_);
        pendingStart_.clear();
        std::stable_sort(startBatch_.begin(), startBatch_.end(), UpdateOrderLess);
        ++walkDepth_;
        for (Component* c : startBatch_) {
            if (c->started_ || c->destroyed_ || !c->isActiveAndEnabled()) continue;
            c->started_ = true;
            c->Start();
        }
        --walkDepth_;
        startBatch_.clear();
    }
}

void Scene::FixedUpdateAll() {
    // A component enabled after the frame's starts is live but not yet started, so the update
    // phases pass over it.
    ForEachLive([](Component& c) { if (c.started_) c.FixedUpdate(); });
}
void Scene::UpdateAll() {
    ForEachLive([](Component& c) { if (c.started_) c.Update(); });
}
void Scene::LateUpdateAll() {
    ForEachLive([](Component& c) { if (c.started_) c.LateUpdate(); });
}
void Scene::BroadcastApplicationPause(bool paused) {
    // Unlike the updates, the broadcasts also reach live components whose Start has not run.
    ForEachLive([&](Component& c) { c.OnApplicationPause(paused); });
}
void Scene::BroadcastApplicationFocus(bool focused) {
    ForEachLive([&](Component& c) { c.OnApplicationFocus(focused); });
}
void Scene::BroadcastApplicationQuit() {
    ForEachLive([](Component& c) { c.OnApplicationQuit(); });
}

void Scene::Destroy(GameObject& object) {
    if (object.destroyed_) return;
    for (GameObject* p : pendingDestroy_) if (p == &object) return;
    pendingDestroy_.push_back(&object);
}

void Scene::Destroy(Component& component) {
    if (component.destroyed_ || component.pendingDestroy_) return;
    component.pendingDestroy_ = true;
    pendingDestroyComponents_.push_back(&component);
}

void Scene::DestroyImmediate(GameObject& object) {
    // A build that fails inside a hook drops its own objects, which no hook has seen yet.
    STEPBACK_ASSERT(walkDepth_ == 0 || building(),
                    "DestroyImmediate is not called while the scene walks its components (use Destroy)");
    DestroyNow(object);
}

void Scene::DestroyAllButPersistent() {
    // Walks a copy because DestroyNow takes the root out of roots_. Only the root's own mark
    // counts: a marked child goes with an unmarked root.
    for (Transform* r : std::vector<Transform*>(roots_))
        if (!r->gameObject().dontDestroy_) DestroyNow(r->gameObject());
}

void Scene::DestroyNow(GameObject& object) {
    if (object.destroyed_) return;
    TouchInterface();
    if (object.activeInHierarchy()) object.Deactivate();
    RoutineScheduler& routines = world_->routines();
    std::vector<GameObject*> subtree;
    struct Walk {
        static void Go(GameObject& o, std::vector<GameObject*>& out) {
            out.push_back(&o);
            for (Transform* c : o.transform().children()) Go(c->gameObject(), out);
        }
    };
    Walk::Go(object, subtree);
    // The whole subtree is marked before the first OnDestroy, so a hook cannot create or re-parent
    // objects under a part that is about to go.
    for (GameObject* o : subtree) o->dying_ = true;
    for (GameObject* o : subtree) {
        for (auto& c : o->components_) {
            routines.StopAll(c.get());
            if (c->inLiveList_) ComponentLeftLive(*c);
            if (c->awoken_ && !c->destroyed_) {
                c->destroyed_ = true;
                c->OnDestroy();
            }
            c->destroyed_ = true;
            world_->NotifyDestroyed(*c);
        }
    }
    for (GameObject* o : subtree) {
        o->destroyed_ = true;
        world_->NotifyDestroyed(*o);
    }
    // Only the top object is unlinked; the links below it disappear together with the subtree.
    object.transform_.DetachFromParent();
    auto gone = [](Component* c) { return c->destroyed_; };
    std::erase_if(pendingStart_, gone);
    std::erase_if(buildQueue_, gone);
    std::erase_if(pendingDestroyComponents_, gone);
    // Set to null and not erased, so the index and length held by a running ForEachLive stay
    // valid.
    for (Component*& c : sorted_) if (c && c->destroyed_) c = nullptr;
    std::erase_if(pendingDestroy_, [](GameObject* o) { return o->destroyed_; });
    // This frees the objects, so it must come last: the filters above still read destroyed_
    // through their pointers.
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->destroyed_; });
}

void Scene::ProcessDestroys() {
    // Drained until empty, so a component that a hook adds during this loop is handled in the same
    // call.
    while (!pendingDestroyComponents_.empty()) {
        Component* c = pendingDestroyComponents_.back();
        pendingDestroyComponents_.pop_back();
        if (c->destroyed_) continue;
        world_->routines().StopAll(c);
        // OnDisable is owed only if OnEnable was called, and it comes before OnDestroy.
        if (c->enabledCalled_) {
            c->enabledCalled_ = false;
            ComponentLeftLive(*c);
            c->OnDisable();
        }
        if (c->awoken_) c->OnDestroy();
        c->destroyed_ = true;
        if (c->interfaceNode_) TouchInterface();
        world_->NotifyDestroyed(*c);
        GameObject& o = c->gameObject();
        std::erase_if(pendingStart_, [c](Component* p) { return p == c; });
        for (Component*& s : sorted_) if (s == c) s = nullptr;
        // Frees the component, which is why its entries in pendingStart_ and sorted_ are cleared
        // first.
        std::erase_if(o.components_, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    }
    while (!pendingDestroy_.empty()) {
        GameObject* o = pendingDestroy_.back();
        pendingDestroy_.pop_back();
        DestroyNow(*o);
    }
}

}  // namespace engine
