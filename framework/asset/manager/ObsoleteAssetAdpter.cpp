/*
 * Hands bare objects to callers while keeping the counted references behind them. The synchronous
 * and both asynchronous loads meet in AddAsset, which records the reference and retains it, and
 * UnuseAsset finds it again through the object's instance id.
 */
#include "framework/asset/manager/ObsoleteAssetAdpter.h"

#include <utility>

#include "framework/asset/base/AssetsLogger.h"
#include "framework/asset/loader/IAssetRef.h"
#include "framework/asset/loader/IResourceLoader.h"
#include "platform/engine/Object.h"

namespace Vorex::Framework::Asset {

ObsoleteAssetAdpter::ObsoleteAssetAdpter(std::shared_ptr<IResourceLoader> loader) : _loader(std::move(loader)) {}

std::shared_ptr<Platform::Object> ObsoleteAssetAdpter::GetAsset(const std::string& path, Type type) {
    auto assetRef = _loader->LoadAsset(path, type);
    // Recorded before the object is returned, so the caller can give it back at once. A null
    // reference is ignored here and gives a null result below.
    AddAsset(assetRef);
    return assetRef ? assetRef->AssetObject() : nullptr;
}

void ObsoleteAssetAdpter::GetAssetAsync(const std::string& path, Type type, ObjectCallback callback, std::any param) {
    _loader->LoadAssetAsync(path, type, Completion(std::move(callback)), std::move(param));
}

void ObsoleteAssetAdpter::GetAssetAsyncUrgent(const std::string& path, Type type, ObjectCallback callback,
                                              std::any param) {
    _loader->LoadAssetUrgent(path, type, Completion(std::move(callback)), std::move(param));
}

AssetCallback ObsoleteAssetAdpter::Completion(ObjectCallback callback) {
    // A load that ends after a new Init replaced this adapter still records into it.
    return [self = shared_from_this(), callback = std::move(callback)](const std::shared_ptr<IAssetRef>& assetRef,
                                                                       const std::any& param) {
        // Recording comes before the callback, so a callback that calls UnuseAsset straight away
        // finds its entry.
        self->AddAsset(assetRef);
        if (callback)
            callback(assetRef ? assetRef->AssetObject() : nullptr, param);
    };
}

void ObsoleteAssetAdpter::AddAsset(const std::shared_ptr<IAssetRef>& assetRef) {
    if (!assetRef)
        return;
    const auto asset = assetRef->AssetObject();
    if (!asset)
        return;
    id2AssetRefDict[asset->GetInstanceID()] = assetRef;
    assetRef->Retain();
}

void ObsoleteAssetAdpter::UnuseAsset(const std::shared_ptr<Platform::Object>& asset) {
    // A null object takes the same path as an unknown one: end() and the logged error.
    const auto found = asset ? id2AssetRefDict.find(asset->GetInstanceID()) : id2AssetRefDict.end();
    if (found == id2AssetRefDict.end()) {
        AssetsLogger::LogError({kUnuseNotFound});
        return;
    }
    // A copy, so the reference stays alive past the erase below, which drops the map's pointer.
    const auto assetRef = found->second;
    assetRef->Release();
    if (assetRef->RefCount() < 1)
        id2AssetRefDict.erase(found);
}

} // namespace Vorex::Framework::Asset
