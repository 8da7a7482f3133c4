// framework/asset/listener/LoadListener.h
//
// LoadListener — one watched load: its path, the id the before-hook gave it and the after-hook to call when it
// ends. Used once per load: CheckAndCallback on an item that is no longer active (reset, or never started)
// raises, because a second completion of one load means a pooled listener was handed out twice.
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <limits>
#include <string>

#include "framework/asset/AssetFwd.h"

namespace Vorex::Framework::Asset {

class LoadListener {
public:
    static constexpr const char* kInactiveItemUsed = "inactive asset load item used, please check if pool is misused";
    static constexpr const char* kInvalidPath = "invalid";
    // The id of no load: what a reset item holds, and what the after-hook gets when no before-hook made an id.
    static constexpr std::int32_t kInvalidLoadId = std::numeric_limits<std::int32_t>::min();

    bool Active = false;

    void Init(const std::string& path, std::int32_t loadId, AfterLoadHook attachedCallback);
    void Reset();
    // Calls the after-hook with the path and id (when one is set). Raises VorexException kInactiveItemUsed when
    // the item is not active.
    void CheckAndCallback();

    const std::string& Path() const { return _path; }
    std::int32_t LoadId() const { return _loadId; }

private:
    std::int32_t _loadId = kInvalidLoadId;
    std::string _path = kInvalidPath;
    AfterLoadHook _attachedCallback;
};

} // namespace Vorex::Framework::Asset
