/*
 * Builds asset paths as plain strings, without touching the file system or keeping state. Scene
 * assets go through Join, which uses the scene name both as the first folder and as the start of
 * the file name. Foliage takes two steps: FoliagePrefix picks the part for a level, and
 * FoliageBlock adds the block's coordinates to it.
 */
#include "world/config/BigWorldPaths.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace Elvora {

using ArtCode::TATools::PerformanceLevel;

namespace {

// Join("city", "runtime/lightmap", "_lightmapData.asset") gives
// "city/runtime/lightmap/city_lightmapData.asset". The 2 in the reserve is for the slashes.
std::string Join(std::string_view scene, std::string_view folder, std::string_view tail) {
    std::string out;
    out.reserve(scene.size() * 2 + folder.size() + tail.size() + 2);
    out.append(scene).append("/").append(folder).append("/").append(scene).append(tail);
    return out;
}

} // namespace

std::string BigWorldPaths::RootObjectBlock(std::string_view scene) {
    return Join(scene, ObjectsRuntimePath, "_blockobjects_0_0_0.asset");
}

std::string BigWorldPaths::PersistentRoot(std::string_view scene) {
    return Join(scene, RuntimePersistentRootPath, std::string("_").append(BigWorldScenePersistentRoot) + ".prefab");
}

std::string BigWorldPaths::TerrainRuntime(std::string_view scene) {
    return Join(scene, TerrainRuntimePath, "_terrainRuntime.asset");
}

std::string BigWorldPaths::LightmapTable(std::string_view scene) {
    return Join(scene, LightmapRuntimePath, "_lightmapData.asset");
}

// The tile's "_lightMapData" has a capital M, the table's "_lightmapData" has not; keep both
// spellings, since paths may be compared case by case.
std::string BigWorldPaths::LightmapTile(std::string_view scene, std::int32_t x, std::int32_t z) {
    // "{0}_{1}_{2}.asset" filled with the prefix, x and z.
    return Join(scene, LightmapRuntimePath, "_lightMapData") + "_" + std::to_string(x) + "_" + std::to_string(z) +
           ".asset";
}

std::string BigWorldPaths::FoliagePrefix(std::string_view scene, PerformanceLevel level) {
    switch (level) {
    case PerformanceLevel::Medium:
        return Join(scene, std::string(FoliageRuntimePath) + "/medium", "_foliagemagic_m_");
    case PerformanceLevel::High:
        return Join(scene, std::string(FoliageRuntimePath) + "/high", "_foliagemagic_h_");
    // This level's files lie directly in the foliage folder, not in a subfolder.
    case PerformanceLevel::VeryHigh:
        return Join(scene, FoliageRuntimePath, "_foliagemagic_u_");
    default:
        // A marker, not a path: compare with NoGrass before calling FoliageBlock, which would turn
        // it into "nograss3_4.prefab".
        return std::string(NoGrass);
    }
}

std::string BigWorldPaths::FoliageBlock(std::string_view prefix, std::int32_t x, std::int32_t z) {
    return std::string(prefix) + std::to_string(x) + "_" + std::to_string(z) + ".prefab";
}

std::string BigWorldPaths::LowerFileName(std::string_view assetPath, bool keepExtension) {
    // The folder goes first, so a dot in a folder name is not taken for the extension. Only the
    // last dot counts: "a.b.prefab" gives "a.b".
    const auto slash = assetPath.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? assetPath : assetPath.substr(slash + 1);
    if (!keepExtension) {
        const auto dot = name.find_last_of('.');
        if (dot != std::string_view::npos)
            name = name.substr(0, dot);
    }
    std::string out(name);
    // The unsigned char parameter is needed because tolower is undefined for negative values.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string BigWorldPaths::ObjectAsset(std::string_view assetPath, PerformanceLevel level) {
    static constexpr std::array<std::string_view, ArtCode::TATools::kPerformanceLevelCount> kSuffix = {
        "_l.prefab", "_l.prefab", "_m.prefab", "_h.prefab", "_u.prefab"};
    // Clamped before it is used as an index. "props/Big_Rock.prefab" at High gives
    // "opt_big_rock_h.prefab"; a level of -1 gets "_l".
    const auto i = std::clamp(static_cast<std::int32_t>(level), 0, ArtCode::TATools::kPerformanceLevelCount - 1);
    return "opt_" + LowerFileName(assetPath, false) + std::string(kSuffix[static_cast<std::size_t>(i)]);
}

} // namespace Elvora
