// framework/asset/level/AssetLevelConfigs.h
//
// AssetLevelConfigs — "VorexSetting/AssetLevelConfig.json": the configured asset levels, each naming the
// mapper that makes its paths (by code module and class, resolved through AssetLevelMapperRegistry).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/json/JsonRecord.h"

namespace Vorex::Framework::Asset {

class AssetLevelMapperConfig {
public:
    bool IsDefault = false;
    std::string LevelName;
    std::string ClassName;
    std::string AssemblyName;
    // Editor selection indices; not used at run time.
    std::int32_t AssemblyIndex = 0;
    std::int32_t ClassNameIndex = 0;

    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(AssetLevelMapperConfig, IsDefault),
                               PLATFORM_JSON_FIELD(AssetLevelMapperConfig, LevelName),
                               PLATFORM_JSON_FIELD(AssetLevelMapperConfig, ClassName),
                               PLATFORM_JSON_FIELD(AssetLevelMapperConfig, AssemblyName),
                               PLATFORM_JSON_FIELD(AssetLevelMapperConfig, AssemblyIndex),
                               PLATFORM_JSON_FIELD(AssetLevelMapperConfig, ClassNameIndex));
    }
};

class AssetLevelConfigs {
public:
    static constexpr const char* kFileName = "AssetLevelConfig.json";

    std::vector<AssetLevelMapperConfig> Levels;

    // Level "Default", module "Vorex.Asset", the default mapper's class, IsDefault.
    static const AssetLevelMapperConfig& DefaultMapperConfig();

    static constexpr auto Fields() { return std::make_tuple(PLATFORM_JSON_FIELD(AssetLevelConfigs, Levels)); }
};

} // namespace Vorex::Framework::Asset
