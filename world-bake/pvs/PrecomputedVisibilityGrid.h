// world-bake/pvs/PrecomputedVisibilityGrid.h
//
// PrecomputedVisibilityGrid — one grid column of a bake: density x density sample points over the column and,
// under each point inside the bake volumes, the heights of every surface of the build-cell layers, top first
// (the cells are later stacked on those floors). The surface chain under a point ends at the first cast that
// misses or whose top hit lies outside every volume, and after at most 51 surfaces.
// Threads: main thread only (it casts against the loaded scenes).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "world-bake/pvs/PrecomputedVisibilitySettings.h"

namespace PVS {

class PrecomputedVisibilityGrid {
public:
    static constexpr float kSampleTop = 1000;
    static constexpr float kSampleLength = 1500;
    static constexpr int kMaxExtraSurfaces = 50;
    static constexpr int kMaxHits = 20;

    std::int32_t m_XIndex = 0;
    std::int32_t m_ZIndex = 0;
    float m_XCenter = 0;
    float m_ZCenter = 0;
    std::vector<Platform::Vector3> m_SamplePoints;
    std::vector<float> m_SampleHeights;

    PrecomputedVisibilityGrid(std::int32_t xIndex, std::int32_t zIndex) : m_XIndex(xIndex), m_ZIndex(zIndex) {}

    // Samples the column [xbegin, xend) x [zbegin, zend): each point inside the volumes on x and z is recorded in
    // m_SamplePoints (at the cast height) and its surfaces appended to m_SampleHeights.
    void DoHeightSample(const std::vector<Platform::Bounds>& volumes, float xbegin, float xend, float zbegin,
                        float zend, float step, const PrecomputedVisibilitySettings& settings);
    // Casts straight down (`dir` is not used); true with `maxy` = the highest hit when that hit lies in a volume.
    static bool RaycastDown(const std::vector<Platform::Bounds>& volumes, Platform::Vector3 origin,
                            Platform::Vector3 dir, float maxLength, int layerMask, float& maxy);
    // Faces included.
    static bool IsPointInVolumes(Platform::Vector3 p, const std::vector<Platform::Bounds>& volumes);
    // min <= p < max on x and z.
    static bool IsPointInVolumesXZ(Platform::Vector3 p, const std::vector<Platform::Bounds>& volumes);
    // False when `tags` holds `tag`.
    static bool CheckTags(const std::string& tag, const std::vector<std::string>& tags);
    // Empties the sample points; the heights stay.
    void Clear() { m_SamplePoints.clear(); }
};

} // namespace PVS
