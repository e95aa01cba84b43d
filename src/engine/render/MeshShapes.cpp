// The built-in shapes of Mesh. Every triangle winds counter-clockwise around its outward normal.
#include <algorithm>
#include <cmath>

#include "engine/render/Mesh.h"

namespace engine {

namespace {

// Appends to a mesh it only refers to, so the mesh must outlive it. The three vertex arrays grow
// together, which lets one index name a position, its normal and its uv.
struct Builder {
    Mesh& m;
    std::uint32_t Vertex(Vec3 p, Vec3 n, Vec2 uv) {
        m.positions.push_back(p);
        m.normals.push_back(n);
        m.uvs.push_back(uv);
        return std::uint32_t(m.positions.size() - 1);
    }
    // Takes the corners as given. The caller's order alone decides which way the triangle faces,
    // so swapping two arguments turns it around.
    void Tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) { m.indices.insert(m.indices.end(), {a, b, c}); }
};

// Rows of a lat-long grid (each row `segments + 1` vertices) joined so that normals point out
// when rows run top to bottom and columns turn from +X toward +Z.
void JoinRows(Builder& b, std::uint32_t first, int rows, int segments) {
    // One more column than there are segments: the last column repeats the place of the first but
    // carries u = 1 instead of 0, so the texture does not run backwards across the seam.
    std::uint32_t stride = std::uint32_t(segments + 1);
    for (int r = 0; r + 1 < rows; ++r)
        for (int s = 0; s < segments; ++s) {
            // With 4 segments the stride is 5, so from first = 0 the cell at row 1, column 2 has a
            // = 7, bb = 12, c = 13 and d = 8. At a row that shrinks to a pole, one of the two
            // triangles has zero area.
            std::uint32_t a = first + std::uint32_t(r) * stride + std::uint32_t(s);
            std::uint32_t bb = a + stride, c = bb + 1, d = a + 1;
            b.Tri(a, c, bb);
            b.Tri(a, d, c);
        }
}

}  // namespace

// Builds each face from its own four vertices, 24 in all, because a corner shared by three faces
// could not hold three flat normals.
Mesh Mesh::Box(Vec3 size) {
    Mesh m;
    Builder b{m};
    struct Face { Vec3 n, u, v; };
    // Each row must keep u cross v equal to n, for example Y cross Z = X in the first. The corner
    // order below relies on it; swapping u and v in a row would turn that face inward.
    const Face faces[6] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    };
    Vec3 h = size * 0.5f;
    for (const Face& f : faces) {
        // The axes are scaled component by component, so c is the face centre and u and v reach
        // from there to its edges. For size (2, 4, 6) the +X face has c = (1, 0, 0), u = (0, 2, 0)
        // and v = (0, 0, 3).
        Vec3 c = f.n * h, u = f.u * h, v = f.v * h;
        std::uint32_t i0 = b.Vertex(c - u - v, f.n, {0, 0});
        std::uint32_t i1 = b.Vertex(c + u - v, f.n, {1, 0});
        std::uint32_t i2 = b.Vertex(c + u + v, f.n, {1, 1});
        std::uint32_t i3 = b.Vertex(c - u + v, f.n, {0, 1});
        b.Tri(i0, i1, i2);
        b.Tri(i0, i2, i3);
    }
    m.MarkChanged();
    return m;
}

