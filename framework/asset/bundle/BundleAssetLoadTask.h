// framework/asset/bundle/BundleAssetLoadTask.h
//
// BundleAssetLoadTask — the asynchronous load of one asset out of a bundle for the bundle loader: path, name,
// type and bundle, the step and priority, the engine's asset request once started, and the callbacks of every
// caller that asked for the asset meanwhile (AssetLoadCallbackData, loader/AssetLoadCallbackData.h).
// ExecuteCallBack runs the callbacks in the order added, hands a reference without an object on as null, and
// releases the reference once per callback (each used up one retain the loader took when adding it).
// Threads: main thread only (the sequence counter is a plain static).
#pragma once
#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/asset/AssetFwd.h"
#include "framework/asset/loader/AssetLoadCallbackData.h"
#include "framework/asset/loader/AssetTypes.h"

namespace Platform {
class AssetBundleRequest;
}

namespace Vorex::Framework::Asset {

class BundleRef;

class BundleAssetLoadTask {
public:
    enum class LoadStep : std::int32_t { WaitingBundle = 0, LoadingAsset = 1, WaitingCallback = 2, Finish = 3 };
    enum class LoadPriority : std::int32_t { Normal = 0, High = 5, Immediately = 6 };

    BundleAssetLoadTask(std::string assetPath, std::string pAssetName, std::optional<Type> type,
                        std::string pBundleName);

    const std::string& AssetName() const { return _assetName; }
    const std::string& BundleName() const { return _bundleName; }
    const std::optional<Type>& AssetType() const { return _type; }
    const std::string& AssetPath() const { return _assetPath; }
    const std::shared_ptr<BundleRef>& GetBundleRef() const { return _bundleRef; }
    void SetBundleRef(std::shared_ptr<BundleRef> bundleRef) { _bundleRef = std::move(bundleRef); }
    LoadStep Step() const { return _step; }
    void SetStep(LoadStep step) { _step = step; }
    AssetLoadErrorType ErrorType() const { return _errorType; }
    void SetErrorType(AssetLoadErrorType error) { _errorType = error; }
    std::uint32_t SequenceNumber() const { return _sequenceNumber; }

    const std::shared_ptr<Platform::AssetBundleRequest>& AssetBundleRequest() const { return _assetBundleRequest; }
    // Stores the request and gives it the task's priority.
    void SetAssetBundleRequest(std::shared_ptr<Platform::AssetBundleRequest> request);
    LoadPriority Priority() const { return _loadPriority; }
    // Stores the priority and passes it to the request when there is one.
    void SetPriority(LoadPriority priority);

    void AddCallback(AssetCallback callback, std::any param);
    std::size_t CallbackCount() const { return _callbackList.size(); }
    void ExecuteCallBack(const std::shared_ptr<IAssetRef>& assetRef);
    // Whether the request is done; an Immediately task finishes it at once first (also when the asset is missing).
    bool IsDone() const;

    static std::uint32_t SequenceNumberGenerator;

private:
    std::shared_ptr<BundleRef> _bundleRef;
    std::shared_ptr<Platform::AssetBundleRequest> _assetBundleRequest;
    std::string _assetName;
    std::string _bundleName;
    std::string _assetPath;
    std::optional<Type> _type;
    LoadStep _step = LoadStep::WaitingBundle;
    LoadPriority _loadPriority = LoadPriority::Normal;
    std::vector<AssetLoadCallbackData> _callbackList;
    AssetLoadErrorType _errorType = AssetLoadErrorType::None;
    std::uint32_t _sequenceNumber;
};

// Higher priority first, then earlier creation first: a strict order of any two distinct tasks.
struct AssetLoadTaskPriorityComparer {
    std::int32_t Compare(const BundleAssetLoadTask& x, const BundleAssetLoadTask& y) const;
    bool operator()(const BundleAssetLoadTask* x, const BundleAssetLoadTask* y) const { return Compare(*x, *y) < 0; }
};

// Lower step first, no tie-break.
struct AssetLoadTaskStepComparer {
    std::int32_t Compare(const BundleAssetLoadTask& x, const BundleAssetLoadTask& y) const {
        return static_cast<std::int32_t>(x.Step()) - static_cast<std::int32_t>(y.Step());
    }
};

} // namespace Vorex::Framework::Asset
