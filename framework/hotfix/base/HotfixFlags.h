// framework/hotfix/base/HotfixFlags.h
//
// HotfixFlags — the update's process-wide flags: whether an update run has ever finished on this installation
// (HasLaunchedGame, mirrored in the preference VOREX_HOTFIX_HAS_LAUNCHED_GAME_KEY), whether one has finished in
// this process, and the digest the test marker file must have. HotfixService repeats them under the same
// spelling for its callers. Reset with the process.
// Threads: the two run flags may be read from any thread; everything else is main thread.
#pragma once
#include <string>

namespace Vorex::Framework::Hotfix {

class HotfixFlags {
public:
    static bool HasLaunchedGame();
    // Sets the flag and stores 1 or 0 under its preference (flushed).
    static void SetHasLaunchedGame(bool value);
    // Reads the flag from its preference (1 means true), as a new service does.
    static void ReadHasLaunchedGame();
    // Clears the flag and stores 0 under its preference (flushed).
    static void ClearLaunchedGameFlag();
    // Whether a run has finished in this process; set by the service when a run ends.
    static bool HotfixCompletedOnce();
    static void SetHotfixCompletedOnce();
    // The digest the test marker file must have (lower-case MD5). A build setting: VOREX_HOTFIX_TEST_MARKER_MD5;
    // empty: no marker is valid. Tests only may set another.
    static std::string TestMarkerDigest();
    static void SetTestMarkerDigestForTests(const std::string& digest);
};

} // namespace Vorex::Framework::Hotfix
