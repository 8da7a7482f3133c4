#include "framework/asset/listener/SceneLoadListener.h"

#include <utility>

#include "framework/core/pool/VorexObjPool.h"

namespace Vorex::Framework::Asset {

std::shared_ptr<SceneLoadListener> SceneLoadListener::Get(const std::string& path, std::int32_t id,
                                                          SceneCallback originCallback, AfterLoadHook attachCallback) {
    auto listener = VorexObjPool<SceneLoadListener>::Default().Rent();
    listener->_loadItem.Init(path, id, std::move(attachCallback));
    listener->_originCallback = std::move(originCallback);
    return listener;
}

void SceneLoadListener::OnLoadCallback(bool isDone, float progress, const std::any& param) {
    if (_originCallback)
        _originCallback(isDone, progress, param);
    if (!isDone)
        return;
    _loadItem.CheckAndCallback();
    _originCallback = nullptr;
    _loadItem.Reset();
}

SceneCallback SceneLoadListener::AsCallback() {
    return [self = shared_from_this()](bool isDone, float progress, const std::any& param) {
        self->OnLoadCallback(isDone, progress, param);
    };
}

} // namespace Vorex::Framework::Asset
