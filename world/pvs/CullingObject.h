// world/pvs/CullingObject.h
//
// The small geometric values of the PVS code: AABB, CullingObject (how the bake and the debug displays describe
// an object) and CustomBounds (a box by centre and size; Contains and Intersects include the faces).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/render/Renderer.h"

namespace PVS {

struct AABB {
    Platform::Vector3 Min{};
    Platform::Vector3 Max{};
};

class CullingObject {
public:
    using Renders = std::vector<std::shared_ptr<Platform::Renderer>>;
    // Describes an object by bounds alone: it has no renderers or mesh, is neither static nor an
    // occluder, and keeps the default of needing culling.
    CullingObject(std::int64_t manifestId, AABB combinedBounds)
        : m_ManifestId(manifestId), m_CombinedBounds(combinedBounds) {}
    // Of the four constructors, this is the one that marks the object static.
    CullingObject(std::int64_t manifestId, std::shared_ptr<Platform::Mesh> staticMesh, AABB combinedBounds)
        : m_ManifestId(manifestId), m_CombinedBounds(combinedBounds), m_IsStatic(true),
          m_StaticMesh(std::move(staticMesh)) {}
    // The list is copied, so the caller may change or destroy its own afterwards; a null pointer
    // gives an empty list.
    CullingObject(std::int64_t manifestId, const Renders* renders, bool isOccluder, AABB combinedBounds)
        : m_IsOccluder(isOccluder), m_ManifestId(manifestId), m_CombinedBounds(combinedBounds),
          m_RendersIncluded(renders ? *renders : Renders{}) {}
    // The one constructor that can switch culling off. A null renderer is left out, so
    // RendersIncluded never gets a null entry from here.
    CullingObject(std::int64_t manifestId, std::shared_ptr<Platform::Renderer> render, bool isOccluder,
                  AABB combinedBounds, bool needCulling)
        : m_IsOccluder(isOccluder), m_ManifestId(manifestId), m_CombinedBounds(combinedBounds),
          m_NeedCulling(needCulling) {
        if (render)
            m_RendersIncluded.push_back(std::move(render));
    }

    std::int64_t ManifestId() const { return m_ManifestId; }
    bool IsOccluder() const { return m_IsOccluder; }
    bool IsStatic() const { return m_IsStatic; }
    bool NeedCulling() const { return m_NeedCulling; }
    const std::shared_ptr<Platform::Mesh>& StaticMesh() const { return m_StaticMesh; }
    const AABB& CombinedBounds() const { return m_CombinedBounds; }
    const Renders& RendersIncluded() const { return m_RendersIncluded; }

private:
    bool m_IsOccluder = false;
    std::int64_t m_ManifestId;
    AABB m_CombinedBounds;
    Renders m_RendersIncluded;
    bool m_IsStatic = false;
    std::shared_ptr<Platform::Mesh> m_StaticMesh;
    bool m_NeedCulling = true;
};

// size holds full edge lengths, not half extents. The fields are declared size first, but the
// constructor takes the centre first.
struct CustomBounds {
    Platform::Vector3 size{};
    Platform::Vector3 center{};
    CustomBounds() = default;
    CustomBounds(Platform::Vector3 _center, Platform::Vector3 _size) : size(_size), center(_center) {}
    Platform::Vector3 extents() const { return {size.x * 0.5f, size.y * 0.5f, size.z * 0.5f}; }
    Platform::Vector3 min() const { return center - extents(); }
    Platform::Vector3 max() const { return center + extents(); }
    // With centre x 10 and size x 4 the range is 8 to 12, so 12 is inside and 12.5 is not. A
    // negative size puts min above max, and the box then contains no point.
    bool Contains(Platform::Vector3 p) const {
        const auto lo = min(), hi = max();
        return lo.x <= p.x && p.x <= hi.x && lo.y <= p.y && p.y <= hi.y && lo.z <= p.z && p.z <= hi.z;
    }
    // Two boxes are apart as soon as one axis separates them. The comparisons are strict, so a box
    // ending at x = 12 meets one starting at 12: 12 > 12 is false. The caller must pass otherMin
    // no greater than otherMax on each axis.
    bool Intersects(Platform::Vector3 otherMin, Platform::Vector3 otherMax) const {
        const auto lo = min(), hi = max();
        return !(otherMin.x > hi.x || otherMax.x < lo.x || otherMin.y > hi.y || otherMax.y < lo.y ||
                 otherMin.z > hi.z || otherMax.z < lo.z);
    }
    bool Intersects(const CustomBounds& b) const { return Intersects(b.min(), b.max()); }
};

} // namespace PVS
