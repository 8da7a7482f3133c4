// framework/asset/manager/AssetManagerSetting.h
//
// AssetManagerSetting — the asset manager's settings file "VorexSetting/VorexAssetManagerSetting.json": which
// loader to build and each loader's own settings. A JSON object whose keys are the field names, enumerations as
// integers:
//
//     {"assetLoaderType": 0, "removeFileExtension": false, "resourceLoaderSetting": {...},
//      "bundleLoaderSetting": {...}, "editorAssetSetting": {...}}
//
// "bundleLoaderSetting" may be null: the record then has no bundle settings (see the field).
// Read reads the file through the virtual file system (the writable copy first, else the built-in package) and
// answers a default record, with "VorexAssetManagerSetting.json missing!" logged for a file that is absent,
// unreadable or empty and "VorexAssetManagerSetting.json error!" (with the reason) for one that is not such an
// object (malformed or truncated JSON, a value of the wrong type, null). Nothing here throws for bad content.
// SaveSetting replaces the writable copy atomically: a reader or a crash sees the old file or the new one whole.
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>

#include "framework/asset/loader/AssetTypes.h"
#include "framework/asset/manager/AssetBundleLoaderSetting.h"
#include "platform/json/JsonFields.h"

namespace Vorex::Framework::Asset {

// Settings of the resources-folder loader.
class ResourceLoaderSetting {
public:
    std::int32_t MaxLoadingNum = 10;
    bool AddScenePathPrefix = false;
    std::string ScenePathPrefix = "Resources/";
    bool enableAssetLevel = false;

    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(ResourceLoaderSetting, MaxLoadingNum),
                               PLATFORM_JSON_FIELD(ResourceLoaderSetting, AddScenePathPrefix),
                               PLATFORM_JSON_FIELD(ResourceLoaderSetting, ScenePathPrefix),
                               PLATFORM_JSON_FIELD(ResourceLoaderSetting, enableAssetLevel));
    }
};

// Settings of the editor database loader.
class EditorAssetLoaderSetting {
public:
    bool AddAssetPathPrefix = true;
    std::string AssetPathPrefix = "Resources/";
    bool enableAssetLevel = false;

    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(EditorAssetLoaderSetting, AddAssetPathPrefix),
                               PLATFORM_JSON_FIELD(EditorAssetLoaderSetting, AssetPathPrefix),
                               PLATFORM_JSON_FIELD(EditorAssetLoaderSetting, enableAssetLevel));
    }
};

class AssetManagerSetting {
public:
    static constexpr const char* kFileName = "VorexAssetManagerSetting.json";
    static constexpr const char* kFileMissing = "VorexAssetManagerSetting.json missing!";
    static constexpr const char* kFileError = "VorexAssetManagerSetting.json error!";
    static constexpr const char* kSettingNull = "_setting is null";
    // Followed by the reason.
    static constexpr const char* kSaveFailed = "SaveSetting failed:";

    AssetLoaderType assetLoaderType = AssetLoaderType::AssetBundle;
    // Not read at run time.
    bool removeFileExtension = false;
    ResourceLoaderSetting resourceLoaderSetting;
    // A default object in a new record and under a file without the key; null where the file gives null or a
    // caller takes it away, until one is given: the subpackage guard then answers false with its error, and
    // every reader takes the bundle settings' defaults. Shared, as the bundle loader reads the same object.
    std::shared_ptr<AssetBundleLoaderSetting> bundleLoaderSetting = std::make_shared<AssetBundleLoaderSetting>();
    EditorAssetLoaderSetting editorAssetSetting;

    // "VorexSetting/VorexAssetManagerSetting.json".
    static std::string FilePath();
    // The record in the file, or a default one with the missing or error line logged (see the file comment).
    // Reads only: the bundle settings' Init is the caller's.
    static std::shared_ptr<AssetManagerSetting> Read();
    // For tools and asset levels: the file's record with the bundle settings' Init run; when no source holds
    // the file, a default record, saved.
    static std::shared_ptr<AssetManagerSetting> LoadSetting();
    // Drops the bundle settings' invalid addresses and scenes (when it has them), then writes the record, indented, as
    // the writable copy (never over the built-in package). False, with kSaveFailed and the reason logged, when the
    // write fails (the old file is then whole); a null record logs kSettingNull.
    static bool SaveSetting(const std::shared_ptr<AssetManagerSetting>& setting);

    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(AssetManagerSetting, assetLoaderType),
                               PLATFORM_JSON_FIELD(AssetManagerSetting, removeFileExtension),
                               PLATFORM_JSON_FIELD(AssetManagerSetting, resourceLoaderSetting),
                               PLATFORM_JSON_FIELD(AssetManagerSetting, bundleLoaderSetting),
                               PLATFORM_JSON_FIELD(AssetManagerSetting, editorAssetSetting));
    }
};

} // namespace Vorex::Framework::Asset
