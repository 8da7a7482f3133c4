#include "framework/asset/listener/LoadListener.h"

#include <utility>

#include "framework/core/base/VorexException.h"

namespace Vorex::Framework::Asset {

void LoadListener::Init(const std::string& path, std::int32_t loadId, AfterLoadHook attachedCallback) {
    _path = path;
    _loadId = loadId;
    _attachedCallback = std::move(attachedCallback);
    Active = true;
}

void LoadListener::Reset() {
    _attachedCallback = nullptr;
    _loadId = kInvalidLoadId;
    _path = kInvalidPath;
    Active = false;
}

void LoadListener::CheckAndCallback() {
    if (!Active)
        throw VorexException(kInactiveItemUsed);
    if (_attachedCallback)
        _attachedCallback(_path, _loadId);
}

} // namespace Vorex::Framework::Asset
