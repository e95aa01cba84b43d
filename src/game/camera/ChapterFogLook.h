#pragma once
// Gives the height fog the chapter's own look: whichever of m_skyMaterials the scene shows,
// the fog draws with the fog material of the same index. The game flow picks the sky by stage
// slot, so the fog follows the chapter without the flow knowing about it. With m_camera set,
// that camera's background colour becomes the chapter's fog colour too: a camera that looks
// down on the stage from above never shows the sky, so it can clear to that colour instead
// of drawing a sky nobody sees.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
class Camera;
class Material;
}  // namespace engine
class PostProcessHeightFog;

class ChapterFogLook : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<ChapterFogLook>& t);

    PostProcessHeightFog* m_heightFog = nullptr;
    engine::Camera* m_camera = nullptr;  // may be empty
    std::vector<engine::Material*> m_skyMaterials;
    std::vector<engine::Material*> m_fogMaterials;

    void LateUpdate() override;
};
