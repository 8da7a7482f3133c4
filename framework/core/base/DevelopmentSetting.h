// framework/core/base/DevelopmentSetting.h
//
// DevelopmentSetting — whether this build or configuration is one for development. Developer-facing features
// (the debug panel, development-only checks of the asset, shell and test-automation layers) read it; it is off
// unless the host turns it on, so a release build never shows them to a player.
// Threads: read from any thread; set once at start-up (or by a test) before the readers run.
#pragma once
#include <atomic>

namespace Vorex::Core {

class DevelopmentSetting {
public:
    static bool IsDevelopmentBuild() noexcept { return s_developmentBuild.load(std::memory_order_relaxed); }
    static void SetDevelopmentBuild(bool on) noexcept { s_developmentBuild.store(on, std::memory_order_relaxed); }

private:
    static std::atomic<bool> s_developmentBuild; // defined beside its reset, in DevelopmentSetting.cpp
};

} // namespace Vorex::Core
