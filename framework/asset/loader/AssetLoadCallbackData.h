// framework/asset/loader/AssetLoadCallbackData.h
//
// AssetLoadCallbackData — one caller waiting for an asset load: its callback and parameter, kept by the bundle
// and resources loaders' load tasks until the load ends.
// Threads: main thread only.
#pragma once
#include <any>
#include <memory>
#include <utility>

#include "framework/asset/AssetFwd.h"

namespace Vorex::Framework::Asset {

class AssetLoadCallbackData {
public:
    // "{0}" the exception's message, "{1}" its stack trace, "{2}" the reference's asset path.
    static constexpr const char* kCallbackException = "exception in Load asset : {2}, callback : {0}  {1}";

    AssetLoadCallbackData(AssetCallback callback, std::any param)
        : _callback(std::move(callback)), _param(std::move(param)) {}
    // Calls the callback; what it throws is logged with kCallbackException and goes no further.
    void Execute(const std::shared_ptr<IAssetRef>& assetRef) const;

private:
    AssetCallback _callback;
    std::any _param;
};

} // namespace Vorex::Framework::Asset
