#pragma once
// Gives the height fog the chapter's own look: whichever of m_skyMaterials the scene shows,
// the fog draws with the fog material of the same index. The game flow picks the sky by stage
// slot, so the fog follows the chapter without the flow knowing about it.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
class Material;
}  // namespace engine
class PostProcessHeightFog;

class ChapterFogLook : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<ChapterFogLook>& t);

    PostProcessHeightFog* m_heightFog = nullptr;
    std::vector<engine::Material*> m_skyMaterials;
    std::vector<engine::Material*> m_fogMaterials;

    void LateUpdate() override;
};
