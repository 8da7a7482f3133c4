// Every fixed text of the asset subsystem (log lines, messages, file names, keys), pinned once against its
// literal. Behaviour tests match these texts through the constants; this table is the one place that says what
// each constant must hold. A text made of fragments around values is pinned whole: the row joins the constants
// with "{0}" where the value goes.
#include <gtest/gtest.h>

#include <string>

#include "framework/asset/atlas/AtlasAssetHelper.h"
#include "framework/asset/base/AssetsLogger.h"
#include "framework/asset/bundle/AssetBundleLoadTask.h"
#include "framework/asset/bundle/AssetBundleLoader.h"
#include "framework/asset/bundle/AssetBundleLoaderSubpackage.h"
#include "framework/asset/bundle/BundleAssetLoadTask.h"
#include "framework/asset/bundle/BundleRef.h"
#include "framework/asset/bundle/DefaultBundleCollector.h"
#include "framework/asset/catalogue/AssetBundleManifestAssemble.h"
#include "framework/asset/catalogue/AssetBundleUtils.h"
#include "framework/asset/catalogue/AssetUtils.h"
#include "framework/asset/catalogue/BundleManifestBuild.h"
#include "framework/asset/catalogue/CatalogueFormat.h"
#include "framework/asset/catalogue/VorexAssetBundleManifest.h"
#include "framework/asset/editor/AssetExtHelper.h"
#include "framework/asset/editor/EditorAssetLoader.h"
#include "framework/asset/editor/EditorSubPackageLoader.h"
#include "framework/asset/group/AssetGroup.h"
#include "framework/asset/level/AssetLevelConfigs.h"
#include "framework/asset/level/AssetLevelManager.h"
#include "framework/asset/level/AssetLevelMappers.h"
#include "framework/asset/listener/LoadListener.h"
#include "framework/asset/manager/AssetBundleLoaderSetting.h"
#include "framework/asset/manager/AssetDumpHelper.h"
#include "framework/asset/manager/AssetManager.h"
#include "framework/asset/manager/AssetManagerSetting.h"
#include "framework/asset/manager/ObsoleteAssetAdpter.h"
#include "framework/asset/minigame/SubPackageInMiniGameUtil.h"
#include "framework/asset/observer/AssetObserverRuntime.h"
#include "framework/asset/operation/AssetAsyncAwaitOperation.h"
#include "framework/asset/operation/AssetLoadOperation.h"
#include "framework/asset/operation/InstantiateOperation.h"
#include "framework/asset/optional/DefaultAssetDeleteHelperProvider.h"
#include "framework/asset/optional/VorexSubPackageHelper.h"
#include "framework/asset/resources/ResourceLoader.h"
#include "framework/asset/sceneobject/SceneObjectHelper.h"
#include "framework/core/prefs/VorexPlayerPrefsKeyDefine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/testing/FixedText.h"

