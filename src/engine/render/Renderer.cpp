/*
 * Manages a renderer's materials in two parallel lists: shared_ points at assets, instances_ owns
 * private copies made on demand. Asking for material() makes the copy, and drawing prefers it over
 * the asset. Replacing a shared material discards the slot's copy, along with changes made to it.
 * Enabling and disabling move the renderer in and out of its world's RenderSystem.
 */
#include "engine/render/Renderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"
#include "engine/tween/TweenManager.h"

namespace engine {

Renderer::~Renderer() = default;

void Renderer::DropInstance(std::size_t i) {
    if (i >= instances_.size() || !instances_[i]) return;
    // A tween still writing into the copy must not outlive it. (This renderer's world: another
    // world may be current while this one tears down.)
    if (auto* tweens = TweenManager::Find(gameObject().scene().world())) tweens->KillTarget(instances_[i].get(), false);
    instances_[i].reset();
}

void Renderer::SetSharedMaterial(Material* m) {
    if (shared_.empty()) shared_.push_back(m);
    else shared_[0] = m;
    DropInstance(0);
}

void Renderer::SetSharedMaterials(std::vector<Material*> list) {
    // Copies go through DropInstance first, because shrinking the list below would destroy them
    // with their tweens still running.
    for (std::size_t i = 0; i < instances_.size(); ++i) DropInstance(i);
    shared_ = std::move(list);
    instances_.resize(shared_.size());
}

bool Renderer::HasInstance(int index) const {
    return index >= 0 && index < int(instances_.size()) && instances_[std::size_t(index)] != nullptr;
}

Material* Renderer::material() { return material(0); }

Material* Renderer::material(int index) {
    if (index < 0 || index >= int(shared_.size())) return nullptr;
    std::size_t i = std::size_t(index);
    // shared_ can be longer than instances_, since SetSharedMaterial and the reflected "materials"
    // field fill it alone.
    if (instances_.size() < shared_.size()) instances_.resize(shared_.size());
    if (!instances_[i]) {
        if (!shared_[i]) return nullptr;
        instances_[i] = std::make_unique<Material>(*shared_[i]);
    }
    return instances_[i].get();
}

// Makes a private copy for every non-null slot. The returned list is a member rebuilt on each
// call, so adding to it does not change the renderer.
const std::vector<Material*>& Renderer::materials() {
    instanceView_.clear();
    for (int i = 0; i < int(shared_.size()); ++i) instanceView_.push_back(material(i));
    return instanceView_;
}

// Never makes a copy, so drawing leaves untouched renderers on the shared asset.
const Material* Renderer::DrawMaterial(int index) const {
    if (index < 0 || index >= int(shared_.size())) return nullptr;
    std::size_t i = std::size_t(index);
    if (i < instances_.size() && instances_[i]) return instances_[i].get();
    return shared_[i];
}

void Renderer::OnEnable() { RenderSystem::Of(gameObject().scene().world()).Add(this); }

void Renderer::OnDisable() {
    // Find, not Of: disabling during teardown must not add a new RenderSystem to the world.
    if (auto* rs = RenderSystem::Find(gameObject().scene().world())) rs->Remove(this);
}

void Renderer::OnDestroy() {
    // Done here and not left to the destructor, as DropInstance needs the object's scene and world
    // to find the tweens.
    for (std::size_t i = 0; i < instances_.size(); ++i) DropInstance(i);
}

void Renderer::Reflect(TypeBuilder<Renderer>& t) {
    t.Field("materials", &Renderer::shared_).Field("sortingOrder", &Renderer::sortingOrder);
}

}  // namespace engine
