/*
 * Gives every submesh the object's own world matrix, whatever index is asked for, and registers
 * the mesh, outline and batching fields.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Transform.h"

namespace engine {

Mat4 MeshRenderer::SubMeshMatrix(int) const { return transform().localToWorldMatrix(); }

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& t) {
    t.Base<Renderer>().Field("mesh", &MeshRenderer::mesh).Field("outline", &MeshRenderer::outline)
        .Field("staticBatching", &MeshRenderer::staticBatching);
}

}  // namespace engine
