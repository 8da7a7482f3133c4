// framework/asset/manager/AssetBundleLoaderSetting.h
//
// AssetBundleLoaderSetting — the settings record of the bundle loader and of the subpackage machinery behind it,
// stored under the key "bundleLoaderSetting" of the asset manager's settings file (read and written by
// AssetManagerSetting). Every stored field is a key of the file under its own name; enumerations are stored as
// integers. Fields marked "packaging only" are read by the packaging tools: the client keeps and saves them so
// that a saved file loses nothing.
//
// Three fields are user choices about downloading (carrier data network, background downloading, automatic
// retry). They are also kept in the stored preferences (VorexPlayerPrefs, 1 allowed, any other value not), so
// that a choice made at run time survives a restart: LoadPlayerPrefs lays the stored choices over the file's
// values while the game is running. The static setters store a choice, mirror it into the asset manager's
// current settings when those exist, and flush the preferences.
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "framework/asset/loader/AssetTypes.h"
#include "framework/asset/manager/DefaultBundleCollectorSetting.h"
#include "framework/asset/manager/VorexEditorBuildSettingScene.h"
#include "platform/json/JsonFields.h"

namespace Vorex::Framework::Asset {

// What the packaging step does with an asset that no subpackage tag records: a tag of its own (OthersTag), or the
// first package (FirstPackageTag). No run-time code reads it.
enum class SubpackageMode : std::int32_t { CreateOtherTagForUnrecordedAsset = 0, AddUnrecordedAssetToFirstpackage = 1 };

// A caption with a hint text, as the settings editor shows a flag. Not stored.
struct SettingLabel {
    std::string caption;
    std::string hint;
};

class AssetBundleLoaderSetting {
public:
    static constexpr const char* FirstPackageTag = "FirstPackage";
    static constexpr const char* OthersTag = "Others";
    static constexpr std::int32_t SUBPACKAGE_FB_VERSION = 3;
    static constexpr std::int32_t AssetBundleLoaderAllowInt = 1;
    static constexpr std::int32_t AssetBundleLoaderDontAllowInt = 0;

    // Hints of the four display labels.
    static constexpr const char* kAssetsDeleteLogHint = "测试用，输出部分删除流程信息";
    static constexpr const char* kBundleAccessTimeHint =
        "开启后，删除可选包资源时，会判断是否是紧急加载资源，且是否超过了设定的保留时间";
    static constexpr const char* kOptionalPackageDuplicateAssetsHint =
        "开启后，增加配置文件大小，可以在必选包下载完成之前下载可选包；关闭后，必选包未下载完成时，下载可选包会报错";
    static constexpr const char* kOptionalPackageDuplicateChunkDataHint =
        "开启后，增长Chunk大小，提升下载效率；关闭后，减小Chunk大小，降低下载效率";

    AssetBundleLoaderSetting();

    // Settings of the idle-bundle collector the loader creates.
    DefaultBundleCollectorSetting defaultBundleCollectorSetting;
    // Subpackages on: the loader takes the subpackage download service.
    bool useSubPackage = false;
    // With subpackages on, the optional-package deletion records and logs its steps.
    bool enableAssetsDeleteLog = false;
    // With subpackages on, bundle files' access times are touched on open and recently used files are spared.
    bool enableBundleAccessTimeCheck = false;
    // Optional packages may repeat assets of the required package (passed on to the download service).
    bool enableOptionalPackageHasDuplicateAssets = false;
    // Packaging only: optional packages may repeat chunk data.
    bool enableOptionalPackageHasDuplicateChunkData = false;
    // An asynchronous load answered at once still calls back in the loader's next update.
    bool fullAsyncCallback = false;
    // Download addresses of the subpackage service.
    std::vector<std::string> remoteURL;
    // Packaging only.
    SubpackageMode mode = SubpackageMode::CreateOtherTagForUnrecordedAsset;
    // Most asset load tasks loading at once (the loader raises a value below 1 to 50).
    std::int32_t maxAssetLoadRequests = 4;
    // Version of the subpackage catalogue format; Init forces SUBPACKAGE_FB_VERSION.
    std::int32_t SubpackageFBVersion = SUBPACKAGE_FB_VERSION;
    // Packaging only: chunk size and first-package targets in megabytes.
    std::int32_t AssetBundleChunkSizeInMB = 1024;
    std::int32_t TargetiOSAssetSizeInMB = 3700;
    std::int32_t TargetAndroidAssetSizeInMB = 0;
    // Packaging only: scenes of the build. An absent list reads as empty.
    std::vector<VorexEditorBuildSettingScene> ScenesInBuild;
    // Packaging only: fill the first package up to its target size.
    bool isFillFirstPackageAndroid = false;
    bool isFillFirstPackageiOS = false;
    // User choice: downloads may run on a carrier data network.
    bool isCarrierDataNetworkDownloadAllowed = false;
    // The application supports background downloading at all; when false it is never allowed.
    bool isSupportBackgroundDownload = true;
    // User choice: downloads may go on in the background.
    bool isBackgroundDownloadAllowed = true;
    // Packaging only.
    std::string resourcesRootFolder = "Resources/";
    bool isRemoveResourcesRootFolder = false;
    // Asset levels on.
    bool enableAssetLevel = false;
    // Setting a null asset level is not an error.
    bool enableAssetLevel_GenerateAll = false;
    // When a missing asset is logged; "development build" means Core::DevelopmentSetting.
    AssetAbsenceLogLevel assetAbsenceLogLevel = AssetAbsenceLogLevel::EditorDevelopmentDevice;
    // User choice: the subpackage service retries failed downloads by itself.
    bool isAutoRetryDownloading = false;
    // Bundles carry an obfuscation offset; the loader clears the flag before each bundle load.
    bool obfuscateBundle = false;
    // Packaging only.
    bool webGLFreeBundle = true;

