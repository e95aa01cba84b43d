/*
 * Picks the world matrix a submesh is drawn with: its bone's, or the renderer's own when the list
 * is too short or the entry is null.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/core/Transform.h"

namespace engine {

Mat4 SkinnedMeshRenderer::SubMeshMatrix(int index) const {
    if (index >= 0 && index < int(bones.size()) && bones[std::size_t(index)])
        return bones[std::size_t(index)]->localToWorldMatrix();
    return transform().localToWorldMatrix();
}

void SkinnedMeshRenderer::Reflect(TypeBuilder<SkinnedMeshRenderer>& t) {
    t.Base<MeshRenderer>().Field("bones", &SkinnedMeshRenderer::bones);
}

}  // namespace engine
