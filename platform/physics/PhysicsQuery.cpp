// platform/physics/PhysicsQuery.cpp
#include "platform/physics/PhysicsQuery.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"

namespace Platform::Physics {
namespace {

Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(Vector3 a, Vector3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Distance along a unit ray to the triangle, both faces.
std::optional<float> RayTriangle(Vector3 o, Vector3 d, Vector3 a, Vector3 b, Vector3 c) {
    // Solves o + t·d = a + u·e1 + v·e2 by Cramer's rule, the Möller–Trumbore way. `p` serves both
    // the determinant and u, so it is worked out once.
    const Vector3 e1 = b - a, e2 = c - a, p = Cross(d, e2);
    const float det = Dot(e1, p);
    // A determinant near zero means the ray runs parallel to the triangle's plane or the triangle
    // has no area, and dividing by it would blow up. Testing the absolute value keeps triangles of
    // either winding.
    if (std::fabs(det) < 1e-12f)
        return std::nullopt;
    const float inv = 1.0f / det;
    const Vector3 s = o - a;
    const float u = Dot(s, p) * inv;
    if (u < 0 || u > 1)
        return std::nullopt;
    const Vector3 q = Cross(s, e1);
    const float v = Dot(d, q) * inv;
    // u and v are the weights of b and c, leaving 1 - u - v for a. Both can be in range with the
    // point still outside: u = 0.7 and v = 0.5 sum to 1.2, past the edge b-c.
    if (v < 0 || u + v > 1)
        return std::nullopt;
    const float t = Dot(e2, q) * inv;
    if (t < 0)
        return std::nullopt;
    return t;
}

// Entry distance of a unit ray into a box given by its corners. A ray starting inside does not hit the box, as a
// physics cast does not see a collider from within.
std::optional<float> RayBox(Vector3 o, Vector3 d, Vector3 lo, Vector3 hi) {
    // Strict comparisons: an origin exactly on a face is not inside and goes on to the slab test,
    // which can report a hit at distance 0.
    if (o.x > lo.x && o.x < hi.x && o.y > lo.y && o.y < hi.y && o.z > lo.z && o.z < hi.z)
        return std::nullopt;
    // Starting tNear at 0 rejects boxes behind the origin. Along +z from 0, a box from 2 to 4
    // gives 2, while one from -4 to -2 leaves tFar at -2, below tNear.
    float tNear = 0, tFar = std::numeric_limits<float>::max();
    const float os[3] = {o.x, o.y, o.z}, ds[3] = {d.x, d.y, d.z}, los[3] = {lo.x, lo.y, lo.z},
                his[3] = {hi.x, hi.y, hi.z};
    for (int axis = 0; axis < 3; ++axis) {
        // A ray parallel to this pair of faces never crosses them, so it stays between them for
        // its whole length or misses; dividing by the tiny component is avoided.
        if (std::fabs(ds[axis]) < 1e-12f) {
            if (os[axis] < los[axis] || os[axis] > his[axis])
                return std::nullopt;
            continue;
        }
        float t1 = (los[axis] - os[axis]) / ds[axis], t2 = (his[axis] - os[axis]) / ds[axis];
        // A negative direction meets the high face first: from 5 heading -1 into the slab 1 to 2,
        // the distances come out as 4 and 3 and must be swapped.
        if (t1 > t2)
            std::swap(t1, t2);
        tNear = std::max(tNear, t1);
        tFar = std::min(tFar, t2);
        if (tNear > tFar)
            return std::nullopt;
    }
    return tNear;
}

// Shapes are brought into world space rather than the ray into local space, so distances from
// colliders of different scale compare directly. A collider that is neither box nor mesh is never
// hit.
std::optional<float> Cast(const Collider& collider, Vector3 o, Vector3 d) {
    const Matrix4x4 world = LocalToWorld(collider);
    if (auto* box = dynamic_cast<const BoxCollider*>(&collider)) {
        // The box's eight corners in world space bound it; rotated boxes are cast as their world-aligned hull.
        const Vector3 h = box->size * 0.5f;
        // The bounds start inside out, so the first corner replaces both.
        Vector3 lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                   std::numeric_limits<float>::max()};
        Vector3 hi = lo * -1.0f;
        for (int i = 0; i < 8; ++i) {
            // The bits of `i` pick the signs: 5 (binary 101) is the corner at +x, -y, +z.
            const Vector3 corner{box->center.x + ((i & 1) ? h.x : -h.x), box->center.y + ((i & 2) ? h.y : -h.y),
                                 box->center.z + ((i & 4) ? h.z : -h.z)};
            const Vector3 p = world.MultiplyPoint(corner);
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        return RayBox(o, d, lo, hi);
    }
    if (auto* meshCollider = dynamic_cast<const MeshCollider*>(&collider)) {
        const Mesh* mesh = meshCollider->sharedMesh.get();
        if (!mesh)
            return std::nullopt;
        const auto& v = mesh->vertices;
        const auto n = static_cast<long long>(v.size());
        std::optional<float> best;
        const auto& indices = mesh->GetTriangles();
        // Written as `i + 2 < size` because the size is unsigned: `size - 2` would wrap round on
        // an empty list. One or two leftover indices at the end are ignored.
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
            const int i0 = indices[i], i1 = indices[i + 1], i2 = indices[i + 2];
            // A triangle that names a vertex outside the mesh is skipped alone; the others are
            // still tested.
            if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= n || i1 >= n || i2 >= n)
                continue;
            const auto t = RayTriangle(o, d, world.MultiplyPoint(v[static_cast<std::size_t>(i0)]),
                                       world.MultiplyPoint(v[static_cast<std::size_t>(i1)]),
                                       world.MultiplyPoint(v[static_cast<std::size_t>(i2)]));
            if (t && (!best || *t < *best))
                best = t;
        }
        return best;
    }
    return std::nullopt;
}

} // namespace

