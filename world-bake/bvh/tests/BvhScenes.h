// Test scenes for the hierarchy: generated meshes (boxes, grids, random soups, several sub-meshes), a small OBJ
// reader for the checked-in fixtures, the reference nearest hit by brute force over the input meshes, and a
// nearest-hit walk over the flat arrays as the GPU side walks them.
#pragma once
#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/render/Renderer.h"
#include "world-bake/bvh/BvhRecords.h"
#include "world-bake/bvh/CustomAccelerationStructureBuilder.h"

namespace BvhTest {

using Platform::Vector3;

struct Flat {
    std::vector<PVS::TopBvhNode> top;
    std::vector<PVS::BottomBvhNode> bottom;
    std::vector<PVS::GeometryInstance> instances;
    std::vector<PVS::SubGeometry> geometries;
    std::vector<PVS::Int3> triangles;
    std::vector<Vector3> vertices;
};

inline Flat Build(const std::vector<PVS::BVHInputMesh>& inputs) {
    Flat f;
    PVS::CustomAccelerationStructureBuilder::BuildTree(inputs, f.top, f.bottom, f.instances, f.geometries, f.triangles,
                                                       f.vertices);
    return f;
}

// One sub-mesh per triangle list.
inline std::shared_ptr<Platform::Mesh> MakeMesh(std::string name, std::vector<Vector3> vertices,
                                                const std::vector<std::vector<int>>& subMeshes) {
    auto mesh = std::make_shared<Platform::Mesh>(std::move(name));
    mesh->vertices = std::move(vertices);
    // Scenes of more than 65,535 vertices, and the tests' spoilt indices, need the 32-bit form.
    mesh->SetIndexFormat(Platform::IndexFormat::UInt32);
    std::vector<Platform::SubMeshDescriptor> descriptors;
    std::vector<int> indices;
    for (const auto& list : subMeshes) {
        descriptors.push_back({static_cast<int>(indices.size()), static_cast<int>(list.size()), 0});
        indices.insert(indices.end(), list.begin(), list.end());
    }
    mesh->SetTriangles(std::move(indices));
    mesh->SetSubMeshes(std::move(descriptors));
    return mesh;
}

inline std::shared_ptr<Platform::Mesh> BoxMesh(Vector3 lo, Vector3 hi) {
    std::vector<Vector3> v;
    for (int i = 0; i < 8; ++i)
        v.push_back({(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z});
    return MakeMesh("box", v, {{0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3}});
}

inline std::shared_ptr<Platform::Mesh> GridMesh(int n, float cell) {
    std::vector<Vector3> v;
    std::vector<int> t;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x)
            v.push_back({x * cell, 0.05f * static_cast<float>((x * 7 + z * 3) % 5), z * cell});
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            const int a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
            t.insert(t.end(), {a, c, b, b, c, d});
        }
    return MakeMesh("grid", v, {t});
}

// Triangles of random corners in a cube of `size`, split into `subMeshes` lists.
inline std::shared_ptr<Platform::Mesh> SoupMesh(std::mt19937& rng, int triangles, float size, int subMeshes) {
    std::uniform_real_distribution<float> pos(0, size), small(-0.3f * size, 0.3f * size);
    std::vector<Vector3> v;
    std::vector<std::vector<int>> lists(static_cast<std::size_t>(subMeshes));
    for (int t = 0; t < triangles; ++t) {
        const Vector3 c{pos(rng), pos(rng), pos(rng)};
        for (int k = 0; k < 3; ++k)
            v.push_back({c.x + small(rng), c.y + small(rng), c.z + small(rng)});
        auto& list = lists[static_cast<std::size_t>(t % subMeshes)];
        list.insert(list.end(), {3 * t, 3 * t + 1, 3 * t + 2});
    }
    return MakeMesh("soup", v, lists);
}

