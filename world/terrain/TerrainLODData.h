// world/terrain/TerrainLODData.h
//
// TerrainLODSetting — the level-of-detail numbers of a terrain (world size, root, finest and coarsest tiled LOD,
// coarsest LOD with splat-layer materials) and the sizes derived from them. TerrainLODData — the per-scene
// terrain runtime asset: the setting, one tiling vector and one texture name per texture id, the coded texture
// ids of the leaf blocks and the splat-layer manager switch.
// ReadTerrainLODData is the one way the runtime takes such an asset: it accepts the asset object itself or its
// JSON text (the stored field names) and checks the shape (every field present and typed, the levels in order,
// texture ids below 128, the coded ids covering every leaf block). A bad shape comes back as an error naming the
// file and the field; nothing of it is returned.
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace Elvora {

struct TerrainLODSetting {
    std::int32_t WorldSize = 0;
    std::int32_t RootLOD = 0;
    std::int32_t MinLOD = 0;
    std::int32_t MaxLOD = 0;
    std::int32_t MaxSLMatLOD = 0;

    TerrainLODSetting() = default;
    // A negative MinLOD or MaxLOD is taken as 0; MaxSLMatLOD stays 0.
    TerrainLODSetting(std::int32_t worldSize, std::int32_t rootLOD, std::int32_t minLOD, std::int32_t maxLOD);

    std::int32_t TileSize() const { return WorldSize >> RootLOD; }
    std::int32_t CalcBlockCount(std::int32_t lod) const { return 1 << (RootLOD - lod); }
    static std::int32_t MAXInt(std::int32_t a, std::int32_t b) { return a > b ? a : b; }
};

class TerrainLODData : public Platform::Object {
public:
    using Object::Object;

    TerrainLODSetting setting;
    std::vector<Platform::Vector4> tiles;
    std::vector<std::int32_t> codedIDs;
    std::vector<std::string> textureNames;
    bool isDynamicSL = false;
};

// Texture ids a terrain may use (the splat-layer id-to-slice table's length) and the deepest tree it may build.
inline constexpr std::int32_t kTerrainMaxTextureIds = 128;
inline constexpr std::int32_t kTerrainMaxDepth = 12;

struct TerrainLODDataRead {
    std::shared_ptr<TerrainLODData> data; // null on error
    std::string error;                    // "<file>: <field>: <what is wrong>", empty on success
};

// The asset `asset` that arrived for `file`: a TerrainLODData, or a text asset holding its JSON.
TerrainLODDataRead ReadTerrainLODData(const std::shared_ptr<Platform::Object>& asset, std::string_view file);
// The JSON text of a terrain runtime asset.
TerrainLODDataRead TerrainLODDataFromJson(std::string_view text, std::string_view file);
// The shape errors of a record already in memory (empty when it is sound).
std::string CheckTerrainLODData(const TerrainLODData& data, std::string_view file);

// The texture ids of each of `blockCount` leaf blocks from the coded form (per block a count, then that many ids;
// a count of 0 uses no texture). False, with `error` set and `blocks` holding what was decoded, when the array
// ends early, a count is negative or an id is outside 0..idLimit - 1.
bool DecodeCodedIDs(const std::vector<std::int32_t>& codedIDs, std::int64_t blockCount, std::int32_t idLimit,
                    std::vector<std::vector<std::int32_t>>& blocks, std::string& error);

} // namespace Elvora
