// world-bake/pvs/PrecomputedVisibilityGrid.cpp
#include "world-bake/pvs/PrecomputedVisibilityGrid.h"

#include <algorithm>

#include "platform/physics/PhysicsQuery.h"

namespace PVS {

// Finds the floor heights of one bake column by casting rays down through an n by n lattice of
// points. DoHeightSample drops points outside the volumes with IsPointInVolumesXZ, then calls
// RaycastDown repeatedly, each cast starting from the height the last one returned. Results are
// appended, and the two lists do not run in parallel: a recorded point may have no height or many.
void PrecomputedVisibilityGrid::DoHeightSample(const std::vector<Platform::Bounds>& volumes, float xbegin, float xend,
                                               float zbegin, float zend, float step,
                                               const PrecomputedVisibilitySettings& settings) {
    m_XCenter = (xbegin + xend) / 2;
    m_ZCenter = (zbegin + zend) / 2;
    const int n = settings.m_HeightSampleDensity;
    if (n < 1)
        return;
    for (int a = 0; a < n; ++a)
        for (int i = 0; i < n; ++i) {
            // The 0.1 offset moves the first point in from the column's edge: xbegin 0 with step
            // 0.5 and n = 4 samples x at 0.1, 0.6, 1.1 and 1.6.
            const Platform::Vector3 top{xbegin + 0.1f + static_cast<float>(a) * step, kSampleTop,
                                        zbegin + 0.1f + static_cast<float>(i) * step};
            if (!IsPointInVolumesXZ(top, volumes))
                continue;
            m_SamplePoints.push_back(top);
            float height = 0;
            if (!RaycastDown(volumes, top, {0, -1, 0}, kSampleLength, settings.m_BuildCellLayers, height))
                continue;
            m_SampleHeights.push_back(height);
            for (int more = 0; more < kMaxExtraSurfaces; ++more) {
                // Starting 0.05 under the last hit keeps the ray from finding the same surface
                // again: a floor at 10 continues from 9.95.
                const Platform::Vector3 below{top.x, height - 0.05f, top.z};
                if (!RaycastDown(volumes, below, {0, -1, 0}, kSampleLength, settings.m_BuildCellLayers, height))
                    break;
                m_SampleHeights.push_back(height);
            }
        }
}

bool PrecomputedVisibilityGrid::RaycastDown(const std::vector<Platform::Bounds>& volumes, Platform::Vector3 origin,
                                            Platform::Vector3 /*dir*/, float maxLength, int layerMask, float& maxy) {
    const auto hits = Platform::Physics::RaycastAll(origin, {0, -1, 0}, maxLength, layerMask, kMaxHits);
    if (hits.empty())
        return false;
    // Picks the highest point itself, so the order of the hits does not matter.
    const auto top =
        std::max_element(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.point.y < b.point.y; });
    if (!IsPointInVolumes(top->point, volumes))
        return false;
    // Written only on success; after a failed cast the caller's height is unchanged.
    maxy = top->point.y;
    return true;
}

bool PrecomputedVisibilityGrid::IsPointInVolumes(Platform::Vector3 p, const std::vector<Platform::Bounds>& volumes) {
    return std::any_of(volumes.begin(), volumes.end(), [p](const Platform::Bounds& b) { return b.Contains(p); });
}

bool PrecomputedVisibilityGrid::IsPointInVolumesXZ(Platform::Vector3 p, const std::vector<Platform::Bounds>& volumes) {
    return std::any_of(volumes.begin(), volumes.end(), [p](const Platform::Bounds& b) {
        // Height is left out because the sample points lie at kSampleTop, not at the height of the
        // volumes.
        const auto lo = b.Min(), hi = b.Max();
        return lo.x <= p.x && p.x < hi.x && lo.z <= p.z && p.z < hi.z;
    });
}

bool PrecomputedVisibilityGrid::CheckTags(const std::string& tag, const std::vector<std::string>& tags) {
    // An empty `tags` gives true for any tag.
    return std::find(tags.begin(), tags.end(), tag) == tags.end();
}

} // namespace PVS
