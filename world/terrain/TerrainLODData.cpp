/*
 * Turns a terrain runtime asset into a checked TerrainLODData, or into an error text that names
 * the file and the field. ReadTerrainLODData chooses the route by the asset's type: an object goes
 * straight to CheckTerrainLODData, while text is first parsed by TerrainLODDataFromJson into
 * structs of pointers and then copied into a record. Both routes end in the same check, which runs
 * DecodeCodedIDs over the coded ids purely to prove that they can be decoded. The functions keep
 * no state between calls, and a failed read carries a null data pointer.
 */
#include "world/terrain/TerrainLODData.h"

#include <array>

#include "platform/bundles/AssetBundle.h"
#include "platform/json/JsonRecord.h"

namespace Elvora {

namespace {

constexpr const char* kShortCodedIDs = "worldInfo's codedIDs does not match number of world's block";

// The stored form, every member a pointer so that a missing one is seen.
struct SettingJson {
    std::shared_ptr<std::int32_t> WorldSize, RootLOD, MinLOD, MaxLOD, MaxSLMatLOD;
    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(SettingJson, WorldSize), PLATFORM_JSON_FIELD(SettingJson, RootLOD),
                               PLATFORM_JSON_FIELD(SettingJson, MinLOD), PLATFORM_JSON_FIELD(SettingJson, MaxLOD),
                               PLATFORM_JSON_FIELD(SettingJson, MaxSLMatLOD));
    }
};

struct DataJson {
    std::shared_ptr<SettingJson> setting;
    std::shared_ptr<std::vector<std::array<float, 4>>> tiles;
    std::shared_ptr<std::vector<std::int32_t>> codedIDs;
    std::shared_ptr<std::vector<std::string>> textureNames;
    std::shared_ptr<bool> isDynamicSL;
    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(DataJson, setting), PLATFORM_JSON_FIELD(DataJson, tiles),
                               PLATFORM_JSON_FIELD(DataJson, codedIDs), PLATFORM_JSON_FIELD(DataJson, textureNames),
                               PLATFORM_JSON_FIELD(DataJson, isDynamicSL));
    }
};

std::string Fault(std::string_view file, std::string_view field, std::string_view what) {
    return std::string(file) + ": " + std::string(field) + ": " + std::string(what);
}

TerrainLODDataRead Failed(std::string error) {
    return {nullptr, std::move(error)};
}

} // namespace

TerrainLODSetting::TerrainLODSetting(std::int32_t worldSize, std::int32_t rootLOD, std::int32_t minLOD,
                                     std::int32_t maxLOD)
    : WorldSize(worldSize), RootLOD(rootLOD), MinLOD(minLOD < 0 ? 0 : minLOD), MaxLOD(maxLOD < 0 ? 0 : maxLOD) {}

// With three blocks, the array {2, 5, 7, 0, 1, 3} decodes to {5, 7}, {} and {3}: each count tells
// how many of the following entries belong to that block. Entries left over after the last block
// are not looked at and raise no error.
bool DecodeCodedIDs(const std::vector<std::int32_t>& codedIDs, std::int64_t blockCount, std::int32_t idLimit,
                    std::vector<std::vector<std::int32_t>>& blocks, std::string& error) {
    // Whatever the caller had in blocks is dropped here, so after a failure the blocks past the
    // bad one are empty lists. A negative blockCount is taken as 0 and succeeds with no blocks.
    blocks.assign(static_cast<std::size_t>(blockCount < 0 ? 0 : blockCount), {});
    std::size_t at = 0;
    for (auto& ids : blocks) {
        if (at >= codedIDs.size()) {
            error = kShortCodedIDs;
            return false;
        }
        const std::int32_t count = codedIDs[at++];
        if (count < 0) {
            error = "negative texture count " + std::to_string(count) + " at " + std::to_string(at - 1);
            return false;
        }
        // The count is compared with what is left rather than added to the position, so a huge
        // count cannot overflow. In an array of 5 with at on 3, two entries are left and a count
        // of 3 fails. The subtraction cannot wrap, because at never passes the size.
        if (static_cast<std::size_t>(count) > codedIDs.size() - at) {
            error = kShortCodedIDs;
            return false;
        }
        for (std::int32_t i = 0; i < count; ++i) {
            const std::int32_t id = codedIDs[at++];
            // An idLimit of 0 refuses every id, yet an array made up only of zero counts still
            // passes.
            if (id < 0 || id >= idLimit) {
                error = "texture id " + std::to_string(id) + " at " + std::to_string(at - 1) + " is outside 0.." +
                        std::to_string(idLimit - 1);
                return false;
            }
            ids.push_back(id);
        }
    }
    return true;
}

