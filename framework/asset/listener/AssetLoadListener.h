// framework/asset/listener/AssetLoadListener.h
//
// AssetLoadListener — sits between a loader and the caller of a hooked asynchronous asset load: when the load
// ends it runs the after-hook, then the caller's callback, then lets go of both. Rented from the process-wide
// default pool of its type and never given back, so every hooked load gets a fresh listener.
// Threads: main thread only.
#pragma once
#include <any>
#include <cstdint>
#include <memory>
#include <string>

#include "framework/asset/AssetFwd.h"
#include "framework/asset/listener/LoadListener.h"

namespace Vorex::Framework::Asset {

class AssetLoadListener : public std::enable_shared_from_this<AssetLoadListener> {
public:
    // A listener from the default pool, active for `path` and `id`.
    static std::shared_ptr<AssetLoadListener> Get(const std::string& path, std::int32_t id,
                                                  AssetCallback originCallback, AfterLoadHook attachCallback);

    // The loader's callback. A second call raises LoadListener::kInactiveItemUsed.
    void OnLoaded(const std::shared_ptr<IAssetRef>& assetRef, const std::any& param);
    // OnLoaded as an asset callback that keeps this listener alive until it runs.
    AssetCallback AsCallback();

    const LoadListener& Item() const { return _loadItem; }

private:
    LoadListener _loadItem;
    AssetCallback _originCallback;
};

} // namespace Vorex::Framework::Asset
