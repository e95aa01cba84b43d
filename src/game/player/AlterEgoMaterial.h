#pragma once
// Gives the alter ego's model its own look on its first frame.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
class Material;
class SkinnedMeshRenderer;
}  // namespace engine

class AlterEgoMaterial : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<AlterEgoMaterial>& t);

    engine::Material* m_mtrlB_false = nullptr;
    engine::SkinnedMeshRenderer* m_skinMeshRdr = nullptr;

    void Awake() override;
    void Start() override;
};
