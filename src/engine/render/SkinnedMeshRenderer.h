#pragma once
// A mesh renderer whose submeshes follow bones: submesh i is drawn with the world matrix of
// bones[i] (when set) instead of the renderer's own. Characters built from shape parts animate
// by moving the bone transforms, while the whole body stays one renderer with one material.
#include <vector>

#include "engine/render/MeshRenderer.h"

namespace engine {

class SkinnedMeshRenderer : public MeshRenderer {
public:
    std::vector<Transform*> bones;

    Mat4 SubMeshMatrix(int index) const override;

    static void Reflect(TypeBuilder<SkinnedMeshRenderer>& t);
};

}  // namespace engine
