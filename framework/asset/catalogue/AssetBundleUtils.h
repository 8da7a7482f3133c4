// framework/asset/catalogue/AssetBundleUtils.h
//
// AssetBundleUtils — the bundle catalogues of a build, loaded once, answering the loader's questions: which
// bundle holds an asset (asset map), which bundles a bundle depends on, its hash and CRC (bundle manifest, with
// the engine's own manifest and then its text manifest as fallbacks), whether it is on the unloadable list, and
// where its file lives (writable storage first, then the built-in package).
// Every catalogue may come from a hot update: each buffer passes the FlatBuffers verifier before a field is
// read. A refused bundle manifest falls back as a missing one does; a missing or refused asset map leaves the
// reader not loaded (lookups miss, the next Init or ReInit tries again); a refused unloadable list is empty.
// Asset keys are lower-cased file names; bundle names and the rest compare exactly.
// Threads: main thread only; nothing locks.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/bundles/Hash128.h"

namespace Vorex::Framework::Asset {

class AssetBundleUtils {
public:
    static constexpr int SCATTER_MODULUS = 200;
    static constexpr int kPathCacheCapacity = 2048;
    // Bundle scatter is off in this client, as AssetBundleLoaderSetting::UseBundleScatter says.
    static constexpr bool kUseBundleScatter = false;

    static constexpr const char* kPleaseInit = "Please init";
    static constexpr const char* kCrcNotInited = "AssetsUtils is not inited, please do it before get crc info";
    static constexpr const char* kManifestNotFound = "AssetsUtils Error: _manifest not found!";
    static constexpr const char* kFolderMissing = "[Vorex]查找目录{0}失败，没有任何资源在这个目录下";
    static constexpr const char* kAssetMapElapsed = "_LoadAssetMapFB ";
    static constexpr const char* kHashCount = "hash2Bundle Count: ";
    static constexpr const char* kBundleCount = " bundle Count: ";
    static constexpr const char* kUnloadableCount = "_LoadUnloadbleBundles count : ";
    static constexpr const char* kUnloadableFailed = "Unloadble bundle load failed";
    static constexpr const char* kUnloadableRefused = "unloadableBundles.txt refused: not a valid unloadable list";
    static constexpr const char* kMainBundleMissing = "Can't find main assetbundle.";
    static constexpr const char* kMainBundleFailed = "Load main assetbundle failed.";
    static constexpr const char* kFrameworkManifestFailed =
        "[vorex asset] vorexBundleManifest.txt could not be loaded, trying the engine's bundle manifest: ";
    static constexpr const char* kEngineManifestFailed =
        "[vorex asset] the engine's bundle manifest could not be loaded, trying its text manifest: ";
    // "{0}": the asset map's path.
    static constexpr const char* kAssetMapUnavailable =
        "[vorex asset] asset map {0} is missing or damaged; asset lookups miss until it loads";
    // "{0}": the bundle folder (named twice).
    static constexpr const char* kCrcFilesMissing =
        "Fewer than two .manifest files under {0}: check that the build's export step writes every bundle's "
        "manifest file into {0}. 请检查打包导出步骤是否把所有 manifest 文件都写入了该目录。";

    // Loads the catalogues; nothing when already loaded. Marks the reader loaded only once the asset map is in.
    static void Init();
    // Drops every catalogue and cache, then Init.
    static void ReInit();
    static bool IsInited();
    // Reads the CRC line of every "*.manifest" under the bundle folder of writable storage.
    static void InitCrcMap();
    static std::optional<std::uint32_t> GetCrcFromCrcMap(const std::string& bundleName);
    // The engine's text manifest at a real file path: bundle name -> its dependency names.
    static std::unordered_map<std::string, std::vector<std::string>>
    LoadDependenciesForManifestFile(const std::string& filePath);
    // Parses the text of a text manifest.
    static std::unordered_map<std::string, std::vector<std::string>> ParseTextManifest(std::string_view text);
    static void LoadTagWithBundlesFB() {}

    // "\" to "/", the file name lower-cased, looked up by hash, then in the path map. On a miss both outputs are
    // none.
    static bool TryGetAssetBundleName(std::string_view resPath, std::optional<std::string>& assetBundleName,
                                      std::optional<std::string>& assetName);
    static bool ExistResPath(std::string_view resPath);
    static bool TryGetBundleByAsset(std::string_view asset, std::string& bundle);
    // Nothing fills the bundle-to-asset table in this client: always false.
    static bool ContainAsset(std::string_view assetPath);
    // The asset paths of the folder holding `folderName` (lower-cased directory part); none, logged, when none.
    static std::optional<std::vector<std::string>> GetAllAssetNamesUnderFolder(std::string_view folderName);

    static std::optional<std::vector<std::string>> GetDirectDependencies(const std::string& abName);
    // Depth first over the direct dependencies: each name not yet in `set` is added, then expanded.
    static void GetDependencis(const std::string& abName, std::vector<std::string>& set);
    // Every bundle `abName` needs, directly or not, without itself (even in a cycle).
    static std::vector<std::string> GetAllDependencies(const std::string& abName);
    static std::vector<std::string> GetAllAssetBundles();
    static Platform::Hash128 GetAssetBundleHash(const std::string& abName);
    static std::uint32_t GetCrc(const std::string& abName);
    static bool IsUnloadbleBundle(const std::string& bundleName);
    static std::string RemoveSceneFileExtension(const std::string& sceneName);

    static std::string GetRelativeBundlePath(std::string_view abName);
    // As above with scatter given (the settings keep it off).
    static std::string GetRelativeBundlePath(std::string_view abName, bool scatter);
    // |hash| mod 200 as three digits ("000".."199").
    static std::string GetBundleScatterFolder(std::string_view abName);
    static std::string GetAssetBundlePath(const std::string& abName);
    static bool TryGetAssetBundlePath(const std::string& abName, std::string& abPath);
    static std::string GetAssetBundleOuterPackagePath(std::string_view abName);
    static std::vector<std::string> GetAssetBundlePathParts(std::string_view abName);
    static void GetAssetBundlePathPartsRef(std::string_view abName, std::vector<std::string>& savePathParts);
    static std::vector<std::string> GetAssetBundleRelativePathParts(std::string_view abName);
    static std::string GetBundleRootPath();
    // How many names the path cache holds (0 before Init).
    static int PathCacheCount();

    static void ResetForTests();
};

} // namespace Vorex::Framework::Asset
