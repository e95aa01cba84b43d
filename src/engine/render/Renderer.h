#pragma once
// Base of everything drawn in the world with materials (mesh, sprite, particle and trail
// renderers).
//
// sharedMaterials are the assets. material()/materials() return this renderer's own copies,
// made on first access, so writes to them never reach another renderer that shares the asset.
// Assigning a material (SetMaterial, SetSharedMaterial, ...) drops that slot's copy.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Material.h"

namespace engine {

class Renderer : public Component {
public:
    ~Renderer() override;

    // The assets, one per submesh.
    Material* sharedMaterial() const { return shared_.empty() ? nullptr : shared_[0]; }
    const std::vector<Material*>& sharedMaterials() const { return shared_; }
    void SetSharedMaterial(Material* m);
    void SetSharedMaterials(std::vector<Material*> list);

    // This renderer's own copies (made now if missing); nullptr when the slot has no material.
    Material* material();
    Material* material(int index);
    const std::vector<Material*>& materials();
    void SetMaterial(Material* m) { SetSharedMaterial(m); }
    void SetMaterials(std::vector<Material*> list) { SetSharedMaterials(std::move(list)); }
    bool HasInstance(int index) const;

    // What is drawn in slot i: the copy if one was made, else the asset.
    const Material* DrawMaterial(int index) const;
    int materialCount() const { return int(shared_.size()); }

    // Transparent objects with a higher order draw later (on top) at equal queue.
    int sortingOrder = 0;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Reflect(TypeBuilder<Renderer>& t);

    enum class Kind { Mesh, Sprite, Particles, Trail };
    Kind rendererKind() const { return kind_; }

protected:
    explicit Renderer(Kind kind) : kind_(kind) {}

    std::vector<Material*> shared_;

private:
    Kind kind_;
    void DropInstance(std::size_t i);
    std::vector<std::unique_ptr<Material>> instances_;
    std::vector<Material*> instanceView_;
};

}  // namespace engine
