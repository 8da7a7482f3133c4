// platform/android/AssetPackHostClasses.h
//
// Built-in host classes for the store's asset-pack delivery and the framework's pack observer:
//   "com.google.android.play.core.assetpacks.AssetPackManagerFactory"  static getInstance(Activity) -> the manager
//   the manager      getPackLocation(String) -> a location (path(), assetsPath()) or null; fetch(List),
//                    cancel(List), removePack(String)
//   "com.vorex.assetpackobserver.AssetPackObserver"  static getInstance(Activity) -> the observer
//   the observer     setShowLog(boolean), registerListener(), unregisterListener(),
//                    setAllowCarrierDataNetworkDownload(boolean), getAssetPackStateMap(List) -> a map
//   the map          containsKey(String) -> boolean, get(String) -> a state (status(), transferProgressPercentage())
//   "java.util.ArrayList"  new ArrayList(), add(Object) -> boolean
// Pack states and locations are scripted by the test (SetPackState, SetPackLocation); the map answers only packs
// with a state. fetch, cancel and removePack are recorded under facility "AssetPacks" (call = the method, args =
// the pack names); removePack also forgets the pack's location, as an uninstalled pack has none.
// Threads: any thread (one lock).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/android/JavaBridge.h"

namespace Platform {

struct AssetPackHostClasses {
    static constexpr const char* kManagerFactory = "com.google.android.play.core.assetpacks.AssetPackManagerFactory";
    static constexpr const char* kManagerClass = "com.google.android.play.core.assetpacks.AssetPackManager";
    static constexpr const char* kLocationClass = "com.google.android.play.core.assetpacks.AssetPackLocation";
    static constexpr const char* kStateClass = "com.google.android.play.core.assetpacks.AssetPackState";
    static constexpr const char* kObserver = "com.vorex.assetpackobserver.AssetPackObserver";
    static constexpr const char* kMapClass = "java.util.HashMap";
    static constexpr const char* kArrayList = "java.util.ArrayList";
    static constexpr const char* kFacility = "AssetPacks";

    struct Observed {
        bool showLog = false;
        bool listening = false;
        bool allowCarrierData = false;
    };

    // The state the observer reports for a pack from now on.
    static void SetPackState(const std::string& pack, std::int32_t status, std::int32_t transferProgressPercentage);
    static void ClearPackState(const std::string& pack);
    // The pack counts as installed at these folders.
    static void SetPackLocation(const std::string& pack, const std::string& path, const std::string& assetsPath);
    static void ClearPackLocation(const std::string& pack);
    static Observed Observer();
    // Called (outside the lock) at the start of every getAssetPackStateMap, so a test can move states along.
    static void SetOnStateQuery(std::function<void()> onQuery);
    // The strings of an "java.util.ArrayList" object, in order; empty for anything else.
    static std::vector<std::string> ListItems(const JavaValue& list);
    // Forgets every state, location, switch and hook.
    static void Reset();

    static void RegisterAll(const std::function<void(const std::string&, std::shared_ptr<HostClass>)>& add);
};

} // namespace Platform
