// framework/asset/loader/IAssetRef.h
//
// IAssetRef — the handle of one loaded asset, with a count of its holders. A reference starts with no holders.
// One returned by a synchronous load or handed to a load callback belongs to the loader's bookkeeping: whoever
// keeps it beyond that call Retains it once and Releases it once when letting go (what happens at zero is the
// loader's). The C++ handle (a shared pointer) only keeps the object valid to call; the holder count is the
// one that decides about unloading.
// Threads: implementations change the count with interlocked operations; the rest is main thread.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "framework/asset/AssetFwd.h"

namespace Vorex::Framework::Asset {

class IAssetRef {
public:
    virtual ~IAssetRef() = default;

    virtual void Retain() = 0;
    virtual void Release() = 0;
    virtual std::int32_t RefCount() const = 0;
    // The loaded asset; null when loading failed.
    virtual std::shared_ptr<Platform::Object> AssetObject() const = 0;
    virtual std::string AssetName() const = 0;
    virtual std::string AssetPath() const = 0;
};

} // namespace Vorex::Framework::Asset