Matrix4x4 LocalToWorld(const Component& component) {
    const auto object = component.GetSceneObject();
    // A component without an object is placed as if its local space were world space.
    if (!object)
        return Matrix4x4::Identity();
    const auto& t = object->GetTransform();
    return Matrix4x4::TRS(t->GetPosition(), t->GetRotation(), t->GetLossyScale());
}

std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, int maxHits) {
    std::vector<RaycastHit> hits;
    const float length = direction.Magnitude();
    // `!(length > 0)` is also true for NaN, which `length <= 0` would let through.
    if (!Finite(origin) || !Finite(direction) || !(length > 0) || maxHits <= 0)
        return hits;
    // With a unit direction, the distance from Cast is in world units and can be held against
    // `maxDistance`, whatever length the caller passed.
    const Vector3 d = direction * (1.0f / length);
    for (int s = 0; s < SceneManager::SceneCount(); ++s) {
        Scene& scene = SceneManager::GetSceneAt(s);
        if (!scene.IsLoaded())
            continue;
        for (const auto& root : scene.GetRootSceneObjects())
            for (const auto& collider : root->GetComponentsInChildren<Collider>()) {
                const auto object = collider->GetSceneObject();
                // One mask bit per layer: mask 5 accepts layers 0 and 2, and kAllLayers (-1) has
                // every bit set.
                if (!collider->IsEnabled() || !object || !object->ActiveInHierarchy() ||
                    ((layerMask >> object->GetLayer()) & 1) == 0)
                    continue;
                const auto t = Cast(*collider, origin, d);
                if (t && *t <= maxDistance)
                    hits.push_back({origin + d * *t, *t, collider});
            }
    }
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    // Cut only after sorting; stopping the walk at `maxHits` could keep far hits and lose nearer
    // ones.
    if (hits.size() > static_cast<std::size_t>(maxHits))
        hits.resize(static_cast<std::size_t>(maxHits));
    return hits;
}

} // namespace Platform::Physics
