// framework/core/debug/DebugPanelSetting.h
//
// DebugPanelSetting — whether this build or configuration is one for development. The debug panel opens,
// and draws anything at all, only when `developmentBuild` is true; it is false unless the host sets it, so a
// release build never shows the panel to a player who happens to know the opening gesture.
#pragma once

namespace Vorex::Core {

struct DebugPanelSetting {
    bool developmentBuild = false;
};

} // namespace Vorex::Core
