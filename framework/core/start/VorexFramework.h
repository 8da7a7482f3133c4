// framework/core/start/VorexFramework.h
//
// VorexFramework — the framework's start entry. Start runs the launchers once per process, in list order,
// ORs their launch-error bits and returns them (None meaning success). Main thread only.
#pragma once
#include <memory>
#include <vector>

#include "framework/core/kernel/ILauncher.h"

namespace Vorex::Framework {

class VorexFramework {
public:
    static constexpr const char* kAlreadyStarted = "VorexFramework already started.";

    // Raises VorexException "VorexFramework already started." on a second call. The framework counts as
    // started from the first call on, even when a launcher fails or raises.
    static VorexLaunchErrorFlag Start();
    // None until a launch has completed.
    static VorexLaunchErrorFlag GetVorexLaunchErrorFlag();
    static bool IsStarted();

    // The launchers that Start runs, in order; none until the caller sets them (the client's start-up sets the
    // file-system launcher). Set before Start.
    static void SetLaunchers(std::vector<std::shared_ptr<ILauncher>> launchers);
    // Back to the state of a new process. Tests only.
    static void ResetForTests();

private:
    static VorexLaunchErrorFlag ExecuteLauncher();
};

} // namespace Vorex::Framework
