#pragma once
// A scene object: name, tag, layer, activity, a transform and its components.
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Transform.h"

namespace engine {

class Component;
class Scene;
struct TypeInfo;

class GameObject {
public:
    GameObject(Scene& scene, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    // Stored unchecked; LayerMask::Contains matches no number outside 0..31.
    void SetLayer(int layer) { layer_ = layer; }

    // The object's own switch, which can be true while an inactive ancestor keeps
    // activeInHierarchy() false.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& scene() const { return *scene_; }
    GameObject* parent() const;
    std::string path() const;  // "/"-separated names from the scene root

    // Survives a scene switch (moved to the engine's persistent scene).
    void DontDestroyOnLoad();
    // Set on the root of the tree only, so ask the root rather than a child.
    bool dontDestroyOnLoad() const { return dontDestroy_; }

    // Not on a destroyed object, nor on one whose components are being destroyed.
    template <class T> T* AddComponent();
    Component* AddComponent(const TypeInfo& type);
    // Takes ownership; the returned pointer stays owned by this object.
    Component* AddComponent(std::unique_ptr<Component> component, const TypeInfo& type);
    template <class T> T* GetComponent() const;
    template <class T> void GetComponents(std::vector<T*>& out) const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;
    Component* GetComponent(const TypeInfo& type) const;  // first of that type or a subtype
    // Adding a component may reallocate this vector, so don't hold iterators across calls that can
    // run hooks.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Called by Transform when re-parenting may change activity.
    void OnHierarchyActivityMayHaveChanged(bool wasActiveInHierarchy);

    bool destroyed() const { return destroyed_; }
    // Holds a component that belongs to the interface tree.
    bool hasInterfaceNode() const;
    // Destroyed, or going now (its components' OnDestroy are running).
    bool destroyedOrDying() const { return destroyed_ || dying_; }

private:
    friend class Scene;
    friend class Component;
    void Activate();    // effective activity went false -> true
    void Deactivate();  // true -> false

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool dontDestroy_ = false;
    bool destroyed_ = false;
    bool dying_ = false;  // its components' OnDestroy are running
    // Declared before components_, so it is destroyed after them and still exists while their
    // destructors run.
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine

#include "engine/core/TypeRegistry.h"

namespace engine {

template <class T> T* GameObject::AddComponent() {
    static_assert(std::is_base_of_v<Component, T>);
    // Makes sure T has a TypeInfo, since the component keeps a pointer to it.
    const TypeInfo& type = TypeRegistry::Get().Ensure<T>();
    return static_cast<T*>(AddComponent(std::make_unique<T>(), type));
}

template <class T> T* GameObject::GetComponent() const {
    for (auto& c : components_)
        if (!c->destroyed_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T> void GameObject::GetComponents(std::vector<T*>& out) const {
    // Appends to `out` without clearing it, which lets GetComponentsInChildren gather a whole
    // subtree in one vector.
    for (auto& c : components_)
        if (!c->destroyed_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
}

template <class T> T* GameObject::GetComponentInChildren(bool includeInactive) const {
    // An inactive object ends the search of its own branch only; the caller's loop goes on to the
    // next sibling.
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    // Depth first: the first child's whole subtree is searched before the second child.
    for (Transform* c : transform_.children())
        if (T* t = c->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    GetComponents<T>(out);
    for (Transform* c : transform_.children())
        c->gameObject().GetComponentsInChildren<T>(out, includeInactive);
}

template <class T> T* GameObject::GetComponentInParent() const {
    // Starts with this object itself and ignores activity.
    for (const GameObject* o = this; o; o = o->parent())
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
}

}  // namespace engine
