#pragma once
// Triangle meshes made in code: the game's geometry is built from these shapes, so it needs no
// model files. Front faces wind counter-clockwise around their outward normal.
//
// Built-in shapes by name (Mesh::Builtin), sized like the usual engine primitives:
//   "Cube" (1 x 1 x 1), "Sphere" (diameter 1), "Cylinder" (diameter 1, height 2),
//   "Capsule" (diameter 1, height 2), "Plane" (10 x 10 on XZ, facing +Y), "Quad" (1 x 1 on XY,
//   facing -Z, toward a camera looking along +Z), "Cone" (base diameter 1, height 1, tip up),
//   "Torus" (ring radius 0.5, tube radius 0.15, around Y), "Ring" (flat, radii 0.3..0.5, facing +Y).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

class Mesh {
public:
    // A range of `indices` drawn with one material (material i draws submesh i).
    struct SubMesh {
        std::uint32_t firstIndex = 0;
        std::uint32_t indexCount = 0;
    };

    Mesh() = default;
    Mesh(const Mesh& other);             // the copy gets its own GL buffers when drawn
    Mesh& operator=(const Mesh& other);
    ~Mesh();

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }

    // Vertex data; normals and uvs are as long as positions (filled with defaults if not).
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<std::uint32_t> indices;
    std::vector<SubMesh> submeshes;  // empty: one submesh over every index

    int subMeshCount() const { return submeshes.empty() ? 1 : int(submeshes.size()); }
    SubMesh GetSubMesh(int i) const;
    // Call after editing the vertex data: recomputes bounds and re-uploads on the next draw.
    void MarkChanged();
    // Smooth normals from the triangles (shared positions average their faces).
    void RecalculateNormals();
    Vec3 boundsMin() const { return boundsMin_; }
    Vec3 boundsMax() const { return boundsMax_; }

    // Appends `part` transformed by `m` as a new submesh (or into `submesh` if it exists).
    void Append(const Mesh& part, const Mat4& m, int submesh = -1);

    // Shapes. Segment counts go around, ring counts go from pole to pole. The defaults keep
    // curved shapes smooth under outlines at phone sizes while staying cheap on software GL.
    static Mesh Box(Vec3 size = Vec3(1.f));
    static Mesh Sphere(float radius = 0.5f, int segments = 20, int rings = 10);
    static Mesh Cylinder(float radius = 0.5f, float height = 2.f, int segments = 20);
    static Mesh Capsule(float radius = 0.5f, float height = 2.f, int segments = 20, int rings = 10);
    static Mesh Plane(Vec2 size = Vec2(10.f), int divisions = 10);
    static Mesh Quad(Vec2 size = Vec2(1.f));
    static Mesh Cone(float radius = 0.5f, float height = 1.f, int segments = 20);
    static Mesh Torus(float radius = 0.5f, float tube = 0.15f, int segments = 24, int sides = 12);
    static Mesh Ring(float innerRadius = 0.3f, float outerRadius = 0.5f, int segments = 40);

    // A process-wide built-in shape by name (see the list above); nullptr for an unknown name.
    static const Mesh* Builtin(std::string_view name);
    static const std::vector<std::string>& BuiltinNames();

    // GL slot of the backend (buffers, and the revision and device they belong to).
    mutable std::uint32_t gpuVao = 0, gpuVbo = 0, gpuIbo = 0;
    mutable std::uint32_t gpuGeneration = 0;
    mutable std::uint64_t gpuRevision = 0;
    std::uint64_t revision() const { return revision_; }

private:
    void ReleaseGpu() const;
    std::string name_;
    Vec3 boundsMin_{0.f}, boundsMax_{0.f};
    std::uint64_t revision_ = 1;
};

// Scene files name meshes; they are looked up in the asset store (built-ins included). A
// `Mesh*` field gets the world's own editable copy of a built-in shape, a `const Mesh*` field
// the shared one.
template <> struct FieldCodec<Mesh*> {
    static Json Save(const Mesh* m);
    static void Load(const Json& j, Mesh*& v, LoadContext& ctx);
};
template <> struct FieldCodec<const Mesh*> {
    static Json Save(const Mesh* m);
    static void Load(const Json& j, const Mesh*& v, LoadContext& ctx);
};

}  // namespace engine
