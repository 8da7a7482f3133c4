// framework/asset/base/AssetsLogger.h
//
// AssetsLogger — the asset subsystem's log: each call writes its values as one entry of the framework logger
// under the tag "Assets" ("[Assets] value value \n").
// Threads: any thread.
#pragma once
#include "framework/core/kernel/Logger.h"

namespace Vorex::Framework::Asset {

class AssetsLogger : public Core::TaggedLogger<AssetsLogger> {
public:
    static constexpr const char* kTag = "Assets";
};

} // namespace Vorex::Framework::Asset
