#pragma once
// Base of everything attached to a scene object. The engine calls the hooks below; the order of a
// frame is written down in World.h.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider;        // physics module
struct Collision;      // physics module
class RenderTexture;   // render module
struct TypeInfo;

class Component {
public:
    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    const TypeInfo& type() const { return *type_; }
    const std::string& name() const;  // the object's name

    // A disabled component gets no per-frame calls; OnDisable/OnEnable run on change.
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // Lifecycle hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnCollisionEnter(Collision& /*collision*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationQuit() {}
    // Full-screen image effect of a camera's object: read `source`, write `destination`.
    virtual void OnRenderImage(RenderTexture& /*source*/, RenderTexture& /*destination*/) {}
    // Called on the components of a camera's object just before that camera draws.
    virtual void OnPreRender() {}
    // True when OnRenderImage is overridden and should be called by the renderer.
    virtual bool HasImageEffect() const { return false; }

    // Routines. Deactivating the object ends all routines and pending invokes of its components.
    Coroutine StartCoroutine(Routine routine);
    Coroutine StartCoroutine(std::string_view routineName);  // a routine registered by name
    void StopCoroutine(Coroutine& handle);                    // also clears the handle
    void StopCoroutine(std::string_view routineName);         // every routine started by that name
    void StopAllCoroutines();
    // Calls the registered method `methodName` after `delaySeconds` of scaled time.
    void Invoke(std::string_view methodName, float delaySeconds);
    void CancelInvoke();
    void CancelInvoke(std::string_view methodName);
    bool IsInvoking(std::string_view methodName) const;
    // Calls a registered method now; false if the type has none of that name.
    bool SendMessage(std::string_view methodName);

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;

    // Part of the interface tree (rect transforms, canvases, canvas groups, graphics): a change of
    // its activity, enabled state or place in the hierarchy marks the tree for a rebuild.
    bool interfaceNode() const { return interfaceNode_; }

    // Lifecycle bookkeeping (read by the engine and tests).
    bool awoken() const { return awoken_; }
    bool started() const { return started_; }
    unsigned long long sequence() const { return sequence_; }

protected:
    void MarkInterfaceNode() { interfaceNode_ = true; }

private:
    friend class GameObject;
    friend class Scene;
    GameObject* owner_ = nullptr;
    const TypeInfo* type_ = nullptr;
    unsigned long long sequence_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool destroyed_ = false;
    bool inLiveList_ = false;
    bool pendingDestroy_ = false;
    bool interfaceNode_ = false;
    std::size_t liveIndex_ = 0;
};

// Grows whenever the interface trees of any scene may have changed shape (an interface node
// came, went, was switched on or off, or moved in the hierarchy); the interface walks its cached
// tree while this stays the same.
std::uint64_t InterfaceRevision();
void TouchInterface();

using Behaviour = Component;

}  // namespace engine

#include "engine/core/GameObject.h"

namespace engine {
template <class T> T* Component::GetComponent() const { return owner_->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner_->GetComponentInChildren<T>(includeInactive);
}
}  // namespace engine
