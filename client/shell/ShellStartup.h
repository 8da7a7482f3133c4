// client/shell/ShellStartup.h
//
// ShellStartup — the client's one start-up path: registers the framework's services, sets the launchers and
// starts the framework. Every program and the shell's entry behaviour start the client through Init, so the
// order of the steps is written once. Main thread, once per process (a second Init is refused by the
// framework's own start).
#pragma once
#include "framework/core/kernel/VorexLaunchErrorFlag.h"

namespace Vorex::Shell {

class ShellStartup {
public:
    // {0}: the launch-error flag's text form.
    static constexpr const char* kStartFailed = "Do VorexFramework.Start failed with error : {0}";

    // In this order: CoreInjector::Regist, HttpDownloadService::Regist, the file-system launcher as the
    // framework's only launcher, VorexFramework::Start. Returns the flag (None); a flag other than None raises
    // VorexException with kStartFailed. Whatever a step raises (the framework already started, a launcher's
    // failure) passes through unchanged.
    static Framework::VorexLaunchErrorFlag Init();
};

} // namespace Vorex::Shell
