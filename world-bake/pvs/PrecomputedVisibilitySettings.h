// world-bake/pvs/PrecomputedVisibilitySettings.h
//
// What describes a visibility bake besides the scene: the bake settings asset (defaults as the bake expects them),
// the distance-culling data (per cell, the ids culled by distance) and the bake's file paths, worked out from the
// scene path. The bake itself runs in the authoring tools; these are its inputs and where it writes.
// Threads: plain values.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/SettingsAsset.h"

namespace PVS {

class PrecomputedVisibilitySettings : public Platform::SettingsAsset {
public:
    PrecomputedVisibilitySettings() : SettingsAsset("PrecomputedVisibilitySettings") {}
    float m_CellSize = 2;
    float m_CellHeight = 2.2f;
    std::int32_t m_MinMeshSamples = 14;
    std::int32_t m_MaxMeshSamples = 40;
    std::int32_t m_NumCellSamples = 24;
    std::int32_t m_HeightSampleDensity = 4;
    float m_MeshBoundsScale = 1.1f;
    int m_BuildCellLayers = 0; // layer mask
    int m_NonOccluderMask = 0; // layer mask
    float m_MinOccluderSize = 10;
    float m_MaxCameraRadius = 4;
    float m_BottomOffset = 0;
    std::int32_t m_AddtionLayerCount = 1;
    float m_AddtionLayerHeight = 7;
    std::int32_t m_BlockCellSize = 30;
};

struct IdentifierList {
    std::int32_t m_CellIndex = -1;
    std::vector<std::int64_t> m_Identifiers;
};

class DistanceCullingData : public Platform::SettingsAsset {
public:
    DistanceCullingData() : SettingsAsset("DistanceCullingData") {}
    std::vector<IdentifierList> m_CellDatas;
};

class PrecomputedVisibilityPathInfo {
public:
    std::string m_OriginScenePath;
    std::string m_BakingScenePath;
    std::string m_ClientVisibilityDataPath;
    std::string m_SeverVisibilityDataPath;
    std::string m_VisibilityStatisticsPath;
    std::string m_DistanceCullingDataPath;
    std::string m_OcclusionInputCachePath;

    PrecomputedVisibilityPathInfo() = default;
    // Every output beside the scene in "<folder>/pvs/<name>_pvs_...", folder and name lower-cased.
    explicit PrecomputedVisibilityPathInfo(const std::string& scenePath);
    // The temporary bake outputs under "Assets/Temp/OcclusionCulling/" with the scene's name as written; the
    // server path is kept and `sceneID` is not used.
    static void SetOcclusionCullingPaths(int sceneID, const std::string& scenePath,
                                         PrecomputedVisibilityPathInfo& inputPath);
};

} // namespace PVS