// Vertices ("v x y z") and faces ("f a b c ...", fanned, 1-based or negative, "a/b/c" forms); each "usemtl"
// starts a sub-mesh.
inline std::shared_ptr<Platform::Mesh> ReadObj(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        return nullptr;
    std::vector<Vector3> v;
    std::vector<std::vector<int>> lists(1);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "v") {
            Vector3 p;
            words >> p.x >> p.y >> p.z;
            v.push_back(p);
        } else if (kind == "usemtl") {
            if (!lists.back().empty())
                lists.emplace_back();
        } else if (kind == "f") {
            std::vector<int> face;
            std::string word;
            while (words >> word) {
                const int i = std::stoi(word.substr(0, word.find('/')));
                face.push_back(i < 0 ? static_cast<int>(v.size()) + i : i - 1);
            }
            for (std::size_t k = 1; k + 1 < face.size(); ++k)
                lists.back().insert(lists.back().end(), {face[0], face[k], face[k + 1]});
        }
    }
    return MakeMesh(path.substr(path.find_last_of('/') + 1), v, lists);
}

inline PVS::AABB WorldBounds(const Platform::Mesh& mesh, const Platform::Matrix4x4& m) {
    constexpr float big = std::numeric_limits<float>::max();
    PVS::AABB b{{big, big, big}, {-big, -big, -big}};
    for (const auto& p : mesh.vertices) {
        const Vector3 w = m.MultiplyPoint(p);
        b.Min = {std::min(b.Min.x, w.x), std::min(b.Min.y, w.y), std::min(b.Min.z, w.z)};
        b.Max = {std::max(b.Max.x, w.x), std::max(b.Max.y, w.y), std::max(b.Max.z, w.z)};
    }
    return b;
}

inline PVS::BVHInputMesh Instance(const std::shared_ptr<Platform::Mesh>& mesh, const Platform::Matrix4x4& m) {
    return {mesh, 0, mesh->SubMeshCount(), WorldBounds(*mesh, m), m};
}

