#include "framework/asset/bundle/BundleAssetLoadTask.h"

#include <exception>

#include "framework/asset/base/AssetsLogger.h"
#include "framework/asset/catalogue/CatalogueText.h"
#include "framework/asset/loader/IAssetRef.h"
#include "platform/bundles/AssetBundle.h"

namespace Vorex::Framework::Asset {

std::uint32_t BundleAssetLoadTask::SequenceNumberGenerator = 0;

BundleAssetLoadTask::BundleAssetLoadTask(std::string assetPath, std::string pAssetName, std::optional<Type> type,
                                         std::string pBundleName)
    : _assetName(std::move(pAssetName)), _bundleName(std::move(pBundleName)), _assetPath(std::move(assetPath)),
      _type(type), _sequenceNumber(SequenceNumberGenerator++) {
    _callbackList.reserve(1);
}

void BundleAssetLoadTask::SetAssetBundleRequest(std::shared_ptr<Platform::AssetBundleRequest> request) {
    _assetBundleRequest = std::move(request);
    if (_assetBundleRequest)
        _assetBundleRequest->SetPriority(static_cast<int>(_loadPriority));
}

void BundleAssetLoadTask::SetPriority(LoadPriority priority) {
    _loadPriority = priority;
    if (_assetBundleRequest)
        _assetBundleRequest->SetPriority(static_cast<int>(priority));
}

void BundleAssetLoadTask::AddCallback(AssetCallback callback, std::any param) {
    _callbackList.emplace_back(std::move(callback), std::move(param));
}

void BundleAssetLoadTask::ExecuteCallBack(const std::shared_ptr<IAssetRef>& assetRef) {
    // By index, the count read again each time: a callback added meanwhile runs too.
    for (std::size_t i = 0; i < _callbackList.size(); ++i) {
        const std::shared_ptr<IAssetRef> handed = assetRef && !assetRef->AssetObject() ? nullptr : assetRef;
        try {
            const AssetLoadCallbackData data = _callbackList[i]; // the list may grow under the call
            data.Execute(handed);
        } catch (const std::exception& e) {
            AssetsLogger::LogError({e.what()});
        }
        if (assetRef)
            assetRef->Release();
    }
    _callbackList.clear();
}

bool BundleAssetLoadTask::IsDone() const {
    if (!_assetBundleRequest)
        return false;
    // Immediately: asking for the asset finishes the request at once. Done then even when the bundle holds no
    // such asset, so a missing asset cannot hold the task (and a synchronous wait on it) for ever.
    if (_loadPriority == LoadPriority::Immediately)
        _assetBundleRequest->asset();
    return _assetBundleRequest->IsFinished();
}

std::int32_t AssetLoadTaskPriorityComparer::Compare(const BundleAssetLoadTask& x, const BundleAssetLoadTask& y) const {
    if (x.Priority() != y.Priority())
        return static_cast<std::int32_t>(y.Priority()) - static_cast<std::int32_t>(x.Priority());
    return static_cast<std::int32_t>(x.SequenceNumber() - y.SequenceNumber());
}

} // namespace Vorex::Framework::Asset
