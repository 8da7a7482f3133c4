// Every fixed text of the asset subsystem (log lines, messages, file names, keys), pinned once against its
// literal. Behaviour tests match these texts through the constants; this table is the one place that says what
// each constant must hold. A text made of fragments around values is pinned whole: the row joins the constants
// with "{0}" where the value goes.
#include <gtest/gtest.h>

#include <string>

#include "framework/asset/bundle/AssetBundleLoaderSetting.h"
#include "framework/asset/listener/LoadListener.h"
#include "framework/asset/manager/AssetManager.h"
#include "framework/asset/manager/AssetManagerSetting.h"
#include "framework/asset/manager/AssetsLogger.h"
#include "framework/asset/manager/ObsoleteAssetAdpter.h"
#include "framework/asset/operation/AssetAsyncAwaitOperation.h"
#include "framework/asset/operation/AssetLoadOperation.h"
#include "framework/asset/operation/InstantiateOperation.h"
#include "framework/core/prefs/VorexPlayerPrefsKeyDefine.h"
#include "platform/engine/SceneManager.h"
#include "platform/testing/FixedText.h"

namespace {

using namespace Vorex::Framework::Asset;
using Vorex::Testing::FixedText;
using Vorex::Testing::FixedTextTest;
using Keys = Vorex::Core::VorexPlayerPrefsKeyDefine;

const FixedText kManager[] = {
    {"AssetsLogger_kTag", AssetsLogger::kTag, "Assets"},
    {"AssetManager_kSubPackageNotOpen", AssetManager::kSubPackageNotOpen, "SubPackage is not open,check setting!"},
    {"AssetManager_kSettingNull", AssetManager::kSettingNull, "AssetManagerSetting is null."},
    {"AssetManager_kSwitchLevelNotInited", AssetManager::kSwitchLevelNotInited,
     "SwitchAssetLevel fail! AssetManager must be inited first!"},
    {"AssetManager_kBeforeLoadExists", AssetManager::kBeforeLoadExists,
     "AssetManager.SetLoadListener: onBeforeLoad already exists, please remove the last one!!"},
    {"AssetManager_kAfterLoadExists", AssetManager::kAfterLoadExists,
     "AssetManager.SetLoadListener: onAfterLoad already exists, please remove the last one!!"},
    {"AssetManager_kUnloadingObject", AssetManager::kUnloadingObject, "[VOREX]Unloading Object: {0}"},
    {"AssetManager_kLoadAsync", std::string(AssetManager::kLoadAsync) + "{0}", "[Vorex]Load Async {0}"},
    {"AssetManager_kLoginScenePath", std::string(AssetManager::kLoginSceneName) + " " + AssetManager::kLoginScenePath,
     "login assets/resourcesbundlefirst/scene/login"},
    {"AssetManager_kGameHallScenePath",
     std::string(AssetManager::kGameHallSceneName) + " " + AssetManager::kGameHallScenePath,
     "gamehall assets/resourcesbundlefirst/scene/gamehall"},
    {"SceneManager_kSceneFileExtension", Platform::SceneManager::kSceneFileExtension, ".scene"},
};
VOREX_PIN_FIXED_TEXTS(Manager, kManager);

const FixedText kPreloadFiles[] = {
    {"Preload0", AssetManager::PreloadFilePathList().at(0), "VorexSetting/AssetLevelConfig.json"},
    {"Preload1", AssetManager::PreloadFilePathList().at(1), "VorexSetting/VorexAssetManagerSetting.json"},
    {"Preload2", AssetManager::PreloadFilePathList().at(2), "Bundles/WebGL/assetMapName.txt"},
    {"Preload3", AssetManager::PreloadFilePathList().at(3), "Bundles/WebGL/bundle2Atlas.txt"},
    {"Preload4", AssetManager::PreloadFilePathList().at(4), "Bundles/WebGL/unloadableBundles.txt"},
    {"Preload5", AssetManager::PreloadFilePathList().at(5), "Bundles/WebGL/vorexBundleManifest.txt"},
};
VOREX_PIN_FIXED_TEXTS(PreloadFiles, kPreloadFiles);

const FixedText kSettings[] = {
    {"AssetManagerSetting_FilePath", AssetManagerSetting::FilePath(), "VorexSetting/VorexAssetManagerSetting.json"},
    {"AssetManagerSetting_kFileMissing", AssetManagerSetting::kFileMissing, "VorexAssetManagerSetting.json missing!"},
    {"AssetManagerSetting_kFileError", AssetManagerSetting::kFileError, "VorexAssetManagerSetting.json error!"},
    {"AssetManagerSetting_kSettingNull", AssetManagerSetting::kSettingNull, "_setting is null"},
    {"AssetBundleLoaderSetting_FirstPackageTag", AssetBundleLoaderSetting::FirstPackageTag, "FirstPackage"},
    {"AssetBundleLoaderSetting_OthersTag", AssetBundleLoaderSetting::OthersTag, "Others"},
    {"AssetBundleLoaderSetting_kAssetsDeleteLogHint", AssetBundleLoaderSetting::kAssetsDeleteLogHint,
     "测试用，输出部分删除流程信息"},
    {"AssetBundleLoaderSetting_kBundleAccessTimeHint", AssetBundleLoaderSetting::kBundleAccessTimeHint,
     "开启后，删除可选包资源时，会判断是否是紧急加载资源，且是否超过了设定的保留时间"},
    {"AssetBundleLoaderSetting_kOptionalPackageDuplicateAssetsHint",
     AssetBundleLoaderSetting::kOptionalPackageDuplicateAssetsHint,
     "开启后，增加配置文件大小，可以在必选包下载完成之前下载可选包；关闭后，必选包未下载完成时，下载可选包会报错"},
    {"AssetBundleLoaderSetting_kOptionalPackageDuplicateChunkDataHint",
     AssetBundleLoaderSetting::kOptionalPackageDuplicateChunkDataHint,
     "开启后，增长Chunk大小，提升下载效率；关闭后，减小Chunk大小，降低下载效率"},
    {"Keys_CarrierDataNetwork", Keys::SUBPACKAGE_ALLOW_CARRIER_DATA_NETWORK_DOWNLOADING_STORE_KEY,
     "Vorex_Asset_AllowCarrierDataNetworkDownloading"},
    {"Keys_Background", Keys::SUBPACKAGE_ALLOW_BACKAGEGROUND_DOWNLOADING_STORE_KEY,
     "Vorex_Asset_AllowBackgroundDownloading"},
    {"Keys_AutoRetry", Keys::SUBPACKAGE_AUTO_RETRY_DOWNLOADING_STORE_KEY, "Vorex_Asset_AutoRetryDownloading"},
};
VOREX_PIN_FIXED_TEXTS(Settings, kSettings);

const FixedText kOperations[] = {
    {"LoadListener_kInactiveItemUsed", LoadListener::kInactiveItemUsed,
     "inactive asset load item used, please check if pool is misused"},
    {"LoadListener_kInvalidPath", LoadListener::kInvalidPath, "invalid"},
    {"ObsoleteAssetAdpter_kUnuseNotFound", ObsoleteAssetAdpter::kUnuseNotFound, "UnuseAsset error not found asset"},
    {"AssetLoadOperation_kDisposedMessage", AssetLoadOperation::kDisposedMessage, "AssetLoadOperation has be disposed"},
    {"InstantiateOperation_kDisposedMessage", InstantiateOperation::kDisposedMessage,
     "InstantiateOperation has be disposed"},
    {"AssetAsyncAwaitOperation_kDisposedMessage", AssetAsyncAwaitOperation::kDisposedMessage,
     "AssetAsyncAwaitOperation has be disposed"},
};
VOREX_PIN_FIXED_TEXTS(Operations, kOperations);

} // namespace
