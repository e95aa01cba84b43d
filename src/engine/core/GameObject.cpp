/*
 * Turns changes in activity and in the component list into lifecycle calls. SetActive and
 * OnHierarchyActivityMayHaveChanged compare effective activity before and after a change; a
 * transition starts Activate or Deactivate, which handle the object's own components first and
 * then recurse into its children. Hooks run in the middle of these walks and may change the
 * object, so the loops go by index and flags are set before a hook runs.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Check.h"
#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string name)
    : scene_(&scene), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

GameObject* GameObject::parent() const {
    Transform* p = transform_.parent();
    return p ? &p->gameObject() : nullptr;
}

bool GameObject::activeInHierarchy() const {
    // One inactive ancestor is enough to make the object inactive, whereas the destroyed flag is
    // read from this object alone.
    for (const Transform* t = &transform_; t; t = t->parent())
        if (!t->gameObject().activeSelf_) return false;
    return !destroyed_;
}

std::string GameObject::path() const { return ObjectPath(this); }

void GameObject::SetActive(bool active) {
    if (active == activeSelf_) return;
    if (hasInterfaceNode()) TouchInterface();
    // Must be read before the flag changes. Under an inactive parent both readings are false, so
    // only the flag changes and no hook runs.
    bool was = activeInHierarchy();
    activeSelf_ = active;
    bool now = activeInHierarchy();
    if (!was && now) Activate();
    else if (was && !now) Deactivate();
}

void GameObject::OnHierarchyActivityMayHaveChanged(bool wasActive) {
    bool now = activeInHierarchy();
    if (!wasActive && now) Activate();
    else if (wasActive && !now) Deactivate();
}

void GameObject::Activate() {
    // Components added by a hook during this walk get their own lifecycle call when added.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        // Asked again for each component, since an earlier one's hook may have deactivated the
        // object.
        if (!activeInHierarchy()) return;
        scene_->RunLifecycle(*components_[i]);
    }
    for (std::size_t i = 0; i < transform_.children().size(); ++i) {
        GameObject& child = transform_.children()[i]->gameObject();
        if (child.activeSelf_ && activeInHierarchy()) child.Activate();
    }
}

void GameObject::Deactivate() {
    RoutineScheduler& routines = scene_->world().routines();
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        routines.StopAll(&c);
        if (c.enabledCalled_) {
            // Cleared before OnDisable, so a nested Deactivate does not call the hook twice.
            c.enabledCalled_ = false;
            scene_->ComponentLeftLive(c);
            c.OnDisable();
        }
    }
    for (std::size_t i = 0; i < transform_.children().size(); ++i) {
        GameObject& child = transform_.children()[i]->gameObject();
        // A child switched off itself was already inactive, so its subtree is skipped.
        if (child.activeSelf_) child.Deactivate();
    }
}

void GameObject::DontDestroyOnLoad() {
    GameObject* root = this;
    while (root->parent()) root = root->parent();
    root->dontDestroy_ = true;
}

Component* GameObject::AddComponent(const TypeInfo& type) {
    if (!type.create) return nullptr;
    return AddComponent(type.create(), type);
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component, const TypeInfo& type) {
    STEPBACK_ASSERT(!destroyedOrDying() && !scene_->tearingDown(),
                    "components are added only to an object that is not destroyed or being destroyed");
    Component* c = component.get();
    // Owner, type and sequence are set before RunLifecycle, so hooks can already use them.
    c->owner_ = this;
    c->type_ = &type;
    c->sequence_ = scene_->NextSequence();
    components_.push_back(std::move(component));
    if (c->interfaceNode_) TouchInterface();
    scene_->RunLifecycle(*c);
    return c;
}

bool GameObject::hasInterfaceNode() const {
    for (auto& c : components_)
        if (c->interfaceNode_) return true;
    return false;
}

Component* GameObject::GetComponent(const TypeInfo& type) const {
    for (auto& c : components_)
        if (!c->destroyed_ && (type.isInstance ? type.isInstance(*c) : c->type().IsA(type))) return c.get();
    return nullptr;
}

}  // namespace engine
