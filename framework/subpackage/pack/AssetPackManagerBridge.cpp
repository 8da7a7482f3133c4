/*
 * Carries asset-pack calls from C++ to two Java objects, the pack manager and the observer, which
 * the constructor looks up once. Most calls run inside Guarded, which attaches the thread, runs
 * the step and turns an exception into a log line, so results declared before the step keep their
 * neutral values on failure. Lists of names go through ToJavaList, whose null result has to be
 * tested before use. One static flag, shared by register, unregister and the reset, tells whether
 * the listener is registered.
 */
#include "framework/subpackage/pack/AssetPackManagerBridge.h"

#include <exception>
#include <filesystem>
#include <set>

#include "framework/core/base/TextFormat.h"
#include "framework/subpackage/bridge/AndroidJNIUtilBridge.h"
#include "platform/android/AndroidJavaClass.h"
#include "platform/engine/Application.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"

namespace Vorex::Framework::Asset::Subpackage {
namespace {

using Bridge::AndroidJNIUtilBridge;
using Platform::AndroidJavaClass;
using Platform::AndroidJavaObject;

std::unique_ptr<AssetPackManagerBridge>& Slot() {
    static std::unique_ptr<AssetPackManagerBridge> instance;
    return instance;
}

[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::FrameworkSubpackage, "AssetPackManagerBridge",
                                     [] { AssetPackManagerBridge::ResetForTests(); });

// Attaches for the lifetime of one operation, so every way out detaches.
class Attached {
public:
    // When this throws, the destructor never runs, so a failed attach is not followed by a detach.
    Attached() { AndroidJNIUtilBridge::AttachCurrentThread(); }
    ~Attached() {
        // An exception that left a destructor would end the process, so a failed detach is only
        // logged.
        try {
            AndroidJNIUtilBridge::DetachCurrentThread();
        } catch (const std::exception& e) {
            Platform::Log::Error(e.what());
        }
    }
    Attached(const Attached&) = delete;
    Attached& operator=(const Attached&) = delete;
};

// One bridge operation: attached, and any exception becomes an error line.
template <class Fn> void Guarded(Fn&& fn) {
    try {
        Attached attached;
        fn();
    } catch (const std::exception& e) {
        Platform::Log::Error(e.what());
    }
}

} // namespace

std::atomic<bool> AssetPackManagerBridge::listenerRegistered{false};

std::string PackStateInfo::ToString() const {
    return ::Vorex::Core::FormatNumbered(kTextFormat,
                                         {name, std::to_string(status), std::to_string(transferProgressPercentage)});
}

AssetPackManagerBridge& AssetPackManagerBridge::Instance() {
    auto& slot = Slot();
    // No lock guards this test, so the first call has to finish before a second thread makes one.
    if (!slot)
        slot = std::make_unique<AssetPackManagerBridge>();
    return *slot;
}

void AssetPackManagerBridge::ResetForTests() {
    Slot().reset();
    // The flag is static and outlives the object; left at true, it would make the next object's
    // RegisterListener skip its Java call.
    listenerRegistered = false;
}

AssetPackManagerBridge::AssetPackManagerBridge() {
    Guarded([this] {
        // Whatever was had before an exception is kept; the checks below tell what is missing.
        try {
            AndroidJavaClass player(kPlayerActivityClass);
            auto activity = player.GetStatic<AndroidJavaObject>(kCurrentActivity);
            assetPackManager = AndroidJavaClass(kManagerFactory).CallStatic<AndroidJavaObject>("getInstance", activity);
            observer = AndroidJavaClass(kObserverClass).CallStatic<AndroidJavaObject>("getInstance", activity);
            // Uses the observer, so it comes after both lookups; an error inside it is logged by
            // its own Guarded.
            SetShowLog();
        } catch (const std::exception& e) {
            Platform::Log::Error(e.what());
        }
        if (assetPackManager.IsNull())
            Platform::Log::Error(kNoManager);
        if (observer.IsNull())
            Platform::Log::Error(kNoObserver);
    });
}

void AssetPackManagerBridge::SetShowLog() {
    Guarded([this] {
        // With the error_code overload a missing or unreadable path gives false instead of an
        // exception, so without the mark file the observer is told false.
        std::error_code ec;
        bool show = std::filesystem::is_regular_file(
            std::filesystem::path(Platform::Application::PersistentDataPath()) / kShowLogMarkFile, ec);
        observer.Call("setShowLog", show);
    });
}

void AssetPackManagerBridge::RegisterListener() {
    Guarded([this] {
        // exchange gives back the old value in one atomic step: of two threads arriving together,
        // one sees false and makes the Java call, the other sees true and does nothing.
        if (!listenerRegistered.exchange(true))
            observer.Call("registerListener");
    });
}

void AssetPackManagerBridge::UnregisterListener() {
    Guarded([this] {
        if (listenerRegistered.exchange(false))
            observer.Call("unregisterListener");
    });
}

void AssetPackManagerBridge::SetAllowCarrierDataNetworkDownload(bool allow) {
    Guarded([&] { observer.Call("setAllowCarrierDataNetworkDownload", allow); });
}

bool AssetPackManagerBridge::GetPackLocation(const std::string& packName, std::optional<std::string>& path,
                                             std::optional<std::string>& assetsPath) {
    path.reset();
    assetsPath.reset();
    bool found = false;
    Guarded([&] {
        auto location = assetPackManager.Call<AndroidJavaObject>("getPackLocation", packName);
        if (location.IsNull())
            return;
        auto root = location.Call<std::string>("path");
        auto assets = location.Call<std::string>("assetsPath");
        path = std::move(root);
        assetsPath = std::move(assets);
        // Set last: an exception while either string is read leaves it false, and the caller gets
        // false with both paths empty.
        found = true;
    });
    if (!found) {
        path.reset();
        assetsPath.reset();
    }
    return found;
}

AndroidJavaObject AssetPackManagerBridge::ToJavaList(const std::vector<std::string>& names) {
    AndroidJavaObject list;
    Guarded([&] {
        // Built under its own name and moved out after the last add, so a failure halfway returns
        // the null list and not a short one.
        AndroidJavaObject made(kArrayList);
        for (const auto& name : names)
            made.Call<bool>("add", name);
        list = std::move(made);
    });
    return list;
}

AssetPackManagerBridge::StateDict AssetPackManagerBridge::GetAssetPackStateDict(const std::vector<std::string>& names) {
    StateDict result;
    // Every name gets its entry with status 0 before any Java call, so callers may use at() on the
    // names they asked for even after a failure.
    for (const auto& name : names)
        result.try_emplace(name, PackStateInfo{name, 0, 0});
    try {
        Attached attached;
        auto list = ToJavaList(names);
        if (list.IsNull()) {
            Platform::Log::Error(kStateNoList);
            return result;
        }
        auto map = observer.Call<AndroidJavaObject>("getAssetPackStateMap", list);
        if (map.IsNull())
            return result;
        std::set<std::string> done;
        for (const auto& name : names) {
            if (!done.insert(name).second)
                continue;
            if (!map.Call<bool>("containsKey", name)) {
                Platform::Log::Warning(std::string(kStateMissingKey) + name);
                continue;
            }
            auto state = map.Call<AndroidJavaObject>("get", name);
            if (state.IsNull())
                continue;
            auto& info = result[name];
            info.status = state.Call<std::int32_t>("status");
            info.transferProgressPercentage = state.Call<std::int32_t>("transferProgressPercentage");
        }
    } catch (const std::exception& e) {
        // Packs read before the exception keep their values; the rest stay at the defaults.
        Platform::Log::Error(std::string(kStateException) + e.what());
    }
    return result;
}

void AssetPackManagerBridge::Fetch(const std::vector<std::string>& names) {
    CallWithList("fetch", names, kFetchNoList);
}

void AssetPackManagerBridge::Cancel(const std::vector<std::string>& names) {
    CallWithList("cancel", names, kCancelNoList);
}

void AssetPackManagerBridge::CallWithList(const char* method, const std::vector<std::string>& names,
                                          const char* noList) {
    Guarded([&] {
        auto list = ToJavaList(names);
        if (list.IsNull()) {
            Platform::Log::Error(noList);
            return;
        }
        assetPackManager.Call(method, list);
    });
}

void AssetPackManagerBridge::RemovePack(const std::string& name) {
    Guarded([&] { assetPackManager.Call("removePack", name); });
}

void AssetPackManagerBridge::RemovePacks(const std::vector<std::string>& names) {
    // Each pack gets its own Guarded call, so one that fails does not keep the rest from being
    // removed.
    for (const auto& name : names)
        RemovePack(name);
}

} // namespace Vorex::Framework::Asset::Subpackage
