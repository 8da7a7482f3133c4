// framework/asset/manager/VorexEditorBuildSettingScene.h
//
// VorexEditorBuildSettingScene — one scene of the build as the packaging tools list it: its path and whether it
// is part of the build. The client only keeps and saves the list.
#pragma once
#include <string>
#include <tuple>
#include <utility>

#include "platform/json/JsonFields.h"

namespace Vorex::Framework::Asset {

class VorexEditorBuildSettingScene {
public:
    VorexEditorBuildSettingScene() = default;
    VorexEditorBuildSettingScene(std::string path, bool enable) : Path(std::move(path)), Enable(enable) {}

    std::string Path;
    bool Enable = false;

    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(VorexEditorBuildSettingScene, Path),
                               PLATFORM_JSON_FIELD(VorexEditorBuildSettingScene, Enable));
    }
};

} // namespace Vorex::Framework::Asset
