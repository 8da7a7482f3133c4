// framework/core/filesystem/FileSystemLauncher.h
//
// FileSystemLauncher — the framework start's file-system step. Execute, in this order:
//   1. sets up the built-in package (InApkSetting decides whether it is an app bundle; the settings file,
//      read from the package itself, decides whether the combined content index is loaded);
//   2. sets up the writable package and installs the virtual file system as Logger's file opener;
//   3. replays the moves that the previous run deferred (VFileSystem::ApplyPendingMoves);
//   4. cleans the writable package after a requested clean-up or a change of build (bits 1 or 2);
//   5. copies the configured built-in files out (bit 4).
// Steps 4 and 5 both always run; the result is their bits ORed (None = success). A failure thrown by a step
// (an archive that cannot be opened, a settings file that does not parse) is not caught: it ends the start.
// Threads: main thread, once per process.
#pragma once
#include "framework/core/kernel/ILauncher.h"

namespace Vorex::Core::FileSystem {

class FileSystemLauncher : public Framework::ILauncher {
public:
    Framework::VorexLaunchErrorFlag Execute() override;
};

} // namespace Vorex::Core::FileSystem
