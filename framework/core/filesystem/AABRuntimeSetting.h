// framework/core/filesystem/AABRuntimeSetting.h
//
// AABRuntimeSetting — the fast-follow asset-pack settings of an app-bundle build, read from two built-in
// settings files: "VorexSetting/BuildinSetting/AABRuntimeSettings.json" (mode, counts) and
// "VorexSetting/BuildinSetting/AABAssetPackInfoFB.txt" (a FlatBuffers buffer, schema AABAssetPackInfoFB.fbs:
// per pack its asset levels with resource names and extracted sizes).
// - Load reads the JSON only when the built-in package holds it (a writable copy of it is then preferred);
//   otherwise the defaults. Bad JSON raises Platform::JsonException.
// - The two tables are built together on first use. The buffer passes the FlatBuffers verifier before any
//   field is read; a buffer that fails raises VorexException and nothing is stored, so the next use tries
//   again. A pack listed twice merges; a level listed twice gets both name lists and the later size.
// The subpackage side uses fast-follow packs only when OpenFastFollowMode and FastFollowAssetPackCount > 0.
// Threads: one thread uses an instance (the tables are built without a lock).
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/json/JsonFields.h"

namespace Vorex::Framework::Core::AAB {

class AABRuntimeSetting {
public:
    static constexpr const char* NORMAL_ASSET_LEVEL = "NORMAL_ASSET_LEVEL";
    static constexpr const char* kRuntimeSettingsFileName = "AABRuntimeSettings.json";
    static constexpr const char* kAssetPackInfoFileName = "AABAssetPackInfoFB.txt";
    // "VorexSetting/BuildinSetting/" + the file names.
    static constexpr const char* AABRuntimeSettingsVirtualPath = "VorexSetting/BuildinSetting/AABRuntimeSettings.json";
    static constexpr const char* AABAssetPackInfoFBVirtualPath = "VorexSetting/BuildinSetting/AABAssetPackInfoFB.txt";
    // {0} buffer size.
    static constexpr const char* kCorruptAssetPackInfo = "AABAssetPackInfoFB.txt is corrupt or truncated: its {0} "
                                                         "bytes fail verification.";

    using LevelNames = std::unordered_map<std::string, std::vector<std::string>>;
    using LevelSizes = std::unordered_map<std::string, std::int64_t>;

    bool OpenFastFollowMode = false;
    std::int32_t MaxFastFollowAssetPackCount = 2;
    std::int32_t FastFollowAssetPackCount = 0;

    static AABRuntimeSetting Load();
    // {0} the pack's index in decimal.
    static constexpr const char* kFastFollowAssetPackNameFormat = "fast_follow_{0}";
    static std::string GetFastFollowAssetPackName(std::int32_t index);

    // pack -> level -> resource names, and pack -> level -> extracted size in bytes.
    const std::unordered_map<std::string, LevelNames>& FastFollowAssetPackName2AssetLevel2ResNamesDict();
    const std::unordered_map<std::string, LevelSizes>& FastFollowAssetPackName2AssetLevel2ExtractSizeDict();

    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(AABRuntimeSetting, OpenFastFollowMode),
                               PLATFORM_JSON_FIELD(AABRuntimeSetting, MaxFastFollowAssetPackCount),
                               PLATFORM_JSON_FIELD(AABRuntimeSetting, FastFollowAssetPackCount));
    }

private:
    void BuildTables();

    std::optional<std::unordered_map<std::string, LevelNames>> m_names;
    std::optional<std::unordered_map<std::string, LevelSizes>> m_sizes;
};

} // namespace Vorex::Framework::Core::AAB