inline Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Dot(Vector3 a, Vector3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Ray parameter of the hit with the triangle (a, a + e1, a + e2), both faces, if any in [0, tMax).
inline std::optional<float> HitEdges(Vector3 o, Vector3 d, Vector3 a, Vector3 e1, Vector3 e2, float tMax) {
    const Vector3 p = Cross(d, e2);
    const float det = Dot(e1, p);
    if (det == 0)
        return std::nullopt;
    const Vector3 s = o - a;
    const float u = Dot(s, p) / det;
    if (u < 0 || u > 1)
        return std::nullopt;
    const Vector3 q = Cross(s, e1);
    const float v = Dot(d, q) / det;
    if (v < 0 || u + v > 1)
        return std::nullopt;
    const float t = Dot(e2, q) / det;
    if (t < 0 || t >= tMax)
        return std::nullopt;
    return t;
}

inline std::optional<float> HitTriangle(Vector3 o, Vector3 d, Vector3 a, Vector3 b, Vector3 c, float tMax) {
    return HitEdges(o, d, a, b - a, c - a, tMax);
}

// HitEdges's answer, with the triangles it refuses by a clear margin refused before its divisions: u, v and t
// compared as numerators against the determinant, widened by far more than a division rounds, so every triangle
// HitEdges would hit passes the filter, and the divisions that follow are HitEdges's own, giving its distance
// exactly.
inline std::optional<float> HitEdgesFiltered(Vector3 o, Vector3 d, Vector3 a, Vector3 e1, Vector3 e2, float tMax) {
    const Vector3 p = Cross(d, e2);
    const float det = Dot(e1, p);
    if (det == 0)
        return std::nullopt;
    const float sign = det > 0 ? 1.0f : -1.0f, ad = std::fabs(det), low = -1e-6f * ad;
    const Vector3 s = o - a;
    const float us = Dot(s, p), un = us * sign;
    if (un < low || un > ad * 1.000001f)
        return std::nullopt;
    const Vector3 q = Cross(s, e1);
    const float vs = Dot(d, q), vn = vs * sign;
    if (vn < low || un + vn > ad * 1.0001f)
        return std::nullopt;
    const float ts = Dot(e2, q), tn = ts * sign;
    if (tn < low || tn > tMax * ad * 1.000001f)
        return std::nullopt;
    const float u = us / det, v = vs / det, t = ts / det;
    if (u < 0 || u > 1 || v < 0 || u + v > 1 || t < 0 || t >= tMax)
        return std::nullopt;
    return t;
}

inline std::optional<float> HitTriangleFiltered(Vector3 o, Vector3 d, Vector3 a, Vector3 b, Vector3 c, float tMax) {
    return HitEdgesFiltered(o, d, a, b - a, c - a, tMax);
}

inline Vector3 TransformDirection(const Platform::Matrix4x4& m, Vector3 d) {
    return {m.At(0, 0) * d.x + m.At(0, 1) * d.y + m.At(0, 2) * d.z,
            m.At(1, 0) * d.x + m.At(1, 1) * d.y + m.At(1, 2) * d.z,
            m.At(2, 0) * d.x + m.At(2, 1) * d.y + m.At(2, 2) * d.z};
}

// A ray prepared for many box tests: its reciprocal direction, so a slab costs two multiplications. A zero
// component gives an infinite reciprocal, which makes that slab all or nothing as the origin lies in it or not.
struct SlabRay {
    float o[3], inv[3];
    bool negative[3]; // the ray enters a slab at its maximum face
    SlabRay(Vector3 origin, Vector3 d)
        : o{origin.x, origin.y, origin.z}, inv{1 / d.x, 1 / d.y, 1 / d.z}, negative{std::signbit(d.x),
                                                                                    std::signbit(d.y),
                                                                                    std::signbit(d.z)} {}
};

// Slab test, slightly widened so a hit on a face is never lost to rounding: the entry distance if the ray meets
// the box before `tMax`, else +infinity. The widening is far above the rounding of the reciprocal, so no box that
// holds a hit is ever refused; an origin exactly on a widened face of a slab it runs along (0 times infinity)
// counts as inside it (the NaN it gives is ignored). Straight-line code: no branch per axis.
inline float EntryOf(const PVS::AABB& b, const SlabRay& r, float tMax) {
    const auto slab = [](float lo, float hi, float o, float inv, bool negative, float& t0, float& t1) {
        const float pad = 1e-4f * (1 + std::fabs(lo) + std::fabs(hi));
        const float ta = (lo - pad - o) * inv, tb = (hi + pad - o) * inv;
        const float near = negative ? tb : ta, far = negative ? ta : tb;
        // Written so a NaN bound leaves t0 or t1 as it is.
        t0 = near > t0 ? near : t0;
        t1 = far < t1 ? far : t1;
    };
    float t0 = 0, t1 = tMax;
    slab(b.Min.x, b.Max.x, r.o[0], r.inv[0], r.negative[0], t0, t1);
    slab(b.Min.y, b.Max.y, r.o[1], r.inv[1], r.negative[1], t0, t1);
    slab(b.Min.z, b.Max.z, r.o[2], r.inv[2], r.negative[2], t0, t1);
    return t0 <= t1 ? t0 : std::numeric_limits<float>::infinity();
}

// A pending node and the distance at which the ray enters it.
struct Pending {
    int node;
    float entry;
};

// Pushes the children of an inner node that the ray meets before `tMax`, the nearer one last (so it is walked
// first).
template <class Node>
void PushChildren(const std::vector<Node>& nodes, const Node& n, const SlabRay& r, float tMax, Pending* stack,
                  int& top) {
    const float l = EntryOf(nodes[static_cast<std::size_t>(n.NodeLeft)].Bounds, r, tMax);
    const float rt = EntryOf(nodes[static_cast<std::size_t>(n.NodeRight)].Bounds, r, tMax);
    const bool leftFirst = l <= rt;
    const Pending near = leftFirst ? Pending{n.NodeLeft, l} : Pending{n.NodeRight, rt};
    const Pending far = leftFirst ? Pending{n.NodeRight, rt} : Pending{n.NodeLeft, l};
    if (far.entry <= tMax)
        stack[top++] = far;
    if (near.entry <= tMax)
        stack[top++] = near;
}

// The nearest hit through the top tree, each leaf's instances and their sub-geometries' bottom trees, nearer
// children first; a pending node the ray enters beyond the nearest hit so far is dropped unopened. Both trees are
// at most 22 levels deep (no plane fits below that), so fixed stacks hold every pending node.
inline std::optional<float> NearestFlat(const Flat& f, Vector3 o, Vector3 d, float tMax) {
    std::optional<float> best;
    if (f.top.empty())
        return best;
    const SlabRay ray(o, d);
    float nearest = tMax;
    Pending stack[64], inner[64];
    int top = 0;
    stack[top++] = {0, EntryOf(f.top[0].Bounds, ray, tMax)};
    while (top > 0) {
        const Pending at = stack[--top];
        if (!(at.entry <= nearest))
            continue;
        const auto& node = f.top[static_cast<std::size_t>(at.node)];
        if (node.NodeLeft >= 0) {
            PushChildren(f.top, node, ray, nearest, stack, top);
            continue;
        }
        for (int i = node.InstanceStart; i < node.InstanceStart + node.InstanceCount; ++i) {
            const auto& inst = f.instances[static_cast<std::size_t>(i)];
            if (!(EntryOf(inst.Bounds, ray, nearest) <= nearest))
                continue;
            const Vector3 lo = inst.WorldToLocalMatrix.MultiplyPoint(o);
            const Vector3 ld = TransformDirection(inst.WorldToLocalMatrix, d);
            const SlabRay local(lo, ld);
            for (int g = inst.SubGeomStart; g < inst.SubGeomStart + inst.SubGeomCount; ++g) {
                const int root = f.geometries[static_cast<std::size_t>(g)].NodeStart;
                int n = 0;
                inner[n++] = {root, EntryOf(f.bottom[static_cast<std::size_t>(root)].Bounds, local, nearest)};
                while (n > 0) {
                    const Pending in = inner[--n];
                    if (!(in.entry <= nearest))
                        continue;
                    const auto& b = f.bottom[static_cast<std::size_t>(in.node)];
                    if (b.NodeLeft >= 0) {
                        PushChildren(f.bottom, b, local, nearest, inner, n);
                        continue;
                    }
                    for (int t = b.TriStart; t < b.TriStart + b.TriCount; ++t) {
                        const auto& tri = f.triangles[static_cast<std::size_t>(t)];
                        const auto hit = HitTriangleFiltered(lo, ld, f.vertices[static_cast<std::size_t>(tri.x)],
                                                             f.vertices[static_cast<std::size_t>(tri.y)],
                                                             f.vertices[static_cast<std::size_t>(tri.z)], nearest);
                        if (hit) {
                            best = hit;
                            nearest = *hit;
                        }
                    }
                }
            }
        }
    }
    return best;
}

// The same question answered from the inputs alone: every triangle of every instance's sub-meshes.
inline std::optional<float> NearestBruteForce(const std::vector<PVS::BVHInputMesh>& inputs, Vector3 o, Vector3 d,
                                              float tMax) {
    std::optional<float> best;
    for (const auto& in : inputs) {
        const auto inv = in.m_LocalToWorldMatrix.Inverse();
        const Vector3 lo = inv.MultiplyPoint(o), ld = TransformDirection(inv, d);
        for (int s = in.m_SubMeshStart; s < in.m_SubMeshStart + in.m_SubMeshCount; ++s) {
            const auto tris = in.m_RefMesh->GetTriangles(s);
            const auto& v = in.m_RefMesh->vertices;
            for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
                const auto hit =
                    HitTriangle(lo, ld, v[static_cast<std::size_t>(tris[t])], v[static_cast<std::size_t>(tris[t + 1])],
                                v[static_cast<std::size_t>(tris[t + 2])], best.value_or(tMax));
                if (hit)
                    best = hit;
            }
        }
    }
    return best;
}

} // namespace BvhTest
