// framework/asset/listener/SceneLoadListener.h
//
// SceneLoadListener — sits between a loader and the caller of a hooked scene load: it passes every progress call
// and the final call on to the caller, and after the final one runs the after-hook and lets go. Rented from the
// process-wide default pool of its type and never given back.
// Threads: main thread only.
#pragma once
#include <any>
#include <cstdint>
#include <memory>
#include <string>

#include "framework/asset/AssetFwd.h"
#include "framework/asset/listener/LoadListener.h"

namespace Vorex::Framework::Asset {

class SceneLoadListener : public std::enable_shared_from_this<SceneLoadListener> {
public:
    static std::shared_ptr<SceneLoadListener> Get(const std::string& path, std::int32_t id,
                                                  SceneCallback originCallback, AfterLoadHook attachCallback);

    // The loader's callback. A second final call raises LoadListener::kInactiveItemUsed.
    void OnLoadCallback(bool isDone, float progress, const std::any& param);
    // OnLoadCallback as a scene callback that keeps this listener alive while the loader holds it.
    SceneCallback AsCallback();

    const LoadListener& Item() const { return _loadItem; }

private:
    LoadListener _loadItem;
    SceneCallback _originCallback;
};

} // namespace Vorex::Framework::Asset
