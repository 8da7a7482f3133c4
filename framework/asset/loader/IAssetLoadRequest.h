// framework/asset/loader/IAssetLoadRequest.h
//
// IAssetLoadRequest — a pending asset load as a loader may hand it out: whether it is done, how far it is, and
// the reference it ends with.
#pragma once
#include <memory>

#include "framework/asset/AssetFwd.h"

namespace Vorex::Framework::Asset {

class IAssetLoadRequest {
public:
    virtual ~IAssetLoadRequest() = default;

    virtual bool IsDone() const = 0;
    // 0 to 1.
    virtual float GetProgress() const = 0;
    virtual std::shared_ptr<IAssetRef> GetAssetRef() const = 0;
};

} // namespace Vorex::Framework::Asset
