// world/config/BigWorldPaths.h
//
// BigWorldPaths — the fixed sub-folders of a world's runtime assets and the exact path of each asset the
// streaming code loads, built by plain concatenation from the scene name. BigWorldConst — the constants shared
// with the splat-layer terrain material. The foliage prefixes end with their final "_"; the block's x, "_", z and
// ".prefab" follow. Levels below Medium have no foliage prefix ("nograss").
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "quality-levels/PerformanceLevel.h"

namespace Elvora {

struct BigWorldPaths {
    static constexpr std::string_view ObjectsRuntimePath = "runtime/scenelevel";
    static constexpr std::string_view TerrainRuntimePath = "runtime/prefab";
    static constexpr std::string_view LightmapRuntimePath = "runtime/lightmap";
    static constexpr std::string_view PvsRuntimePath = "runtime/pvs";
    static constexpr std::string_view RenderAssetManifestRuntimePath = "runtime/RenderAsset";
    static constexpr std::string_view RuntimePersistentRootPath = "runtime/persistent";
    static constexpr std::string_view BigWorldScenePersistentRoot = "persistentRoot";
    static constexpr std::string_view FoliageRuntimePath = "runtime/foliagemagic";

    static constexpr std::string_view NoGrass = "nograss";

    static std::string RootObjectBlock(std::string_view scene);
    static std::string PersistentRoot(std::string_view scene);
    static std::string TerrainRuntime(std::string_view scene);
    static std::string LightmapTable(std::string_view scene);
    static std::string LightmapTile(std::string_view scene, std::int32_t x, std::int32_t z);
    // The prefix of a level's foliage templates; "nograss" for VeryLow, Low and any value outside the levels.
    static std::string FoliagePrefix(std::string_view scene, ArtCode::TATools::PerformanceLevel level);
    static std::string FoliageBlock(std::string_view prefix, std::int32_t x, std::int32_t z);
    // "opt_" + the lower-case file name without folder or extension + the level's suffix ("_l" for VeryLow and
    // Low, then "_m", "_h", "_u"); a value outside the levels is clamped into them.
    static std::string ObjectAsset(std::string_view assetPath, ArtCode::TATools::PerformanceLevel level);
    // The lower-case file name of a path: after the last '/' or '\\', without its extension unless keepExtension.
    static std::string LowerFileName(std::string_view assetPath, bool keepExtension);
};

struct BigWorldConst {
    static constexpr std::string_view SLTERRAIN_SHADER_TILLING_PROPERTY = "_SLTerrainTillings";
    static constexpr std::string_view SLTERRAIN_SHADER_ID_TO_SLICE_PROPERTY = "_SLTerrainIDToSliceArray";
    static constexpr std::string_view SLTERRAIN_SHADER_MODEL_UV_OFFSET = "_SLTerrainModelUVOffest";
    static constexpr std::int32_t SLTERRAIN_SHADER_TILLING_MAX = 16;
    static constexpr float MoveBias = 0.01f;
};

} // namespace Elvora
