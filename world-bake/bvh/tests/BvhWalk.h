// world-bake/bvh/tests/BvhWalk.h
//
// WalkTree — a walk-side copy of the flat arrays for the CPU nearest-hit walk: each binary tree (the top tree and
// every sub-geometry's bottom tree) collapsed into records of up to four children whose boxes sit lane by lane in
// 128 bytes, laid out depth first, and the triangles of each bottom subtree of at most 8 (or of a larger leaf) as
// packets of four (first corner and two edges, lane by lane). The boxes are widened as EntryOf widens them, and
// each lane of a packet runs HitEdges's own operations in its order, so NearestWalk refuses no box that holds a
// hit and returns exactly NearestFlat's distance. The flat arrays themselves are not touched: the copy only
// changes how the CPU reads them.
// Threads: a built tree is read-only; any number of threads may walk it.
#pragma once
#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <tuple>
#include <vector>

#include "world-bake/bvh/tests/BvhScenes.h"

namespace BvhTest {

using F4 = float __attribute__((vector_size(16)));
using I4 = std::int32_t __attribute__((vector_size(16)));

// Up to four children: lane k is a node (child >= 0), a leaf (child = ~first item, with its item count) or unused
// (an empty box no ray enters).
struct alignas(64) WalkNode {
    F4 planes[6]; // minima on x, y, z, then maxima
    std::int32_t child[4];
    std::int32_t count[4];
};
static_assert(sizeof(WalkNode) == 128);

// Four triangles of one lane's range, lane by lane: first corner and the two edges HitEdges forms. Unused lanes
// have zero edges, which no ray hits.
struct WalkTriangles {
    F4 a[3], e1[3], e2[3];
};
static_assert(sizeof(WalkTriangles) == 144);

struct WalkTree {
    std::vector<WalkNode> top;     // root 0; leaf lanes hold instance ranges
    std::vector<WalkNode> bottom;  // all bottom trees; leaf lanes hold ranges of `triangles`
    std::vector<int> subGeomRoots; // per sub-geometry, its root in `bottom`
    std::vector<WalkTriangles> triangles;
};

namespace Walk {

// Collapses the binary subtree under `root` into `out`, depth first; returns the index of its first record. A
// lane stops at a node when `stops(node)` (always at a leaf) and then holds the items `range(node)` gives, a
// (first, count) pair; a root that stops becomes a record of one lane.
template <class Node, class Stops, class Range>
int Collapse(const std::vector<Node>& nodes, int root, std::vector<WalkNode>& out, const Stops& stops,
             const Range& range) {
    const auto node = [&](int i) -> const Node& { return nodes[static_cast<std::size_t>(i)]; };
    const auto area = [&](int i) {
        const auto& b = node(i).Bounds;
        const float x = b.Max.x - b.Min.x, y = b.Max.y - b.Min.y, z = b.Max.z - b.Min.z;
        return x * y + y * z + z * x;
    };
    std::vector<int> lanes;
    if (stops(root)) {
        lanes.push_back(root);
    } else {
        lanes = {node(root).NodeLeft, node(root).NodeRight};
        // Open the largest lane that does not stop until four lanes are filled or all stop.
        while (lanes.size() < 4) {
            int widest = -1;
            for (std::size_t k = 0; k < lanes.size(); ++k)
                if (!stops(lanes[k]) && (widest < 0 || area(lanes[k]) > area(lanes[std::size_t(widest)])))
                    widest = static_cast<int>(k);
            if (widest < 0)
                break;
            const int opened = lanes[std::size_t(widest)];
            lanes[std::size_t(widest)] = node(opened).NodeLeft;
            lanes.insert(lanes.begin() + widest + 1, node(opened).NodeRight);
        }
    }
    const int at = static_cast<int>(out.size());
    out.emplace_back();
    constexpr float inf = std::numeric_limits<float>::infinity();
    for (std::size_t k = 0; k < 4; ++k) {
        std::int32_t child = ~0, count = 0;
        if (k < lanes.size()) {
            if (stops(lanes[k]))
                std::tie(child, count) = range(lanes[k]), child = ~child;
            else
                child = Collapse(nodes, lanes[k], out, stops, range); // may move `out`
        }
        WalkNode& w = out[static_cast<std::size_t>(at)];
        w.child[k] = child;
        w.count[k] = count;
        if (k >= lanes.size()) {
            for (int a = 0; a < 3; ++a) {
                w.planes[a][k] = inf;
                w.planes[3 + a][k] = -inf;
            }
            continue;
        }
        const auto& b = node(lanes[k]).Bounds;
        const float lo[3] = {b.Min.x, b.Min.y, b.Min.z}, hi[3] = {b.Max.x, b.Max.y, b.Max.z};
        for (int a = 0; a < 3; ++a) {
            const float pad = 1e-4f * (1 + std::fabs(lo[a]) + std::fabs(hi[a]));
            w.planes[a][k] = lo[a] - pad;
            w.planes[3 + a][k] = hi[a] + pad;
        }
    }
    return at;
}

// A ray for the four-lane box test: origin, reciprocal direction and, per axis, which of a record's planes it
// enters by (the maximum when the component is negative) and which it leaves by.
struct Ray4 {
    F4 o[3], inv[3];
    int nearPlane[3], farPlane[3];
    Ray4(Vector3 origin, Vector3 d) {
        const float os[3] = {origin.x, origin.y, origin.z}, ds[3] = {d.x, d.y, d.z};
        for (int a = 0; a < 3; ++a) {
            o[a] = F4{} + os[a];
            inv[a] = F4{} + 1 / ds[a];
            const bool negative = std::signbit(ds[a]);
            nearPlane[a] = negative ? 3 + a : a;
            farPlane[a] = negative ? a : 3 + a;
        }
    }
};

// EntryOf for the four lanes at once (the boxes already widened): a mask of the lanes the ray meets before
// `tMax` (bit k for lane k) and their entry distances. A NaN slab bound leaves the running value, as in EntryOf.
inline int Entries(const WalkNode& n, const Ray4& r, float tMax, F4& entry) {
    F4 t0 = F4{}, t1 = F4{} + tMax;
    for (int a = 0; a < 3; ++a) {
        const F4 near = (n.planes[r.nearPlane[a]] - r.o[a]) * r.inv[a];
        const F4 far = (n.planes[r.farPlane[a]] - r.o[a]) * r.inv[a];
        t0 = near > t0 ? near : t0;
        t1 = far < t1 ? far : t1;
    }
    entry = t0;
    const I4 met = t0 <= t1;
#if defined(__SSE__)
    return __builtin_ia32_movmskps(reinterpret_cast<F4>(met));
#else
    return (met[0] & 1) | (met[1] & 2) | (met[2] & 4) | (met[3] & 8);
#endif
}

struct Pending {
    int ref; // >= 0 a record, < 0 a leaf (~first item)
    int count;
    float entry;
};

template <class Item>
void PushLanes(const WalkNode* nodes, const WalkNode& n, const Item* items, const Ray4& r, float tMax, Pending* stack,
               int& top) {
    F4 entry;
    Pending met[4];
    int m = 0;
    for (int lanes = Entries(n, r, tMax, entry); lanes != 0; lanes &= lanes - 1) {
        const int k = std::countr_zero(static_cast<unsigned>(lanes));
        Pending p{n.child[k], n.count[k], entry[k]};
        if (p.ref >= 0) {
            __builtin_prefetch(nodes + p.ref);
            __builtin_prefetch(reinterpret_cast<const char*>(nodes + p.ref) + 64);
        } else {
            __builtin_prefetch(items + ~p.ref);
        }
        int j = m++;
        for (; j > 0 && met[j - 1].entry < p.entry; --j) // farthest first
            met[j] = met[j - 1];
        met[j] = p;
    }
    for (int k = 0; k < m; ++k)
        stack[top++] = met[k];
}

// HitEdges on four triangles at once, each lane with HitEdges's operations in its order (so its distance to the
// last bit) and its refusals written as negated comparisons (so a NaN refuses exactly where HitEdges refuses).
// Returns the nearest accepted distance, or +infinity.
inline float NearestOfFour(const WalkTriangles& p, const F4* o, const F4* d, float tMax) {
    const F4 px = d[1] * p.e2[2] - d[2] * p.e2[1];
    const F4 py = d[2] * p.e2[0] - d[0] * p.e2[2];
    const F4 pz = d[0] * p.e2[1] - d[1] * p.e2[0];
    const F4 det = p.e1[0] * px + p.e1[1] * py + p.e1[2] * pz;
    const F4 sx = o[0] - p.a[0], sy = o[1] - p.a[1], sz = o[2] - p.a[2];
    const F4 u = (sx * px + sy * py + sz * pz) / det;
    const F4 qx = sy * p.e1[2] - sz * p.e1[1];
    const F4 qy = sz * p.e1[0] - sx * p.e1[2];
    const F4 qz = sx * p.e1[1] - sy * p.e1[0];
    const F4 v = (d[0] * qx + d[1] * qy + d[2] * qz) / det;
    const F4 t = (p.e2[0] * qx + p.e2[1] * qy + p.e2[2] * qz) / det;
    const F4 zero = F4{}, one = F4{} + 1.0f, limit = F4{} + tMax;
    const I4 refused = (det == zero) | (u < zero) | (u > one) | (v < zero) | (u + v > one) | (t < zero) | (t >= limit);
    const F4 inf = F4{} + std::numeric_limits<float>::infinity();
    const F4 kept = refused ? inf : t;
    return std::min(std::min(kept[0], kept[1]), std::min(kept[2], kept[3]));
}

} // namespace Walk

inline WalkTree MakeWalk(const Flat& f) {
    WalkTree w;
    if (f.top.empty())
        return w;
    const auto topLeaf = [&](int i) { return f.top[static_cast<std::size_t>(i)].NodeLeft < 0; };
    Walk::Collapse(f.top, 0, w.top, topLeaf, [&](int i) {
        const auto& n = f.top[static_cast<std::size_t>(i)];
        return std::pair{n.InstanceStart, n.InstanceCount};
    });
    // A bottom subtree's triangles lie together in the triangle array (its leaves are listed in pre-order), so a
    // subtree of at most eight triangles becomes one lane of at most two packets: fewer records to open, for a
    // few more triangle tests, which four lanes make cheap.
    std::vector<int> first(f.bottom.size()), count(f.bottom.size());
    for (std::size_t i = f.bottom.size(); i-- > 0;) {
        const auto& n = f.bottom[i];
        first[i] = n.NodeLeft < 0 ? n.TriStart : first[static_cast<std::size_t>(n.NodeLeft)];
        count[i] = n.NodeLeft < 0
                       ? n.TriCount
                       : count[static_cast<std::size_t>(n.NodeLeft)] + count[static_cast<std::size_t>(n.NodeRight)];
    }
    const auto small = [&](int i) {
        return f.bottom[static_cast<std::size_t>(i)].NodeLeft < 0 || count[static_cast<std::size_t>(i)] <= 8;
    };
    const auto packets = [&](int i) {
        const int start = static_cast<int>(w.triangles.size());
        for (int t = 0; t < count[static_cast<std::size_t>(i)]; ++t) {
            if (t % 4 == 0)
                w.triangles.emplace_back();
            const auto& tri = f.triangles[static_cast<std::size_t>(first[static_cast<std::size_t>(i)] + t)];
            const Vector3 a = f.vertices[static_cast<std::size_t>(tri.x)];
            const Vector3 e1 = f.vertices[static_cast<std::size_t>(tri.y)] - a;
            const Vector3 e2 = f.vertices[static_cast<std::size_t>(tri.z)] - a;
            auto& p = w.triangles.back();
            const int k = t % 4;
            p.a[0][k] = a.x, p.a[1][k] = a.y, p.a[2][k] = a.z;
            p.e1[0][k] = e1.x, p.e1[1][k] = e1.y, p.e1[2][k] = e1.z;
            p.e2[0][k] = e2.x, p.e2[1][k] = e2.y, p.e2[2][k] = e2.z;
        }
        return std::pair{start, static_cast<int>(w.triangles.size()) - start};
    };
    for (const auto& g : f.geometries)
        w.subGeomRoots.push_back(Walk::Collapse(f.bottom, g.NodeStart, w.bottom, small, packets));
    return w;
}

// NearestFlat's answer through the walk-side copy: nearer lanes first, a pending lane the ray enters beyond the
// nearest hit so far dropped unopened. The instances (bounds and matrices) are read from the flat arrays.
inline std::optional<float> NearestWalk(const WalkTree& w, const Flat& f, Vector3 o, Vector3 d, float tMax) {
    std::optional<float> best;
    if (w.top.empty())
        return best;
    const Walk::Ray4 ray(o, d);
    const SlabRay slab(o, d);
    float nearest = tMax;
    // Each record adds at most three lanes beyond the one it replaces, over at most 22 levels, and writes four.
    Walk::Pending stack[128], inner[128];
    int top = 0;
    stack[top++] = {0, 0, 0};
    while (top > 0) {
        const Walk::Pending at = stack[--top];
        if (!(at.entry <= nearest))
            continue;
        if (at.ref >= 0) {
            Walk::PushLanes(w.top.data(), w.top[static_cast<std::size_t>(at.ref)], f.instances.data(), ray, nearest,
                            stack, top);
            continue;
        }
        for (int i = ~at.ref; i < ~at.ref + at.count; ++i) {
            const auto& inst = f.instances[static_cast<std::size_t>(i)];
            if (!(EntryOf(inst.Bounds, slab, nearest) <= nearest))
                continue;
            const Vector3 lo = inst.WorldToLocalMatrix.MultiplyPoint(o);
            const Vector3 ld = TransformDirection(inst.WorldToLocalMatrix, d);
            const Walk::Ray4 local(lo, ld);
            const F4 o4[3] = {F4{} + lo.x, F4{} + lo.y, F4{} + lo.z}, d4[3] = {F4{} + ld.x, F4{} + ld.y, F4{} + ld.z};
            for (int g = inst.SubGeomStart; g < inst.SubGeomStart + inst.SubGeomCount; ++g) {
                int n = 0;
                inner[n++] = {w.subGeomRoots[static_cast<std::size_t>(g)], 0, 0};
                while (n > 0) {
                    const Walk::Pending in = inner[--n];
                    if (!(in.entry <= nearest))
                        continue;
                    if (in.ref >= 0) {
                        Walk::PushLanes(w.bottom.data(), w.bottom[static_cast<std::size_t>(in.ref)], w.triangles.data(),
                                        local, nearest, inner, n);
                        continue;
                    }
                    for (int t = ~in.ref; t < ~in.ref + in.count; ++t) {
                        const float hit =
                            Walk::NearestOfFour(w.triangles[static_cast<std::size_t>(t)], o4, d4, nearest);
                        if (hit < nearest) {
                            best = hit;
                            nearest = hit;
                        }
                    }
                }
            }
        }
    }
    return best;
}

} // namespace BvhTest
