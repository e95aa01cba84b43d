#pragma once
// Draws a mesh with the renderer's materials (material i draws submesh i; submeshes beyond the
// last material use the last one).
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

class MeshRenderer : public Renderer {
public:
    MeshRenderer() : Renderer(Kind::Mesh) {}

    const Mesh* mesh = nullptr;
    bool outline = true;  // false: skip the outline pass even if the material asks for one
    // Stage geometry that rarely moves (floors, walls): the renderer merges every such mesh
    // that shares a material into one draw, rebuilt only when one of them moves, changes or
    // comes and goes. Single-submesh meshes with a shared material only; others draw alone.
    bool staticBatching = false;

    // World matrix that submesh `index` is drawn with.
    virtual Mat4 SubMeshMatrix(int index) const;

    static void Reflect(TypeBuilder<MeshRenderer>& t);
};

}  // namespace engine
