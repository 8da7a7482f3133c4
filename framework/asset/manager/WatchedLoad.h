// framework/asset/manager/WatchedLoad.h
//
// The facade's loads for a caller that watches the load with its own listener (the awaitable operations): the
// loader gets the facade's names (the key rule, the scene file name) but no second listener, so the load hooks
// see the load once. Raise VorexException (AssetManager::kNotInited) before Init, as the facade's loads do.
// Threads: main thread only.
#pragma once
#include <string>

#include "framework/asset/AssetFwd.h"

namespace Vorex::Framework::Asset::detail {

void LoadAssetWatched(const std::string& path, Type type, bool isUrgent, AssetCallback callback);
void LoadSceneWatched(const std::string& path, Platform::LoadSceneMode loadMode, SceneCallback callback);

} // namespace Vorex::Framework::Asset::detail
