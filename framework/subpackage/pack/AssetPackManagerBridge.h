// framework/subpackage/pack/AssetPackManagerBridge.h
//
// AssetPackManagerBridge — the one way to the store's asset-pack manager and the framework's pack observer on the
// Java side. Every operation attaches the calling thread around its work (AndroidJNIUtilBridge) and detaches on
// every way out; Java handles are released when the operation ends. No operation throws: a failure is an error
// line and a neutral result (false, no paths, the map of defaults).
// Threads: any thread. Instance() is first touched on the main thread by the extractor. `listenerRegistered` is
// atomic: the main thread (FetchPacks) and the extractor's worker (RefreshState) may flip it at once, and one
// of them must make the Java call.
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/android/AndroidJavaObject.h"

namespace Vorex::Framework::Asset::Subpackage {

enum class PackStatus : std::int32_t {
    Unknown = 0,
    Pending = 1,
    Downloading = 2,
    Transferring = 3,
    Completed = 4,
    Failed = 5,
    Canceled = 6,
    WaitingForWifi = 7,
    NotInstalled = 8,
};

struct PackStateInfo {
    static constexpr const char* kTextFormat = "Name:{0} Type:{1} TransferProgressPercentage:{2}";
    std::string name;
    std::int32_t status = 0;
    std::int32_t transferProgressPercentage = 0;
    std::string ToString() const;
};

class AssetPackManagerBridge {
public:
    static constexpr const char* kPlayerActivityClass = "com.elvora.player.ElvoraPlayer";
    static constexpr const char* kCurrentActivity = "currentActivity";
    static constexpr const char* kManagerFactory = "com.google.android.play.core.assetpacks.AssetPackManagerFactory";
    static constexpr const char* kObserverClass = "com.vorex.assetpackobserver.AssetPackObserver";
    static constexpr const char* kArrayList = "java.util.ArrayList";
    static constexpr const char* kShowLogMarkFile = "VOREX_ASSET_PACK_OBSERVER_SHOW_LOG_MARK_FILE";

    static constexpr const char* kNoManager = "Can Not Get Java AssetPackManager";
    static constexpr const char* kNoObserver = "Can Not Get com.vorex.assetpackobserver.AssetPackObserver";
    static constexpr const char* kFetchNoList = "Fetch assetPack fail, packList is null.";
    static constexpr const char* kCancelNoList = "Cancel assetPack fail, packList is null.";
    static constexpr const char* kStateNoList = "GetAssetPackStateDict fail, packList is null.";
    static constexpr const char* kStateMissingKey = "GetAssetPackStateDict but javaPackStateMap don't contains key:";
    static constexpr const char* kStateException = "GetAssetPackStateDict exception:";

    using StateDict = std::map<std::string, PackStateInfo>;

    static AssetPackManagerBridge& Instance();
    // Forgets the single object, so the next Instance() makes a new one. Tests only (registered process reset).
    static void ResetForTests();

    bool IsValid() const { return !assetPackManager.IsNull() && !observer.IsNull(); }
    bool HasAssetPackManager() const { return !assetPackManager.IsNull(); }
    bool HasObserver() const { return !observer.IsNull(); }

    void SetShowLog();
    void RegisterListener();
    void UnregisterListener();
    void SetAllowCarrierDataNetworkDownload(bool allow);
    bool GetPackLocation(const std::string& packName, std::optional<std::string>& path,
                         std::optional<std::string>& assetsPath);
    // A new Java list of the names in order; a null object after an exception.
    static Platform::AndroidJavaObject ToJavaList(const std::vector<std::string>& names);
    // Keyed by name; the order of `names` is what callers walk, so they keep their own list.
    StateDict GetAssetPackStateDict(const std::vector<std::string>& names);
    void Fetch(const std::vector<std::string>& names);
    void Cancel(const std::vector<std::string>& names);
    void RemovePack(const std::string& name);
    void RemovePacks(const std::vector<std::string>& names);

    AssetPackManagerBridge();
    AssetPackManagerBridge(const AssetPackManagerBridge&) = delete;
    AssetPackManagerBridge& operator=(const AssetPackManagerBridge&) = delete;

private:
    // The manager's `method` with the names as a Java list; `noList` logged when the list cannot be made.
    void CallWithList(const char* method, const std::vector<std::string>& names, const char* noList);

    static std::atomic<bool> listenerRegistered;
    Platform::AndroidJavaObject assetPackManager;
    Platform::AndroidJavaObject observer;
};

} // namespace Vorex::Framework::Asset::Subpackage
