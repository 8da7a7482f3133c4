// framework/hotfix/service/HotfixService.h
//
// HotfixService — the update service's process-wide names and flags: the work folders and record files in the
// writable package, the package names of the patch archives, and whether an update run has ever finished on this
// installation (HasLaunchedGame, mirrored in the stored preference VOREX_HOTFIX_HAS_LAUNCHED_GAME_KEY).
// The update pipeline that runs the steps joins this class; the names here are fixed by stored data.
// Threads: the flag is written on the main thread and may be read from any thread.
#pragma once
#include <string>

namespace Vorex::Framework::Hotfix {

class HotfixService {
public:
    static constexpr const char* HotfixTempFolder = "HotFixTemp";
    static constexpr const char* UnzipTempFolder = "HotFixTemp/UnzipTemp";
    static constexpr const char* PatchTempFolder = "HotFixTemp/PatchTemp";
    static constexpr const char* DownloadTempFolder = "HotFixTemp/DownloadTemp";
    static constexpr const char* LocalVerDataFile = "vorex-hf-data.json";
    static constexpr const char* PatchProgressRecordFile = "vorex-hf-record-data.txt";
    static constexpr const char* TempFileSuffix = ".vorextemp";
    static constexpr const char* FirstPackageName = "VorexFirstPackage__";
    static constexpr const char* FullPackageName = "VorexFullPackage__";

    // Raised by WritableRealPath before the writable package is set up.
    static constexpr const char* kNoWritablePackage = "the writable package is not set up";

    // The writable package's root; raises VorexException (kNoWritablePackage) before it is set up.
    static std::string WritableRoot();
    // OuterPackage::GetRealPath of a virtual path; raises VorexException (kNoWritablePackage) before the writable
    // package is set up.
    static std::string WritableRealPath(const std::string& virtualPath);
    // Real path of HotfixTempFolder + "/" + PatchProgressRecordFile in the writable package.
    static std::string PatchProgressRecordPath();

    // Whether an update run has finished on this installation.
    static bool HasLaunchedGame();
    // Sets the flag and stores 1 or 0 under its preference (flushed).
    static void SetHasLaunchedGame(bool value);
    // Reads the flag from its preference (1 means true), as a new service does.
    static void ReadHasLaunchedGame();
    // Clears the flag and stores 0 under its preference (flushed).
    static void ClearLaunchedGameFlag();
};

} // namespace Vorex::Framework::Hotfix