    // Display labels of four flags, for the settings editor.
    SettingLabel enableAssetsDeleteLogContent;
    SettingLabel enableBundleAccessTimeModifiedContent;
    SettingLabel eanbleOptionalPackageHasDuplicateAssetsContent;
    SettingLabel enableOptionalPackageHasDuplicateChunkDataContent;

    // Forces SubpackageFBVersion, then LoadPlayerPrefs. Run right after the record is read.
    void Init();
    // While the game is running, lays the stored user choices over the fields; a choice never stored leaves the
    // field alone, and background downloading stays off when the application does not support it. Outside play
    // nothing changes.
    void LoadPlayerPrefs();
    // Drops empty addresses and scenes without a path. Run before saving.
    void RemoveAllInvalidURL();

    // Bundle scatter is off in this client: always false, whatever is set.
    bool UseBundleScatter() const { return useBundleScatter; }
    void SetUseBundleScatter(bool) { useBundleScatter = false; }

    // The stored choices. Setters store 1 or 0, mirror the choice into the asset manager's current settings when
    // those exist (background downloading only where supported), then flush the preferences. Readers answer
    // from the stored preferences alone (false when nothing is stored), except that background downloading
    // reads false while the current settings say it is not supported.
    static void SetCarrierDataNetworkDownloading(bool isAllowed);
    static bool GetCarrierDataNetworkDownloadingAllowed();
    static void SetAllowDownloadInBackground(bool isAllowed);
    static bool IsBackgroundDownloadAllowed();
    static void SetAutoRetryDownloading(bool value);
    static bool IsAutoRetryDownloading();

    static constexpr auto Fields() {
        using S = AssetBundleLoaderSetting;
        return std::make_tuple(
            PLATFORM_JSON_FIELD(S, defaultBundleCollectorSetting), PLATFORM_JSON_FIELD(S, useSubPackage),
            PLATFORM_JSON_FIELD(S, enableAssetsDeleteLog), PLATFORM_JSON_FIELD(S, enableBundleAccessTimeCheck),
            PLATFORM_JSON_FIELD(S, enableOptionalPackageHasDuplicateAssets),
            PLATFORM_JSON_FIELD(S, enableOptionalPackageHasDuplicateChunkData),
            PLATFORM_JSON_FIELD(S, fullAsyncCallback), PLATFORM_JSON_FIELD(S, remoteURL), PLATFORM_JSON_FIELD(S, mode),
            PLATFORM_JSON_FIELD(S, maxAssetLoadRequests), PLATFORM_JSON_FIELD(S, SubpackageFBVersion),
            PLATFORM_JSON_FIELD(S, AssetBundleChunkSizeInMB), PLATFORM_JSON_FIELD(S, TargetiOSAssetSizeInMB),
            PLATFORM_JSON_FIELD(S, TargetAndroidAssetSizeInMB), PLATFORM_JSON_FIELD(S, ScenesInBuild),
            PLATFORM_JSON_FIELD(S, isFillFirstPackageAndroid), PLATFORM_JSON_FIELD(S, isFillFirstPackageiOS),
            PLATFORM_JSON_FIELD(S, isCarrierDataNetworkDownloadAllowed),
            PLATFORM_JSON_FIELD(S, isSupportBackgroundDownload), PLATFORM_JSON_FIELD(S, isBackgroundDownloadAllowed),
            PLATFORM_JSON_FIELD(S, resourcesRootFolder), PLATFORM_JSON_FIELD(S, isRemoveResourcesRootFolder),
            PLATFORM_JSON_FIELD(S, enableAssetLevel), PLATFORM_JSON_FIELD(S, enableAssetLevel_GenerateAll),
            PLATFORM_JSON_FIELD(S, assetAbsenceLogLevel), PLATFORM_JSON_FIELD(S, isAutoRetryDownloading),
            PLATFORM_JSON_FIELD(S, obfuscateBundle), PLATFORM_JSON_FIELD(S, webGLFreeBundle));
    }

private:
    bool useBundleScatter = false;
};

} // namespace Vorex::Framework::Asset
