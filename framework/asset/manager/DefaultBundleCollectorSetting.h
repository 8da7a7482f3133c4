// framework/asset/manager/DefaultBundleCollectorSetting.h
//
// DefaultBundleCollectorSetting — how the bundle collector treats bundles nobody holds: how many it may release
// in one collection, how many idle bundles it keeps cached and for how long. Stored in the settings file under
// the bundle loader's settings; the key names are the field names.
#pragma once
#include <cstdint>
#include <tuple>

#include "platform/json/JsonFields.h"

namespace Vorex::Framework::Asset {

class DefaultBundleCollectorSetting {
public:
    // Most bundles or assets one collection may release; 0 or less: no limit.
    std::int32_t maxGcNumPerFrame = -1;
    // Capacity of the idle-bundle cache; 0: no cache, idle bundles are unloaded at once.
    std::int32_t cacheBundleCount = 0;
    // Seconds an idle bundle stays cached.
    float cacheBundleLifeCycle = 3;

    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(DefaultBundleCollectorSetting, maxGcNumPerFrame),
                               PLATFORM_JSON_FIELD(DefaultBundleCollectorSetting, cacheBundleCount),
                               PLATFORM_JSON_FIELD(DefaultBundleCollectorSetting, cacheBundleLifeCycle));
    }
};

} // namespace Vorex::Framework::Asset