std::string CheckTerrainLODData(const TerrainLODData& data, std::string_view file) {
    const TerrainLODSetting& s = data.setting;
    if (s.WorldSize <= 0)
        return Fault(file, "setting.WorldSize", "must be above 0");
    // MinLOD 0 with RootLOD 11 makes 12 levels and passes; RootLOD 12 makes 13 and fails. This
    // bound also keeps side, worked out below, at 2048 or less.
    if (s.MinLOD < 0 || s.RootLOD < s.MinLOD || s.RootLOD - s.MinLOD + 1 > kTerrainMaxDepth)
        return Fault(file, "setting.RootLOD",
                     "needs 0 <= MinLOD <= RootLOD and at most " + std::to_string(kTerrainMaxDepth) + " levels");
    // A WorldSize of 1024 at RootLOD 10 leaves tiles of 1 and passes, while a WorldSize of 1000 at
    // RootLOD 10 shifts down to 0 and fails.
    if (s.TileSize() < 1)
        return Fault(file, "setting.WorldSize", "leaves no tile of at least 1 at RootLOD");
    if (s.MaxLOD < 0 || s.MaxSLMatLOD < 0)
        return Fault(file, s.MaxLOD < 0 ? "setting.MaxLOD" : "setting.MaxSLMatLOD", "must not be negative");
    if (data.tiles.size() > static_cast<std::size_t>(kTerrainMaxTextureIds) ||
        data.textureNames.size() > static_cast<std::size_t>(kTerrainMaxTextureIds))
        return Fault(file, "textureNames", "more than " + std::to_string(kTerrainMaxTextureIds) + " textures");
    // Ids index both tables, so neither may be shorter than the ids in use.
    const auto limit = static_cast<std::int32_t>(std::min(data.tiles.size(), data.textureNames.size()));
    // RootLOD 5 and MinLOD 2 give 8 blocks a side and so 64 coded lists. The checks on the levels
    // must come first, since they keep the shift from being negative.
    const std::int64_t side = std::int64_t{1} << (s.RootLOD - s.MinLOD);
    std::vector<std::vector<std::int32_t>> blocks;
    std::string error;
    // The decoded lists are thrown away; only the verdict and the error text are used.
    if (!DecodeCodedIDs(data.codedIDs, side * side, limit, blocks, error))
        return Fault(file, "codedIDs", error);
    return {};
}

TerrainLODDataRead TerrainLODDataFromJson(std::string_view text, std::string_view file) {
    DataJson json;
    // The parser reports bad text by throwing, and the exception stops here, so the caller gets it
    // as an ordinary error string.
    try {
        json = Platform::JsonRecord::FromJson<DataJson>(std::string(text));
    } catch (const std::exception& e) {
        return Failed(std::string(file) + ": " + e.what());
    }
    if (!json.setting)
        return Failed(Fault(file, "setting", "missing"));
    const SettingJson& s = *json.setting;
    // The raw pointers are borrowed from json, which outlives the loop. The first missing name in
    // this order is the one reported.
    for (const auto& [name, value] : {std::pair{"setting.WorldSize", s.WorldSize.get()},
                                      {"setting.RootLOD", s.RootLOD.get()},
                                      {"setting.MinLOD", s.MinLOD.get()},
                                      {"setting.MaxLOD", s.MaxLOD.get()},
                                      {"setting.MaxSLMatLOD", s.MaxSLMatLOD.get()}})
        if (!value)
            return Failed(Fault(file, name, "missing"));
    if (!json.tiles)
        return Failed(Fault(file, "tiles", "missing"));
    if (!json.codedIDs)
        return Failed(Fault(file, "codedIDs", "missing"));
    if (!json.textureNames)
        return Failed(Fault(file, "textureNames", "missing"));
    if (!json.isDynamicSL)
        return Failed(Fault(file, "isDynamicSL", "missing"));

    // From here on the pointers are followed without a test, which is allowed only because each of
    // them was checked above. A new field needs its own check before it is copied.
    auto data = std::make_shared<TerrainLODData>(std::string(file));
    data->setting.WorldSize = *s.WorldSize;
    data->setting.RootLOD = *s.RootLOD;
    data->setting.MinLOD = *s.MinLOD;
    data->setting.MaxLOD = *s.MaxLOD;
    data->setting.MaxSLMatLOD = *s.MaxSLMatLOD;
    for (const auto& t : *json.tiles)
        data->tiles.push_back({t[0], t[1], t[2], t[3]});
    data->codedIDs = *json.codedIDs;
    data->textureNames = *json.textureNames;
    data->isDynamicSL = *json.isDynamicSL;
    if (std::string error = CheckTerrainLODData(*data, file); !error.empty())
        return Failed(std::move(error));
    return {std::move(data), {}};
}

TerrainLODDataRead ReadTerrainLODData(const std::shared_ptr<Platform::Object>& asset, std::string_view file) {
    // The returned pointer shares the very object that came in, so a change made through it shows
    // in the loaded asset too. Casting a null asset gives null, so one that did not load falls
    // through both casts to the last error.
    if (auto data = std::dynamic_pointer_cast<TerrainLODData>(asset)) {
        if (std::string error = CheckTerrainLODData(*data, file); !error.empty())
            return Failed(std::move(error));
        return {std::move(data), {}};
    }
    if (auto text = std::dynamic_pointer_cast<Platform::TextAsset>(asset))
        return TerrainLODDataFromJson(text->text(), file);
    return Failed(Fault(file, "(asset)", asset ? "is not a terrain runtime asset" : "did not load"));
}

} // namespace Elvora
