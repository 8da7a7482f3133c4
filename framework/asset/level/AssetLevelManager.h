// framework/asset/level/AssetLevelManager.h
//
// AssetLevelManager — the asset levels of the game: the mapper of each level from "AssetLevelConfig.json", the
// current one that the loaders map every asset and scene path through (GetMappedPath), and the level lists
// for game code. Made on first use of Instance: reads the asset settings; with bundle asset levels on, the
// level file must exist (else Instance raises VorexAssetException with kFileRequired), and a broken one gives no
// levels with an error log. A mapper that cannot be resolved is logged and skipped.
// Threads: main thread.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/asset/AssetFwd.h"
#include "framework/asset/level/IAssetLevelMapper.h"

namespace Vorex::Framework::Asset {

class AssetLevelManager {
public:
    static constexpr const char* kMapperNull = "mapper for level {0} is null";
    static constexpr const char* kFileEmpty = "AssetLevelConfigs.json missing!";
    static constexpr const char* kParseError = "AssetLevelConfigs.json parse error!";
    static constexpr const char* kFileRequired =
        "file {0} is required, please check if the file missing or asset level feature is enabled by mistake";
    static constexpr const char* kLoadAssemblyFailed =
        "load assembly {0} failed, maybe scripts was updated but config wasn't refresh";
    static constexpr const char* kGetTypeFailed =
        "get type {0} falied, maybe scripts was updated but config wasn't refresh";
    static constexpr const char* kNotAMapper =
        "Mapper for level {0} is null, no {1} found, or it's not IAssetLevelMapper";

    static AssetLevelManager& Instance();

    // None: the default mapper.
    void SetLevel(const AssetLevel& level);
    std::string GetMappedPath(const std::string& assetPath, AssetLoaderType loaderType) const;
    std::string GetMappedPath(const std::string& level, const std::string& assetPath) const;
    // The table's mapper, or the default one (logged when the table holds a null one).
    const IAssetLevelMapper& GetMapperByLevel(const std::string& level) const;
    std::string GetLevelByAsset(const std::string& assetName) const;
    bool HasVariantAsset(const std::string&) const { return false; }
    // The levels in table order then "Default", or empty when levels are off for the current loader type.
    std::vector<std::string> GetAllLevels();
    std::optional<std::string> GetDefaultLevel() const;

    static void ResetForTests();

    AssetLevelManager();
    ~AssetLevelManager();

private:
    bool LevelsOn() const;

    std::vector<std::pair<std::string, std::unique_ptr<IAssetLevelMapper>>> m_mappers;
    std::unique_ptr<IAssetLevelMapper> m_defaultMappter;
    std::optional<std::vector<std::string>> m_levelNames;
    const IAssetLevelMapper* m_currentMapper = nullptr;
    std::shared_ptr<AssetManagerSetting> _setting;
};

} // namespace Vorex::Framework::Asset