namespace {

using namespace Vorex::Framework::Asset;
using Vorex::Testing::FixedText;
using Vorex::Testing::FixedTextTest;
using Keys = Vorex::Core::VorexPlayerPrefsKeyDefine;

// Each row gives a label, the text the constants produce and the literal it must equal. A fragment
// is wrapped in std::string before "+", because two plain C strings cannot be added. kLoadAsync is
// pinned with its trailing space this way: "[Vorex]Load Async " plus "{0}". The two scene rows pin
// a name and a path at once; the single space in "login assets/resourcesbundlefirst/scene/login"
// is the one the row inserts, so both halves are fixed. Letter case counts: one line starts with
// "[VOREX]" and the next with "[Vorex]".
const FixedText kManager[] = {
    {"AssetsLogger_kTag", AssetsLogger::kTag, "Assets"},
    {"AssetManager_kSubPackageNotOpen", AssetManager::kSubPackageNotOpen, "SubPackage is not open,check setting!"},
    {"AssetManager_kSettingNull", AssetManager::kSettingNull, "AssetManagerSetting is null."},
    {"AssetManager_kBundleSettingNull", AssetManager::kBundleSettingNull, "AssetBundleLoaderSetting is null."},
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
    {"SceneObject_kTemplateFileExtension", Platform::SceneObject::kTemplateFileExtension, ".template"},
};
// Hands the table over under a suite name. Nothing else in the file reads a table, so rows in an
// array without such a line would check nothing. A new table therefore needs its own line, with a
// name no other table uses.
VOREX_PIN_FIXED_TEXTS(Manager, kManager);

// The index is part of what is pinned, so moving a path inside the list fails two or more rows
// although the set of files is the same. at() throws std::out_of_range when the list is shorter
// than six, and it does so while this array is being initialised, before a row can be compared. A
// path appended to the list needs a Preload6 row here. The paths end in names that other tables
// pin as well: Preload0 in AssetLevelConfigs::kFileName, Preload1 is
// AssetManagerSetting::FilePath(), and the last four end in CatalogueFormat file names.
const FixedText kPreloadFiles[] = {
    {"Preload0", AssetManager::PreloadFilePathList().at(0), "VorexSetting/AssetLevelConfig.json"},
    {"Preload1", AssetManager::PreloadFilePathList().at(1), "VorexSetting/VorexAssetManagerSetting.json"},
    {"Preload2", AssetManager::PreloadFilePathList().at(2), "Bundles/WebGL/assetMapName.txt"},
    {"Preload3", AssetManager::PreloadFilePathList().at(3), "Bundles/WebGL/bundle2Atlas.txt"},
    {"Preload4", AssetManager::PreloadFilePathList().at(4), "Bundles/WebGL/unloadableBundles.txt"},
    {"Preload5", AssetManager::PreloadFilePathList().at(5), "Bundles/WebGL/vorexBundleManifest.txt"},
};
// The rows call a function and build values at run time, so the table is filled during static
// initialisation, normally before main. Whatever PreloadFilePathList() depends on must be usable
// that early.
VOREX_PIN_FIXED_TEXTS(PreloadFiles, kPreloadFiles);

// The setting file's name occurs in the path and again inside the missing and error messages, so
// renaming the file means changing three rows here and Preload1 above. The hints hold Chinese text
// and full-width punctuation; the compiler must read this file and the one defining the constants
// with the same encoding, or equal-looking texts differ in bytes. The last three rows pin
// preference keys. A key is the name a value is looked up by, so a changed text addresses a
// different entry and leaves a value stored under the old text unread.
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
// The key rows use shortened labels such as "Keys_Background" for long constant names; the label
// identifies the row and takes no part in the pinned text.
VOREX_PIN_FIXED_TEXTS(Settings, kSettings);

// Wording is pinned letter for letter, unusual spellings included, so a change of wording goes
// into the constant and its row together. The three disposed messages share the ending " has be
// disposed" and differ in the class name in front. A test that searches for the ending alone
// cannot tell which operation produced the text, while one that matches the whole constant can.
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

// The first four names are the files that the preload list expects under "Bundles/WebGL/", so a
// rename here has to be made there too. Most templates carry "{0}" inside the constant itself, as
// kCrcMissing does. kCounts is instead joined from two fragments, "hash2Bundle Count: " and "
// bundle Count: ", around the first value. The second value follows the end of the text, which is
// why the row stops after a space and shows no "{1}". Trailing spaces in kNoBundleInfo,
// kAssetMapElapsed and kUnloadableCount are pinned for the same reason: without them an appended
// value would touch the text.
const FixedText kCatalogues[] = {
    {"CatalogueFormat_kBundleManifestFile", CatalogueFormat::kBundleManifestFile, "vorexBundleManifest.txt"},
    {"CatalogueFormat_kAssetMapFile", CatalogueFormat::kAssetMapFile, "assetMapName.txt"},
    {"CatalogueFormat_kUnloadableFile", CatalogueFormat::kUnloadableFile, "unloadableBundles.txt"},
    {"CatalogueFormat_kBundle2AtlasFile", CatalogueFormat::kBundle2AtlasFile, "bundle2Atlas.txt"},
    {"CatalogueFormat_kTextManifestFile", CatalogueFormat::kTextManifestFile, "Android.manifest"},
    {"CatalogueFormat_kManifestPattern", CatalogueFormat::kManifestPattern, "*.manifest"},
    {"CatalogueFormat_kInfoPrefix", CatalogueFormat::kInfoPrefix, "Info_"},
    {"CatalogueFormat_kDependencyPrefix", CatalogueFormat::kDependencyPrefix, "Dependency_"},
    {"CatalogueFormat_kSpriteAtlasMapFile", CatalogueFormat::kSpriteAtlasMapFile, "SpriteAtlasMap.bytes"},
    {"AssetUtils_kObfuscateFailed", AssetUtils::kObfuscateFailed, "vorex Obfuscate bundle failed"},
    {"BundleManifestBuild_kCrcMissing", BundleManifestBuild::kCrcMissing, "crc for bundle {0} doesn't exist"},
    {"VorexAssetBundleManifest_kNewRules", VorexAssetBundleManifest::kNewRules, "new rules"},
    {"VorexAssetBundleManifest_kHashMissing", VorexAssetBundleManifest::kHashMissing,
     "VorexAssetBundleManifest Error: GetAssetBundleHash param:assetBundleName not exists in manifest!"},
    {"VorexAssetBundleManifest_kNoBundleInfo", VorexAssetBundleManifest::kNoBundleInfo, "no bundleInfo for "},
    {"AssetBundleUtils_kPleaseInit", AssetBundleUtils::kPleaseInit, "Please init"},
    {"AssetBundleUtils_kCrcNotInited", AssetBundleUtils::kCrcNotInited,
     "AssetsUtils is not inited, please do it before get crc info"},
    {"AssetBundleUtils_kManifestNotFound", AssetBundleUtils::kManifestNotFound,
     "AssetsUtils Error: _manifest not found!"},
    {"AssetBundleUtils_kFolderMissing", AssetBundleUtils::kFolderMissing,
     "[Vorex]查找目录{0}失败，没有任何资源在这个目录下"},
    {"AssetBundleUtils_kAssetMapElapsed", AssetBundleUtils::kAssetMapElapsed, "_LoadAssetMapFB "},
    {"AssetBundleUtils_kCounts", std::string(AssetBundleUtils::kHashCount) + "{0}" + AssetBundleUtils::kBundleCount,
     "hash2Bundle Count: {0} bundle Count: "},
    {"AssetBundleUtils_kUnloadableCount", AssetBundleUtils::kUnloadableCount, "_LoadUnloadbleBundles count : "},
    {"AssetBundleUtils_kUnloadableFailed", AssetBundleUtils::kUnloadableFailed, "Unloadble bundle load failed"},
    {"AssetBundleUtils_kMainBundleMissing", AssetBundleUtils::kMainBundleMissing, "Can't find main assetbundle."},
    {"AssetBundleUtils_kMainBundleFailed", AssetBundleUtils::kMainBundleFailed, "Load main assetbundle failed."},
    {"AssetBundleManifestAssemble_kNewFolder", AssetBundleManifestAssemble::kNewFolder, "New"},
    {"AssetBundleManifestAssemble_kBadManifestBundle", AssetBundleManifestAssemble::kBadManifestBundle,
     "no engine manifest in {0}: {1}"},
    {"AssetBundleManifestAssemble_kNoBundleName", AssetBundleManifestAssemble::kNoBundleName,
     "the path names no manifest bundle: {0}"},
};
// kSpriteAtlasMapFile in this table and SpriteAtlasMap::MapFileName in the atlas table are
// separate constants holding the same name, "SpriteAtlasMap.bytes". Each has its own row, so
// changing one alone fails one row and leaves the other passing; the two have to move together.
VOREX_PIN_FIXED_TEXTS(Catalogues, kCatalogues);

// The kClassName texts are dotted names, not C++ qualified names with "::". They are plain
// strings, so renaming or moving a mapper class does not change them, and a lookup by text keeps
// working only while the string stays as pinned. kLevel is the short level name and kSuffix the
// ending "_low", underscore included. In kNotAMapper the placeholders stand for two different
// things: "{0}" is the level and "{1}" is what was searched for, so swapping the arguments would
// still give a readable but misleading line.
const FixedText kLevels[] = {
    {"AssetLevelConfigs_kFileName", AssetLevelConfigs::kFileName, "AssetLevelConfig.json"},
    {"AssetLevelMapperRegistry_kBuiltInModule", AssetLevelMapperRegistry::kBuiltInModule, "Vorex.Asset"},
    {"AssetLevelMapperDefault_kClassName", AssetLevelMapperDefault::kClassName,
     "Vorex.Framework.Asset.AssetLevelMapperDefault"},
    {"AssetLevelMapperDefault_kLevel", AssetLevelMapperDefault::kLevel, "Default"},
    {"AssetLevelMapperLow_kClassName", AssetLevelMapperLow::kClassName, "Vorex.Framework.Asset.AssetLevelMapperLow"},
    {"AssetLevelMapperLow_kLevel", AssetLevelMapperLow::kLevel, "Low"},
    {"AssetLevelMapperLow_kSuffix", AssetLevelMapperLow::kSuffix, "_low"},
    {"AssetLevelMapperLow_kResourcesUnsupported", AssetLevelMapperLow::kResourcesUnsupported,
     "Resource mode dont support asset level mode !"},
    {"AssetLevelManager_kMapperNull", AssetLevelManager::kMapperNull, "mapper for level {0} is null"},
    {"AssetLevelManager_kFileEmpty", AssetLevelManager::kFileEmpty, "AssetLevelConfigs.json missing!"},
    {"AssetLevelManager_kParseError", AssetLevelManager::kParseError, "AssetLevelConfigs.json parse error!"},
    {"AssetLevelManager_kFileRequired", AssetLevelManager::kFileRequired,
     "file {0} is required, please check if the file missing or asset level feature is enabled by mistake"},
    {"AssetLevelManager_kLoadAssemblyFailed", AssetLevelManager::kLoadAssemblyFailed,
     "load assembly {0} failed, maybe scripts was updated but config wasn't refresh"},
    {"AssetLevelManager_kGetTypeFailed", AssetLevelManager::kGetTypeFailed,
     "get type {0} falied, maybe scripts was updated but config wasn't refresh"},
    {"AssetLevelManager_kNotAMapper", AssetLevelManager::kNotAMapper,
     "Mapper for level {0} is null, no {1} found, or it's not IAssetLevelMapper"},
};
VOREX_PIN_FIXED_TEXTS(Levels, kLevels);

// Some rows supply their own lead-in. "BundleRef {0}" is written here and not taken from a
// constant, so the row proves the middle part, " not contains asset: ", with a space at both ends.
// In the same way kUnloadRefcountNotZero is " UnloadBundle refcount not zero but "; for a bundle
// "a" with count 2 the row's pattern reads "BundleRef :a UnloadBundle refcount not zero but 2".
// Placeholder numbers are argument positions, not reading order: kCallbackException shows "{2}"
// first, then "{0}" and "{1}", so its arguments must not be reordered to follow the sentence.
const FixedText kBundles[] = {
    {"BundleRef_kRetainReleaseMismatch", BundleRef::kRetainReleaseMismatch,
     "Please check, assetRef.Retain() and Release() don't match!"},
    {"BundleRef_kBundleLoadFailed", BundleRef::kBundleLoadFailed, "Bundle async load failed : "},
    {"BundleRef_kNotContainsAsset", std::string("BundleRef {0}") + BundleRef::kNotContainsAsset + "{1}",
     "BundleRef {0} not contains asset: {1}"},
    {"BundleRef_kLoadAsset", std::string(BundleRef::kLoadAssetPrefix) + "\"{0}\"" + BundleRef::kLoadAssetSuffix,
     "Load asset \"{0}\" failed."},
    {"BundleRef_kUnloadRefcountNotZero", std::string("BundleRef :{0}") + BundleRef::kUnloadRefcountNotZero + "{1}",
     "BundleRef :{0} UnloadBundle refcount not zero but {1}"},
    {"DefaultBundleCollector_kLifeCycleInvalid", DefaultBundleCollector::kLifeCycleInvalid,
     "cached bundle life cycley must > 0"},
    {"DefaultBundleCollector_kLimitInvalid", DefaultBundleCollector::kLimitInvalid, "cached bundle limit must > 0"},
    {"DefaultBundleCollector_kLifeCycleSet", DefaultBundleCollector::kLifeCycleSet, "SetCachedBundleLifeCycle: "},
    {"DefaultBundleCollector_kLimitSet", DefaultBundleCollector::kLimitSet, "SetCachedBundleLimit: "},
    {"AssetBundleLoadTask_kBundleNotExist", AssetBundleLoadTask::kBundleNotExist,
     "AssetBundleLoadTask bundle not exist: "},
    {"AssetBundleLoadTask_kNoExits", AssetBundleLoadTask::kNoExits, "AssetBundleLoader:No Exits "},
    {"AssetBundleLoadTask_kAccessTimeFailed", AssetBundleLoadTask::kAccessTimeFailed,
     "{0} : modify access time failed {1}"},
    {"AssetBundleLoadTask_kNoBundleInfo", AssetBundleLoadTask::kNoBundleInfo,
     "[vorex asset] can not find bundle info in subpackage,bundleName:{0}"},
    {"AssetBundleLoadTask_kNotInSubpackage", AssetBundleLoadTask::kNotInSubpackage,
     "{0} in download failed, because it not in subpackage"},
    {"AssetBundleLoadTask_kChunkDownloadFailed", AssetBundleLoadTask::kChunkDownloadFailed,
     "{0} in Chunk:{1} download failed. HttpError: {2}"},
    {"AssetBundleLoadTask_kFileMissingAfterDownload", AssetBundleLoadTask::kFileMissingAfterDownload,
     "State Is WaitToCreateBundle But Can Not Find Bundle File,Path:"},
    {"AssetBundleLoadTask_kIsDoneFailed", AssetBundleLoadTask::kIsDoneFailed, "AssetBundleLoadTask IsDone "},
    {"AssetLoadCallbackData_kCallbackException", AssetLoadCallbackData::kCallbackException,
     "exception in Load asset : {2}, callback : {0}  {1}"},
};
// A class name inside a text does not tell which class owns the constant:
// AssetBundleLoadTask::kNoExits begins with "AssetBundleLoader:". The label gives the owner, so
// search by label when tracing a failed row.
VOREX_PIN_FIXED_TEXTS(Bundles, kBundles);

// Several of these texts begin with the whole of another one, which matters to a test that
// searches a log by substring. kLoadAssetPrefix, "[vorex asset] Load asset ", is also the start of
// kLoadAssetFalied, and kSyncInnerFailed, ending in "path: {1} ", is the start of
// kSyncInnerFailedAt, which goes on with "offset: {2}". Finding the shorter text therefore does
// not prove which of the two was logged. The cancel and interrupt lines of a scene command take
// the same four values and differ in one word. kToString numbers its six fields from "{0}" to
// "{5}".
const FixedText kBundleLoader[] = {
    {"AssetBundleLoader_kCancelDelayReleaseNotFound", AssetBundleLoader::kCancelDelayReleaseNotFound,
     "[vorex asset] check and cancel delayRelease not found: "},
    {"AssetBundleLoader_kBundleTaskDictChanged", AssetBundleLoader::kBundleTaskDictChanged,
     "[vorex asset] InvalidOperationException in foreach in _bundleLoadTaskDict."},
    {"AssetBundleLoader_kLoadAssetFalied", AssetBundleLoader::kLoadAssetFalied, "[vorex asset] Load asset falied "},
    {"AssetBundleLoader_kLoadAssetFailed", AssetBundleLoader::kLoadAssetFailed,
     "[vorex asset] AssetBundleLoader load asset failed : "},
    {"AssetBundleLoader_kCompleteAssetList", AssetBundleLoader::kCompleteAssetList,
     "[vorex asset] CompleteAssetList => "},
    {"AssetBundleLoader_kNotFoundAsset", AssetBundleLoader::kNotFoundAsset, "AssetFromBundleLoader:Not Found asset: "},
    {"AssetBundleLoader_kLoadAssetPrefix", AssetBundleLoader::kLoadAssetPrefix, "[vorex asset] Load asset "},
    {"AssetBundleLoader_kLoadAssetSuffix", AssetBundleLoader::kLoadAssetSuffix, " failed."},
    {"AssetBundleLoader_kBundleNotExits", AssetBundleLoader::kBundleNotExits, "AssetBundleLoader:bundle not exits "},
    {"AssetBundleLoader_kSyncRemoteLoading", AssetBundleLoader::kSyncRemoteLoading,
     "[vorex asset] Sync load asset {0}, but bundle {1} remote loading"},
    {"AssetBundleLoader_kSyncInnerFailedAt", AssetBundleLoader::kSyncInnerFailedAt,
     "[vorex asset] sync Load {0} from inner failed, path: {1} offset: {2}"},
    {"AssetBundleLoader_kSyncInnerFailed", AssetBundleLoader::kSyncInnerFailed,
     "[vorex asset] sync Load {0} from inner failed, path: {1} "},
    {"AssetBundleLoader_kSyncOuterFailed", AssetBundleLoader::kSyncOuterFailed,
     "[vorex asset] sync Load {0} from outer failed, path: {1} "},
    {"AssetBundleLoader_kBundleLoadFailed", AssetBundleLoader::kBundleLoadFailed, "Bundle load failed: "},
    {"AssetBundleLoader_kTaskNotDone", AssetBundleLoader::kTaskNotDone, "ProcesseDoneLoadTask error task not done "},
    {"AssetBundleLoader_kUnloadWhileLoading", AssetBundleLoader::kUnloadWhileLoading,
     "Some assets or scenes are currently loading and they will not be unloaded.Please avoid this situation."},
    {"AssetBundleLoader_kBadVariantName", AssetBundleLoader::kBadVariantName, "AddBundleVariant param abName invalid"},
    {"AssetBundleLoader_kLevelNull", AssetBundleLoader::kLevelNull, "SetAssetLevel level not be null"},
    {"AssetBundleLoader_kLevelDisabled", AssetBundleLoader::kLevelDisabled,
     "Please Enable AssetBundleLoader AssetLevel function first"},
    {"AssetBundleLoader_kSceneBundleClosed", AssetBundleLoader::kSceneBundleClosed,
     "[vorex asset] scene bundle closed before its scene was built: {0}"},
    {"AssetBundleLoader_kNoBundleInfo", AssetBundleLoader::kNoBundleInfo, "No Bundle Info "},
    {"AssetBundleLoader_kNotFoundScene", AssetBundleLoader::kNotFoundScene, "Not found scene "},
    {"AssetBundleLoader_kNotFoundScenePath", AssetBundleLoader::kNotFoundScenePath,
     "AssetFromBundleLoader:Not Found scene path :"},
    {"AssetBundleLoader_kSceneCommandCancel", AssetBundleLoader::kSceneCommandCancel,
     "[vorex asset] {0} {1} scene command cancel because coroutine interrupt {2} / {3}"},
    {"AssetBundleLoader_kSceneCommandInterrupt", AssetBundleLoader::kSceneCommandInterrupt,
     "[vorex asset] {0} {1} scene command interrupt because coroutine interrupt {2} / {3}"},
    {"SceneLoadCommand_kToString", SceneLoadCommand::kToString,
     "SceneLoadCommand - type:{0}, sceneName:{1}, state:{2}, mode:{3}, frameId:{4}, param:{5}"},
    {"SceneLoadTaskBase_kBundleLoadFailed", SceneLoadTaskBase::kBundleLoadFailed, "scene: {0} bundle load failed"},
    {"SceneLoadTaskBase_kLoadNotStarted", SceneLoadTaskBase::kLoadNotStarted, "scene: {0} load could not be started"},
    {"AssetBundleLoader_kSceneNotFound", AssetBundleLoader::kSceneNotFound,
     "AssetFromBundleLoader:Not Found path in ab:"},
    {"AssetBundleLoader_kSceneNotLoaded", AssetBundleLoader::kSceneNotLoaded,
     "UnloadSceneAsync scene has not been loaded: "},
    {"AssetDumpHelper_SnapshotFolder", AssetDumpHelper::SnapshotFolder, "AssetSnapshots"},
    {"AssetDumpHelper_SnapshotExtension", AssetDumpHelper::SnapshotExtension, ".vorexassetsnap"},
    {"AssetDumpHelper_kScreenshotExtension", AssetDumpHelper::kScreenshotExtension, ".png"},
    {"AssetBundleLoader_kBundleNameRefused", AssetBundleLoader::kBundleNameRefused,
     "[vorex asset] bundle name refused as a file path: {0} ({1})"},
};
// kLoadAssetPrefix and kLoadAssetSuffix are pinned in separate rows, so this table does not fix
// what stands between them. The similar BundleRef row joins its two fragments around a quoted
// "{0}" and does fix it.
VOREX_PIN_FIXED_TEXTS(BundleLoader, kBundleLoader);

// Whether a text ends in a space decides how an appended value looks. kAssetNotFound ends in one,
// so a path would stand apart from the colon, while kCachedCount ends directly in its colon, so a
// count of 3 would read "_cachedAssetDict.count:3". Adding a space to the latter changes the text
// and fails the row.
const FixedText kResources[] = {
    {"ResourceLoader_kAssetNotFound", ResourceLoader::kAssetNotFound, "Asset not found! Please check asset path: "},
    {"ResourceLoader_kAssetLevelDisabled", ResourceLoader::kAssetLevelDisabled,
     "try to set AssetLevel but AssetLevel is disabled"},
    {"ResourceLoader_kCachedCount", ResourceLoader::kCachedCount, "_cachedAssetDict.count:"},
};
VOREX_PIN_FIXED_TEXTS(Resources, kResources);

// kNegativeRefCount carries both placeholders itself, with the asset in front of the count, so it
// can be compared without joining fragments. The text of EditorSubPackageLoader is pinned with the
// subpackage texts further down, not in this table.
const FixedText kEditor[] = {
    {"EditorAssetLoader_kGcLine", EditorAssetLoader::kGcLine, "EditorAssetLoader GC"},
    {"EditorAssetLoader_kNegativeRefCount", EditorAssetLoader::kNegativeRefCount,
     "EditorAssetLoader CollectAsset {0} refCount = {1}"},
};
VOREX_PIN_FIXED_TEXTS(Editor, kEditor);

// The owner is AssetGroupLoader, not AssetGroup, although the included header is named after the
// latter. The text has no placeholder and no trailing space, so it does not say which tag was
// duplicated.
const FixedText kGroups[] = {
    {"AssetGroupLoader_kDuplicatedTag", AssetGroupLoader::kDuplicatedTag, "GroupLoader duplicated tag"},
};
VOREX_PIN_FIXED_TEXTS(Groups, kGroups);

// The first three texts are complete sentences. kNotFound and kLoadTextureFailed end in a space,
// which leaves room for a name after them; trimming that space would fail the row. The last row
// belongs to AssetComponent, a different class from the others.
const FixedText kSceneObjects[] = {
    {"SceneObjectHelper_kInvalidRef", SceneObjectHelper::kInvalidRef, "assetRef is invalid"},
    {"SceneObjectHelper_kInvalidType", SceneObjectHelper::kInvalidType, "assetRef.AssetObject type is invalid"},
    {"SceneObjectHelper_kInstantiateFailed", SceneObjectHelper::kInstantiateFailed, "Instantiate failed"},
    {"SceneObjectHelper_kNotFound", SceneObjectHelper::kNotFound, "not found target obj : "},
    {"AssetComponent_kLoadTextureFailed", AssetComponent::kLoadTextureFailed, "Load texture falied "},
};
VOREX_PIN_FIXED_TEXTS(SceneObjects, kSceneObjects);

// kFolder and kTempTag are pieces of names and not messages. The underscores on both sides of
// "_Temp_" are part of the tag, so code that builds or searches for such a name must not add its
// own. kSaved ends in a space for the path that follows, whereas kAutosave is complete and ends in
// a full stop.
const FixedText kObserver[] = {
    {"AssetObserverRuntime_kFolder", AssetObserverRuntime::kFolder, "AssetListLog"},
    {"AssetObserverRuntime_kTempTag", AssetObserverRuntime::kTempTag, "_Temp_"},
    {"AssetObserverRuntime_kSaved", AssetObserverRuntime::kSaved, "Save successfully, file path: "},
    {"AssetObserverRuntime_kAutosave", AssetObserverRuntime::kAutosave, "Autosave asset list."},
};
VOREX_PIN_FIXED_TEXTS(Observer, kObserver);

// ATLAS_EXTENSION includes its leading dot, like the entry ".spriteatlas" of
// AssetExtHelper::spriteAtlas() below; the two are separate constants and have to stay equal. The
// quotes in kNotLoaded are escaped here but are single characters of the text. kNotInAtlas takes
// its value at the very start through "{0}", while kAtlasNotExist and kUpdateFile end in a space
// and take theirs at the end.
const FixedText kAtlases[] = {
    {"AtlasRequestHandler_ATLAS_EXTENSION", AtlasRequestHandler::ATLAS_EXTENSION, ".spriteatlas"},
    {"AtlasRequestHandler_kAtlasNotExist", AtlasRequestHandler::kAtlasNotExist,
     "SpriteAtlas is not exist in AssetBundle or Resources, Path: "},
    {"SpriteAtlasMap_MapFileName", SpriteAtlasMap::MapFileName, "SpriteAtlasMap.bytes"},
    {"SpriteAtlasMap_kNotLoaded", SpriteAtlasMap::kNotLoaded, "Please use \"LoadSpriteAtlasMap\" to get an instance."},
    {"SpriteAtlasMap_kNotInAtlas", SpriteAtlasMap::kNotInAtlas, "{0} is not in any atlas"},
    {"AtlasAssetHelper_kNotInitialised", AtlasAssetHelper::kNotInitialised,
     "AtlasAssetHelper 没有初始化，请确保调用了InitSpriteAtlasMap"},
    {"SpriteAtlasFolderSetting_settingFileName", SpriteAtlasFolderSetting::settingFileName,
     "SpriteAtlasFolderSetting.json"},
    {"SpriteAtlasFolderSetting_kUpdateFile", SpriteAtlasFolderSetting::kUpdateFile, "Update file in "},
};
VOREX_PIN_FIXED_TEXTS(Atlases, kAtlases);

// Each extension table, its entries joined by "|" in their order.
std::string Joined(const AssetExtHelper::ExtList& list) {
    // An empty list leaves this empty, so a table that has lost its entries gives "" and cannot
    // equal any of the literals below.
    std::string text;
    // Order and duplicates survive the join: the lists .png, .jpg and .jpg, .png give different
    // texts, and an extension entered twice shows up twice.
    for (const auto& ext : list)
        text += ext + "|";
    // The last entry keeps its bar too, as in ".anim|" for a list of one. Each expected literal
    // below ends in "|" for this reason, so dropping the trailing bar here would fail every row of
    // the table.
    return text;
}
const FixedText kFileTypes[] = {
    {"AssetExtHelper_audioExt", Joined(AssetExtHelper::audioExt()), ".wav|.ogg|.mp3|"},
    {"AssetExtHelper_animExt", Joined(AssetExtHelper::animExt()), ".anim|"},
    {"AssetExtHelper_templateExt", Joined(AssetExtHelper::templateExt()), ".template|"},
    {"AssetExtHelper_textureExt", Joined(AssetExtHelper::textureExt()),
     ".png|.jpg|.PNG|.JPG|.tga|.TGA|.exr|.psd|.hdr|.cubemap|.bmp|"},
    {"AssetExtHelper_shaderExt", Joined(AssetExtHelper::shaderExt()), ".shader|"},
    {"AssetExtHelper_animationControllerExt", Joined(AssetExtHelper::animationControllerExt()), ".controller|"},
    {"AssetExtHelper_materialExt", Joined(AssetExtHelper::materialExt()), ".mat|"},
    {"AssetExtHelper_spriteAtlas", Joined(AssetExtHelper::spriteAtlas()), ".spriteatlas|"},
    {"AssetExtHelper_overrideController", Joined(AssetExtHelper::overrideController()), ".overrideController|"},
    {"AssetExtHelper_shadervariants", Joined(AssetExtHelper::shadervariants()), ".shadervariants|"},
    {"AssetExtHelper_dataAssetExt", Joined(AssetExtHelper::dataAssetExt()), ".asset|.playable|"},
    {"AssetExtHelper_assetExt", Joined(AssetExtHelper::assetExt()),
     ".scene|.wav|.ogg|.mp3|.anim|.template|.png|.jpg|.PNG|.JPG|.tga|.TGA|.exr|.psd|.hdr|.cubemap|.bmp|.shader|"
     ".controller|.mat|.spriteatlas|.overrideController|.shadervariants|.asset|.playable|"},
    {"AssetExtHelper_allExt", Joined(AssetExtHelper::allExt()),
     ".scene|.wav|.ogg|.mp3|.anim|.template|.bytes|.json|.xml|.png|.jpg|.PNG|.JPG|.tga|.TGA|.exr|.psd|.hdr|"
     ".cubemap|.bmp|.shader|.controller|.mat|.spriteatlas|.overrideController|.shadervariants|.asset|.playable|"
     ".txt|"},
};
// These rows hold joined copies made when the table is initialised. A list changed later at run
// time would not be seen by the comparison.
VOREX_PIN_FIXED_TEXTS(FileTypes, kFileTypes);
using Sp = AssetBundleLoaderSubpackage;
// Rows without a class in their label belong to the class behind the alias Sp; the last two name
// their own. kSyncLoadMissing and kNoBackgroundSupport contain full-width marks such as "！", "，"
// and "：", which an editor can easily replace with ASCII ones and so break the match. The urgent
// and 404 texts are split around the value, with the opening bracket ending the first fragment and
// the closing one starting the second: "urgent res(" plus "{0}" plus ") download finish,but can
// not find callback.".
const FixedText kSubpackage[] = {
    {"kSyncLoadMissing", Sp::kSyncLoadMissing, "[vorex asset] sync Load: {0} failed, bundle: {1} not exit！"},
    {"kLocalBundleNotReady", Sp::kLocalBundleNotReady, "[vorex asset] LoadAsset:{0} local bundle file {1} not ready"},
    {"kResInfoMissing", Sp::kResInfoMissing, "can not find res info in subpackage,res:"},
    {"kUrgentNoCallback", std::string(Sp::kUrgentNoCallbackBegin) + "{0}" + Sp::kUrgentNoCallbackEnd,
     "urgent res({0}) download finish,but can not find callback."},
    {"kUrgentFailed", Sp::kUrgentFailed, "urgent res({0}) download failed. HttpError: {1}"},
    {"kUseSubpackageFalse", Sp::kUseSubpackageFalse, "The setting \"useSubpackage\" is false, please check it."},
    {"kNotEnableSubpackage", Sp::kNotEnableSubpackage, "Asset Not enable subpackage"},
    {"kUrlsEmpty", Sp::kUrlsEmpty, "Urls cannot be null or empty."},
    {"kRemoteUrlEmpty", Sp::kRemoteUrlEmpty,
     "The remote Url list is empty! Please provide at least one subpackage url address while building."},
    {"kNoSubpackageInUrl", Sp::kNoSubpackageInUrl, "The first old remote Url list doesn't contain \"subpackage\"."},
    {"kSubpackageKeyword", Sp::kSubpackageKeyword, "subpackage"},
    {"k404", std::string(Sp::k404Begin) + "{0}" + Sp::k404End, "404错误 当前下载地址: ({0}) 未找到文件!"},
    {"kNoBackgroundSupport", Sp::kNoBackgroundSupport,
     "Cur APP Don't Support Background Download, You Can't Set AllowDownloadInBackground，Otherwise You Can Set "
     "isSupportBackgroundDownload Yes In Build Window Or Use Command Line Arg：SUPPORT_BACKGROUND_DOWNLOAD Set "
     "isSupportBackgroundDownload Yes"},
    {"EditorSubPackageLoader_kNoSubpackageInfo", EditorSubPackageLoader::kNoSubpackageInfo,
     "EditorSubPackageLoader not found subpackageInfo"},
    {"SubPackageInMiniGameUtil_FBFileName", SubPackageInMiniGameUtil::FBFileName, "SubpackageTagWithBundles.txt"},
};
// The suite is named SubpackageSide while the table is kSubpackage; the other suites carry their
// table's name without the "k". Keep this in mind when filtering tests by name.
VOREX_PIN_FIXED_TEXTS(SubpackageSide, kSubpackage);

using Oh = VorexSubPackageHelper;
using Dp = DefaultAssetDeleteHelperProvider;
// Begin and end fragments are joined around "{0}" so that the spaces next to the value are checked
// as well. Dp::kTagInfoNullEnd, " failed, with null returned", closes two messages, the one for
// GetResFilesInTag and the one for GetResFileTags, so editing it changes two rows. kHistoryFailed
// has no closing fragment: the error is the end of the line. VorexDeleteAssetsLog is a file name,
// although its own name also appears as a word inside the kHistoryFailed text.
const FixedText kOptionalPackages[] = {
    {"VorexDeleteAssetsLog", Oh::VorexDeleteAssetsLog, "VorexBundleDeleteHistory.txt"},
    {"kLogPrefix", Oh::kLogPrefix, "[Vorex][AssetDeleteHelper] "},
    {"kLoadSettingFailed", Oh::kLoadSettingFailed, "Load AssetManagerSetting failed"},
    {"kWrongLoaderType", std::string(Oh::kWrongLoaderType) + "{0}" + Oh::kWrongLoaderTypeEnd,
     "DeleteAssets doesn't work in laoderType {0}, but AssetBundle"},
    {"kSubPackageDisabled", Oh::kSubPackageDisabled, "DeleteAssets doesn't work when subPackage is disabled"},
    {"kAnotherDeleting", Oh::kAnotherDeleting, "another deleting is running"},
    {"kBreakByLoading", Oh::kBreakByLoading, "delete is breaking by loading"},
    {"kHistoryFailed", std::string(Oh::kHistoryFailed) + "{0}", "Generate VorexDeleteAssetsLog failed with error {0}"},
    {"kInvalidTag", std::string(Oh::kInvalidTagBegin) + "{0}" + Oh::kInvalidTagEnd,
     "try to download {0}, which is not valid optinal tag"},
    {"kNoTags", Oh::kNoTags, "OnProgress failed with tags length is zero"},
    {"kOutsideRoot", Oh::kOutsideRoot, "DeleteAssets refused a path outside the writable folder: "},
    {"Dp_kErrorPrefix", Dp::kErrorPrefix, "[VorexError] "},
    {"Dp_kTagInfoNull", std::string(Dp::kTagInfoNullBegin) + "{0}" + Dp::kTagInfoNullEnd,
     "DefaultAssetDeleteHelperProvider.GetResFilesInTag: GetOptionalTagInfoData of {0} failed, with null returned"},
    {"Dp_kNotOptional", std::string(Dp::kNotOptionalBegin) + "{0}" + Dp::kNotOptionalEnd,
     "DefaultAssetDeleteHelperProvider.GetResFilesInTag: {0} is not optinal tag"},
    {"Dp_kResFileTagsNull", std::string(Dp::kResFileTagsNullBegin) + "{0}" + Dp::kTagInfoNullEnd,
     "DefaultAssetDeleteHelperProvider.GetResFileTags: GetResFileTags of {0} failed, with null returned"},
};
// Rows of the two aliased classes share this suite, and the "Dp_" prefix in the label separates
// the provider's texts from the helper's.
VOREX_PIN_FIXED_TEXTS(OptionalPackages, kOptionalPackages);

} // namespace
