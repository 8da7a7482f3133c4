#include "framework/asset/listener/AssetLoadListener.h"

#include <utility>

#include "framework/core/pool/VorexObjPool.h"

namespace Vorex::Framework::Asset {

std::shared_ptr<AssetLoadListener> AssetLoadListener::Get(const std::string& path, std::int32_t id,
                                                          AssetCallback originCallback, AfterLoadHook attachCallback) {
    auto listener = VorexObjPool<AssetLoadListener>::Default().Rent();
    listener->_loadItem.Init(path, id, std::move(attachCallback));
    listener->_originCallback = std::move(originCallback);
    return listener;
}

void AssetLoadListener::OnLoaded(const std::shared_ptr<IAssetRef>& assetRef, const std::any& param) {
    _loadItem.CheckAndCallback();
    // Moved out first: the caller's callback may start another load that rents and reuses nothing of this one.
    AssetCallback callback = std::move(_originCallback);
    _originCallback = nullptr;
    if (callback)
        callback(assetRef, param);
    _loadItem.Reset();
}

AssetCallback AssetLoadListener::AsCallback() {
    // The loader holds the only reference until the load ends.
    return [self = shared_from_this()](const std::shared_ptr<IAssetRef>& assetRef, const std::any& param) {
        self->OnLoaded(assetRef, param);
    };
}

} // namespace Vorex::Framework::Asset
