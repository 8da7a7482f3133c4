// framework/asset/manager/detail/AssetManagerState.h
//
// The asset manager's process-wide state, shared by the files of the facade. Not for use outside them.
#pragma once
#include <cstdint>
#include <memory>

#include "framework/asset/AssetFwd.h"
#include "framework/asset/manager/AssetManager.h"

namespace Vorex::Framework::Asset::detail {

struct AssetManagerState {
    std::shared_ptr<IResourceLoader> loader;
    // The loader itself in bundle mode; none in resources mode unless an earlier Init left one.
    std::shared_ptr<ISubPackageLoader> subpackageLoader;
    std::shared_ptr<ObsoleteAssetAdpter> adapter;
    std::shared_ptr<AssetManagerSetting> setting;
    std::int32_t mainThreadId = 0;
    BeforeLoadHook onBeforeLoad;
    AfterLoadHook onAfterLoad;
    AssetManager::ScenePathTable scenePathDict;
};

AssetManagerState& State();

} // namespace Vorex::Framework::Asset::detail