// Lays out rings + 1 rows from the top pole to the bottom one and lets JoinRows connect them.
// Fewer than 3 segments would enclose no volume, and a single ring would leave just the two poles,
// so both counts are raised to a minimum.
Mesh Mesh::Sphere(float radius, int segments, int rings) {
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    Mesh m;
    Builder b{m};
    for (int r = 0; r <= rings; ++r) {
        float theta = kPi * float(r) / float(rings);
        // Exact poles: rounding in sin(pi) would leave slivers facing random ways.
        float st = (r == 0 || r == rings) ? 0.f : std::sin(theta);
        float ct = r == 0 ? 1.f : r == rings ? -1.f : std::cos(theta);
        for (int s = 0; s <= segments; ++s) {
            float phi = 2.f * kPi * float(s) / float(segments);
            // A unit vector from the centre serves as the normal and, scaled by radius, as the
            // position.
            Vec3 n(st * std::cos(phi), ct, st * std::sin(phi));
            b.Vertex(n * radius, n, {float(s) / float(segments), 1.f - float(r) / float(rings)});
        }
    }
    JoinRows(b, 0, rings + 1, segments);
    m.MarkChanged();
    return m;
}

Mesh Mesh::Capsule(float radius, float height, int segments, int rings) {
    segments = std::max(segments, 3);
    int half = std::max(rings / 2, 1);
    float cyl = std::max(height - 2.f * radius, 0.f);
    Mesh m;
    Builder b{m};
    int rows = 0;
    for (int hemi = 0; hemi < 2; ++hemi) {
        float offset = hemi == 0 ? cyl * 0.5f : -cyl * 0.5f;
        for (int r = 0; r <= half; ++r) {
            // Runs from 0 to a quarter turn in the upper half and on to a half turn in the lower.
            // Both halves have a row at the equator, and the strip JoinRows puts between those two
            // rows is the cylinder wall.
            float theta = kPi * 0.5f * (float(hemi) + float(r) / float(half));
            bool top = hemi == 0 && r == 0, bottom = hemi == 1 && r == half;
            float st = (top || bottom) ? 0.f : std::sin(theta);
            float ct = top ? 1.f : bottom ? -1.f : std::cos(theta);
            for (int s = 0; s <= segments; ++s) {
                float phi = 2.f * kPi * float(s) / float(segments);
                Vec3 n(st * std::cos(phi), ct, st * std::sin(phi));
                Vec3 p = n * radius + Vec3(0.f, offset, 0.f);
                b.Vertex(p, n, {float(s) / float(segments), 0.5f + p.y / std::max(height, 1e-4f)});
            }
            ++rows;
        }
    }
    // Rows is 2 * (half + 1) here: rings = 8 gives half = 4 and 10 rows.
    JoinRows(b, 0, rows, segments);
    m.MarkChanged();
    return m;
}

// The side and each cap have separate vertices, since the rim needs a horizontal normal for the
// side and a vertical one for the cap.
Mesh Mesh::Cylinder(float radius, float height, int segments) {
    segments = std::max(segments, 3);
    Mesh m;
    Builder b{m};
    float h = height * 0.5f;
    // Side: bottom and top vertex per column.
    for (int s = 0; s <= segments; ++s) {
        float phi = 2.f * kPi * float(s) / float(segments);
        Vec3 n(std::cos(phi), 0.f, std::sin(phi));
        float u = float(s) / float(segments);
        b.Vertex(n * radius + Vec3(0, -h, 0), n, {u, 0});
        b.Vertex(n * radius + Vec3(0, h, 0), n, {u, 1});
    }
    for (int s = 0; s < segments; ++s) {
        // Columns are stored as bottom, top pairs, so column s starts at 2 * s; column 3 has its
        // bottom at 6 and its top at 7.
        std::uint32_t bot = std::uint32_t(2 * s), top = bot + 1, bot1 = bot + 2, top1 = bot + 3;
        b.Tri(bot, top, bot1);
        b.Tri(bot1, top, top1);
    }
    // Caps.
    for (int cap = 0; cap < 2; ++cap) {
        float y = cap == 0 ? h : -h;
        Vec3 n(0, cap == 0 ? 1.f : -1.f, 0);
        std::uint32_t c = b.Vertex({0, y, 0}, n, {0.5f, 0.5f});
        std::uint32_t first = std::uint32_t(m.positions.size());
        for (int s = 0; s <= segments; ++s) {
            float phi = 2.f * kPi * float(s) / float(segments);
            float x = std::cos(phi), z = std::sin(phi);
            b.Vertex({x * radius, y, z * radius}, n, {0.5f + 0.5f * x, 0.5f + 0.5f * z});
        }
        for (int s = 0; s < segments; ++s) {
            std::uint32_t p = first + std::uint32_t(s);
            // Going from p to p + 1 turns from +X toward +Z, which is clockwise seen from above.
            // The top cap therefore takes the pair reversed and the bottom cap takes it as it
            // comes.
            if (cap == 0) b.Tri(c, p + 1, p);
            else b.Tri(c, p, p + 1);
        }
    }
    m.MarkChanged();
    return m;
}

