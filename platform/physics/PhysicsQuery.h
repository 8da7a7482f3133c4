// platform/physics/PhysicsQuery.h
//
// Ray casts over collider shapes, headless: a BoxCollider (platform/engine/Physics.h) is a box (centre and size in
// the object's space), a MeshCollider a triangle mesh, both placed by their object's transform. RaycastAll tests every
// enabled collider of every loaded scene whose object is active and whose layer is in the mask, and returns at most
// `maxHits` hits, nearest first (ties in scene order). A ray starting inside a box does not hit that box. A ray of
// non-finite origin or direction, or of zero direction, hits nothing. Threads: main thread only.
#pragma once
#include <memory>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Physics.h"
#include "platform/render/Renderer.h"

namespace Platform {

class MeshCollider : public Collider {
public:
    std::shared_ptr<Mesh> sharedMesh;
};

struct RaycastHit {
    Vector3 point{};
    float distance = 0;
    std::shared_ptr<Collider> collider;
};

namespace Physics {
inline constexpr int kAllLayers = -1;
// The object's world matrix from its transform's world position, rotation and scale.
Matrix4x4 LocalToWorld(const Component& component);
std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, int maxHits);
} // namespace Physics

} // namespace Platform
