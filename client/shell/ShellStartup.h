// client/shell/ShellStartup.h
//
// ShellStartup — the client's one start-up path: every registration the framework needs before any game code
// runs is written here once. Init routes the logs, registers the framework's services and hooks, sets the
// launchers and starts the framework; InitAssets then sets up the asset side. The shell's entry behaviour and
// every program (the client run included) call these steps, never the registrations themselves, so the order
// is written once and no path misses one.
// Threads: main thread. Init once per process (a second Init is refused by the framework's own start, after its
// registrations were made again, each still registered once); InitAssets once (later calls do nothing).
#pragma once
#include "framework/core/kernel/VorexLaunchErrorFlag.h"

namespace Vorex::Shell {

class ShellStartup {
public:
    // {0}: the launch-error flag's text form.
    static constexpr const char* kStartFailed = "Do VorexFramework.Start failed with error : {0}";

    // The log route: the shell log's two handlers write into the platform log (information lines and errors),
    // and QmDebug's handler, the native layer's, words its lines as before (VeRaze::DefaultDebug) and writes them
    // through the shell log (Info, Warning, and Error for errors, exceptions and failed assertions). Replaces the
    // handlers installed before (its own are left in place, so that a second call changes nothing under threads
    // that log). Part of Init; the entry behaviour calls it first, for the lines of its Awake.
    static void InitLog();

    static constexpr const char* kClearTempSystem = "AllocatorManager.ClearTemp";

    // The native memory: AllocatorManager::Init (once; later calls find it initialised), and with an engine the
    // frame loop's reset of the temporary heap, ClearTemp as the first system of each frame's Initialization
    // (installed once per engine), so that it follows the game's LoopEnd of the frame before. Application quit
    // calls AllocatorManager::Dispose (an engine quit save).
    static void InitNativeMemory();

    // In this order: InitLog; InitNativeMemory; ResVersionData::Delete as the writable package's after-clear hook
    // (before the start, whose launch may clear the package); CoreInjector::Regist, HttpDownloadService::Regist, the
    // file-system launcher as the framework's only launcher, VorexFramework::Start. Returns the flag (None); a
    // flag other than None raises VorexException with kStartFailed. Whatever a step raises (the framework already
    // started, a launcher's failure) passes through unchanged.
    static Framework::VorexLaunchErrorFlag Init();

    // The asset side, after Init: the subpackage download service's builder, the loaders this build has (bundles
    // and resources; the asset settings choose one), then AssetManager::Init. Nothing when the asset manager is
    // already initialised, so the client run can call it after the entry behaviour did.
    static void InitAssets();
};

} // namespace Vorex::Shell