// Each side segment has three vertices of its own, because the tip has no single normal that would
// suit all segments.
Mesh Mesh::Cone(float radius, float height, int segments) {
    segments = std::max(segments, 3);
    Mesh m;
    Builder b{m};
    float h = height * 0.5f;
    for (int s = 0; s < segments; ++s) {
        float phi0 = 2.f * kPi * float(s) / float(segments);
        float phi1 = 2.f * kPi * float(s + 1) / float(segments);
        float mid = 0.5f * (phi0 + phi1);
        auto sideNormal = [&](float phi) {
            // Perpendicular to the slope, which runs outward by radius while it drops by height.
            // With radius 3 and height 4 the normal is 0.8 outward and 0.6 up.
            return glm::normalize(Vec3(std::cos(phi) * height, radius, std::sin(phi) * height));
        };
        std::uint32_t a = b.Vertex({std::cos(phi0) * radius, -h, std::sin(phi0) * radius}, sideNormal(phi0),
                                   {float(s) / float(segments), 0});
        // The tip takes the normal and the u of the middle of its segment, halfway between the two
        // base corners.
        std::uint32_t tip = b.Vertex({0, h, 0}, sideNormal(mid), {(float(s) + 0.5f) / float(segments), 1});
        std::uint32_t c = b.Vertex({std::cos(phi1) * radius, -h, std::sin(phi1) * radius}, sideNormal(phi1),
                                   {float(s + 1) / float(segments), 0});
        b.Tri(a, tip, c);
    }
    Vec3 down(0, -1, 0);
    std::uint32_t center = b.Vertex({0, -h, 0}, down, {0.5f, 0.5f});
    std::uint32_t first = std::uint32_t(m.positions.size());
    for (int s = 0; s <= segments; ++s) {
        float phi = 2.f * kPi * float(s) / float(segments);
        float x = std::cos(phi), z = std::sin(phi);
        b.Vertex({x * radius, -h, z * radius}, down, {0.5f + 0.5f * x, 0.5f + 0.5f * z});
    }
    for (int s = 0; s < segments; ++s) b.Tri(center, first + std::uint32_t(s), first + std::uint32_t(s) + 1);
    m.MarkChanged();
    return m;
}

// A grid in the XZ plane facing +Y, where size.y is the extent along Z. With divisions = 2 it has
// 9 vertices and 8 triangles; values below 1 are raised to 1 to avoid dividing by zero.
Mesh Mesh::Plane(Vec2 size, int divisions) {
    divisions = std::max(divisions, 1);
    Mesh m;
    Builder b{m};
    for (int j = 0; j <= divisions; ++j)
        for (int i = 0; i <= divisions; ++i) {
            float u = float(i) / float(divisions), v = float(j) / float(divisions);
            b.Vertex({(u - 0.5f) * size.x, 0.f, (v - 0.5f) * size.y}, {0, 1, 0}, {u, v});
        }
    std::uint32_t stride = std::uint32_t(divisions + 1);
    for (int j = 0; j < divisions; ++j)
        for (int i = 0; i < divisions; ++i) {
            std::uint32_t a = std::uint32_t(j) * stride + std::uint32_t(i);
            std::uint32_t bb = a + 1, c = a + stride + 1, d = a + stride;
            b.Tri(a, c, bb);
            b.Tri(a, d, c);
        }
    m.MarkChanged();
    return m;
}

