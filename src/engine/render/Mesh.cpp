/*
 * Holds the editing side of triangle meshes: copying, bounds, normals, merging parts, the shared
 * built-in shapes and loading by name. Vertex data is public, so edits must end with MarkChanged,
 * which evens out the array lengths, recomputes bounds and raises the revision; RecalculateNormals
 * and Append do this themselves. GL handles belong to one mesh and one device generation, and
 * copies never share them.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "engine/render/Assets.h"
#include "engine/render/gl/GLDevice.h"

namespace engine {

// The GL handles are left out and keep their zero defaults; sharing them would make both
// destructors release the same buffers.
Mesh::Mesh(const Mesh& other)
    : positions(other.positions), normals(other.normals), uvs(other.uvs), indices(other.indices),
      submeshes(other.submeshes), name_(other.name_), boundsMin_(other.boundsMin_),
      boundsMax_(other.boundsMax_) {}

Mesh& Mesh::operator=(const Mesh& other) {
    if (this == &other) return *this;
    ReleaseGpu();
    positions = other.positions;
    normals = other.normals;
    uvs = other.uvs;
    indices = other.indices;
    submeshes = other.submeshes;
    name_ = other.name_;
    boundsMin_ = other.boundsMin_;
    boundsMax_ = other.boundsMax_;
    ++revision_;
    return *this;
}

Mesh::~Mesh() { ReleaseGpu(); }

// Handles are released only on the device generation that made them, since in a newer context the
// same numbers could name other objects. They are zeroed in either case.
void Mesh::ReleaseGpu() const {
    if (GLDevice* d = GLDevice::Current(); d && gpuGeneration == d->generation()) d->ReleaseMesh(*this);
    gpuVao = gpuVbo = gpuIbo = 0;
    gpuGeneration = 0;
}

Mesh::SubMesh Mesh::GetSubMesh(int i) const {
    if (submeshes.empty()) return SubMesh{0, std::uint32_t(indices.size())};
    // An index out of range picks the nearest submesh: with 3 submeshes, 7 gives the last one.
    i = std::clamp(i, 0, int(submeshes.size()) - 1);
    return submeshes[std::size_t(i)];
}

void Mesh::MarkChanged() {
    // Also cuts arrays that are too long. Existing entries stay; only the added ones get the
    // default.
    normals.resize(positions.size(), Vec3(0.f, 1.f, 0.f));
    uvs.resize(positions.size(), Vec2(0.f));
    if (positions.empty()) {
        boundsMin_ = boundsMax_ = Vec3(0.f);
    } else {
        // Starts from a real vertex, not zero, so a mesh away from the origin does not get bounds
        // stretched to include it.
        boundsMin_ = boundsMax_ = positions[0];
        for (const Vec3& p : positions) {
            boundsMin_ = glm::min(boundsMin_, p);
            boundsMax_ = glm::max(boundsMax_, p);
        }
    }
    ++revision_;
}

void Mesh::RecalculateNormals() {
    // Faces are averaged over vertices that share a position, so seams stay smooth.
    std::map<std::tuple<float, float, float>, Vec3> sum;
    // Positions must match exactly to share a normal; vertices a rounding error apart are smoothed
    // separately.
    auto key = [](const Vec3& p) { return std::make_tuple(p.x, p.y, p.z); };
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const Vec3& a = positions[indices[i]];
        const Vec3& b = positions[indices[i + 1]];
        const Vec3& c = positions[indices[i + 2]];
        // Not normalised, so larger triangles weigh more: a right triangle with legs 2 and 3 adds
        // a vector of length 6, one with legs 1 and 1 a length of 1.
        Vec3 n = glm::cross(b - a, c - a);
        sum[key(a)] += n;
        sum[key(b)] += n;
        sum[key(c)] += n;
    }
    normals.resize(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        Vec3 n = sum[key(positions[i])];
        float len = glm::length(n);
        // Vertices in no triangle, or whose faces cancel out, point up instead of dividing by
        // zero.
        normals[i] = len > 1e-12f ? n / len : Vec3(0.f, 1.f, 0.f);
    }
    MarkChanged();
}

void Mesh::Append(const Mesh& part, const Mat4& m, int submesh) {
    // Taken before any vertex is added; it offsets the part's indices to its new vertices.
    std::uint32_t base = std::uint32_t(positions.size());
    // The inverse transpose keeps normals perpendicular under uneven scale: with scale (2, 1, 1),
    // the direction (1, 1, 0) becomes (0.5, 1, 0) before normalising.
    glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
    // True for an odd number of flipped axes, such as scale (-1, 1, 1), which reverses the
    // winding.
    bool mirrored = glm::determinant(glm::mat3(m)) < 0.f;
    for (std::size_t i = 0; i < part.positions.size(); ++i) {
        positions.push_back(Vec3(m * Vec4(part.positions[i], 1.f)));
        Vec3 n = i < part.normals.size() ? part.normals[i] : Vec3(0.f, 1.f, 0.f);
        Vec3 tn = nm * n;
        float len = glm::length(tn);
        normals.push_back(len > 1e-12f ? tn / len : n);
        uvs.push_back(i < part.uvs.size() ? part.uvs[i] : Vec2(0.f));
    }
    // Existing geometry becomes explicit submeshes before anything is added.
    if (submeshes.empty() && !indices.empty()) submeshes.push_back({0, std::uint32_t(indices.size())});

    std::vector<std::uint32_t> added;
    added.reserve(part.indices.size());
    for (std::size_t i = 0; i + 2 < part.indices.size(); i += 3) {
        std::uint32_t a = part.indices[i] + base, b = part.indices[i + 1] + base, c = part.indices[i + 2] + base;
        if (mirrored) std::swap(b, c);  // a mirrored part would otherwise turn inside out
        added.insert(added.end(), {a, b, c});
    }

    if (submesh >= 0 && submesh < int(submeshes.size())) {
        // Insert into the existing range and shift the later ranges.
        SubMesh& s = submeshes[std::size_t(submesh)];
        // Adding 12 indices to the first of {0, 36} and {36, 60} inserts at 36 and gives {0, 48}
        // and {48, 60}. This relies on submeshes being stored in index order, as the ranges after
        // this one all move.
        std::uint32_t at = s.firstIndex + s.indexCount;
        indices.insert(indices.begin() + at, added.begin(), added.end());
        s.indexCount += std::uint32_t(added.size());
        for (std::size_t k = std::size_t(submesh) + 1; k < submeshes.size(); ++k)
            submeshes[k].firstIndex += std::uint32_t(added.size());
    } else {
        // Built before the insert, so firstIndex is the old end of the list. With one submesh
        // present and submesh = 3, two empty ranges are added first and the part lands at 3; -1
        // just appends.
        SubMesh s{std::uint32_t(indices.size()), std::uint32_t(added.size())};
        indices.insert(indices.end(), added.begin(), added.end());
        // Missing submeshes in between stay empty ranges.
        while (submesh > int(submeshes.size())) submeshes.push_back({s.firstIndex, 0});
        submeshes.push_back(s);
    }
    MarkChanged();
}

namespace {
// Names are listed apart because the map sorts its keys. Map nodes do not move, so pointers to the
// meshes stay valid, and std::less<> lets a string_view be looked up without building a string.
struct BuiltinSet {
    std::vector<std::string> names{"Cube", "Sphere", "Cylinder", "Capsule", "Plane",
                                   "Quad", "Cone",   "Torus",    "Ring"};
    std::map<std::string, Mesh, std::less<>> meshes;
    BuiltinSet() {
        meshes.emplace("Cube", Mesh::Box());
        meshes.emplace("Sphere", Mesh::Sphere());
        meshes.emplace("Cylinder", Mesh::Cylinder());
        meshes.emplace("Capsule", Mesh::Capsule());
        meshes.emplace("Plane", Mesh::Plane());
        meshes.emplace("Quad", Mesh::Quad());
        meshes.emplace("Cone", Mesh::Cone());
        meshes.emplace("Torus", Mesh::Torus());
        meshes.emplace("Ring", Mesh::Ring());
        // Each mesh carries its key as its name, so a saved reference finds it again.
        for (auto& [n, m] : meshes) m.SetName(n);
    }
};
BuiltinSet& Builtins() {
    // Built on first use, then shared by the whole process.
    static BuiltinSet set;
    return set;
}
}  // namespace

const Mesh* Mesh::Builtin(std::string_view name) {
    auto& set = Builtins();
    // An alias only: the mesh found is named "Cube", and that is what gets saved.
    if (name == "Box") name = "Cube";
    auto it = set.meshes.find(name);
    return it == set.meshes.end() ? nullptr : &it->second;
}

const std::vector<std::string>& Mesh::BuiltinNames() { return Builtins().names; }

// ---- scene file codec ---------------------------------------------------------------------

Json FieldCodec<Mesh*>::Save(const Mesh* m) { return m ? Json(m->name()) : Json(nullptr); }

void FieldCodec<Mesh*>::Load(const Json& j, Mesh*& v, LoadContext&) {
    v = nullptr;
    if (j.is_null()) return;
    if (!j.is_string()) throw LoadError("expected a mesh name or null");
    std::string name = j.get<std::string>();
    // Asks the store for an editable mesh and does not consult the load context, unlike the const
    // version below.
    v = Assets::Current().FindEditableMesh(name);
    if (!v) throw LoadError("no mesh \"" + name + "\"");
}

Json FieldCodec<const Mesh*>::Save(const Mesh* m) { return m ? Json(m->name()) : Json(nullptr); }

void FieldCodec<const Mesh*>::Load(const Json& j, const Mesh*& v, LoadContext& ctx) {
    v = nullptr;
    if (j.is_null()) return;
    if (!j.is_string()) throw LoadError("expected a mesh name or null");
    std::string name = j.get<std::string>();
    // Assets of the load context come first, so they can hide a shared mesh of the same name.
    const void* found = ctx.FindAsset("mesh", name);
    if (!found) found = Assets::Current().FindMesh(name);
    if (!found) throw LoadError("no mesh \"" + name + "\"");
    v = static_cast<const Mesh*>(found);
}

}  // namespace engine
