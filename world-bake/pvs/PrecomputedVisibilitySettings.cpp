// world-bake/pvs/PrecomputedVisibilitySettings.cpp
#include "world-bake/pvs/PrecomputedVisibilitySettings.h"

#include <algorithm>
#include <cctype>

#include "platform/engine/SceneManager.h"

namespace PVS {
namespace {

// Derives a bake's file paths from the scene path by string work alone, without touching the disk.
// The constructor and SetOcclusionCullingPaths each build a common base from the helpers here and
// append one suffix per file.
std::string Lower(std::string s) {
    // The unsigned char parameter matters, since std::tolower is undefined for negative values
    // other than EOF.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    // Either kind of slash separates; a bare file name has an empty folder.
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string NameWithoutExtension(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    // The folder goes first, so a dot in a folder name is not taken for the extension. Only the
    // last dot counts: "Town.v2.scene" gives "Town.v2".
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

} // namespace

PrecomputedVisibilityPathInfo::PrecomputedVisibilityPathInfo(const std::string& scenePath) {
    // "Assets/Maps/Town.scene" gives "assets/maps/pvs/town".
    const std::string base = Lower(FolderOf(scenePath)) + "/pvs/" + Lower(NameWithoutExtension(scenePath));
    m_ClientVisibilityDataPath = base + "_pvs_data.bytes";
    m_SeverVisibilityDataPath = base + "_pvs_server_data.bytes";
    m_DistanceCullingDataPath = base + "_pvs_distance_data.asset";
    m_VisibilityStatisticsPath = base + "_pvs_statistics_data.asset";
    m_OcclusionInputCachePath = base + "_pvs_input_cache_data.asset";
    m_BakingScenePath = base + "_pvs_bake_scene" + Platform::SceneManager::kSceneFileExtension;
    m_OriginScenePath = scenePath;
}

void PrecomputedVisibilityPathInfo::SetOcclusionCullingPaths(int /*sceneID*/, const std::string& scenePath,
                                                             PrecomputedVisibilityPathInfo& inputPath) {
    const std::string base = "Assets/Temp/OcclusionCulling/" + NameWithoutExtension(scenePath);
    inputPath.m_OriginScenePath = scenePath;
    inputPath.m_ClientVisibilityDataPath = base + "_pvs_data.bytes";
    // This suffix and the input cache's differ from the constructor's, so read paths from the
    // object instead of rebuilding them.
    inputPath.m_DistanceCullingDataPath = base + "_pvs_dist_data.asset";
    inputPath.m_VisibilityStatisticsPath = base + "_pvs_statistics_data.asset";
    inputPath.m_OcclusionInputCachePath = base + "_pvs_input_cache.asset";
    inputPath.m_BakingScenePath = base + "_pvs_bake_scene" + Platform::SceneManager::kSceneFileExtension;
}

} // namespace PVS