// Stands in the XY plane and faces -Z, so the corners are joined in the order that is clockwise
// when seen from +Z.
Mesh Mesh::Quad(Vec2 size) {
    Mesh m;
    Builder b{m};
    Vec3 n(0, 0, -1);
    float x = size.x * 0.5f, y = size.y * 0.5f;
    std::uint32_t a = b.Vertex({-x, -y, 0}, n, {0, 0});
    std::uint32_t bb = b.Vertex({x, -y, 0}, n, {1, 0});
    std::uint32_t c = b.Vertex({x, y, 0}, n, {1, 1});
    std::uint32_t d = b.Vertex({-x, y, 0}, n, {0, 1});
    b.Tri(a, c, bb);
    b.Tri(a, d, c);
    m.MarkChanged();
    return m;
}

// Radius reaches to the middle of the tube, so the outer edge lies at radius + tube. The first
// column is repeated in both directions, giving each seam its own u or v.
Mesh Mesh::Torus(float radius, float tube, int segments, int sides) {
    segments = std::max(segments, 3);
    sides = std::max(sides, 3);
    Mesh m;
    Builder b{m};
    for (int i = 0; i <= segments; ++i) {
        float phi = 2.f * kPi * float(i) / float(segments);
        Vec3 out(std::cos(phi), 0.f, std::sin(phi));
        for (int j = 0; j <= sides; ++j) {
            float theta = 2.f * kPi * float(j) / float(sides);
            Vec3 n = out * std::cos(theta) + Vec3(0, 1, 0) * std::sin(theta);
            b.Vertex(out * radius + n * tube, n, {float(i) / float(segments), float(j) / float(sides)});
        }
    }
    // Vertices run around the tube first, so one step along the ring skips sides + 1 of them.
    std::uint32_t stride = std::uint32_t(sides + 1);
    for (int i = 0; i < segments; ++i)
        for (int j = 0; j < sides; ++j) {
            std::uint32_t a = std::uint32_t(i) * stride + std::uint32_t(j);
            std::uint32_t bb = a + stride, c = bb + 1, d = a + 1;
            b.Tri(a, d, bb);
            b.Tri(bb, d, c);
        }
    m.MarkChanged();
    return m;
}

// Lies flat in the XZ plane, with v running from 0 at the inner edge to 1 at the outer.
Mesh Mesh::Ring(float innerRadius, float outerRadius, int segments) {
    segments = std::max(segments, 3);
    Mesh m;
    Builder b{m};
    // Both faces, so a flat ring reads from above and below.
    for (int side = 0; side < 2; ++side) {
        Vec3 n(0, side == 0 ? 1.f : -1.f, 0);
        // The second face starts after the 2 * (segments + 1) vertices of the first, at 8 for 3
        // segments. They are not shared, as the normals are opposite.
        std::uint32_t first = std::uint32_t(m.positions.size());
        for (int s = 0; s <= segments; ++s) {
            float phi = 2.f * kPi * float(s) / float(segments);
            Vec3 d(std::cos(phi), 0.f, std::sin(phi));
            float u = float(s) / float(segments);
            b.Vertex(d * innerRadius, n, {u, 0});
            b.Vertex(d * outerRadius, n, {u, 1});
        }
        for (int s = 0; s < segments; ++s) {
            std::uint32_t in0 = first + std::uint32_t(2 * s), out0 = in0 + 1, in1 = in0 + 2, out1 = in0 + 3;
            if (side == 0) {
                b.Tri(in0, out1, out0);
                b.Tri(in0, in1, out1);
            } else {
                b.Tri(in0, out0, out1);
                b.Tri(in0, out1, in1);
            }
        }
    }
    m.MarkChanged();
    return m;
}

}  // namespace engine
