// client/shell/crash/CrashReporter.h
//
// CrashReporter — turns every error and exception the engine logs on the main thread into a plain-text report of
// 13 lines, appends it to this run's file under CrashPath ("crash_{0:yyyyMMdd_HHmmss}_{1}.log", the local time at
// Start and the device's unique identifier), posts it to ExceptionUploadURL ("text/plain; charset=utf-8") and
// hands it to the game code's hook (CodeLoader::OnCrashReporter).
// - Writing, posting and the hook run on one background worker, one report at a time in the order logged. The log
//   hook only takes the report's parts on the main thread (the instant, the fields below, the call stack's frames,
//   from the engine's log event in its frames form); the worker names the frames, shows the instant in the device's
//   zone and makes the 13 lines. CrashPath is made when missing by the worker, before the append.
// - The hook's reports are handed over in kReportSlots slots made when the worker starts and filled in place; a
//   burst beyond them, and every SaveCrash, waits in a queue that grows as needed: none is dropped, and all are
//   handled in the order they were queued.
// - A report holding one of `exclusives` is written and handed to the hook but not posted; the same report text
//   is posted once within one second; the first failed post (address, connection, HTTP error status, time-out
//   UploadTimeoutMs) disables posting for the run and is logged once at error level through the shell Log (from
//   the worker, so it never becomes a report itself).
// - A failed append (full disk, no access) skips that report's post and hook; the next report tries again.
// - At Start the oldest files in CrashPath are deleted until the rest fit in MaxCrashFolderBytes (10 MiB), never
//   this run's file.
// Threads: Start and the log hook on the main thread; the fields the game code sets are read by the worker, so set
// them before reports arrive. WaitIdle lets a test (or the client at quit) wait for the worker.
#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Vorex::Shell {

class CrashReporter {
public:
    static constexpr const char* kFileNamePattern = "crash_{0}_{1}.log";
    static constexpr const char* kFolderName = "Crashes";
    static constexpr const char* kContentType = "text/plain; charset=utf-8";
    // {0}: the address without query and user-info; then the error's message and stack on their own lines.
    static constexpr const char* kUploadFailed = "ExceptionUploadURL {0} failed to access\n{1}\n{2}";
    // Logged (error level, platform log) when a report cannot be appended; {0}: the file, {1}: why.
    static constexpr const char* kAppendFailed = "CrashReporter: could not append a report to {0}: {1}";
    static constexpr std::uint64_t kDefaultMaxCrashFolderBytes = 10ull << 20;
    static constexpr long kDefaultUploadTimeoutMs = 30'000;
    static constexpr std::size_t kReportSlots = 256;

    static inline std::string ExceptionUploadURL;
    static inline std::int32_t VersionCLR_Version = 0;
    static inline std::string Account = "null";
    static inline std::string Username = "null";
    static inline std::string Platform = "null";
    static inline std::string ZoneId = "null";
    // Empty: the persistent data folder + "/Crashes", fixed at Start.
    static inline std::string CrashPath;
    static inline std::vector<std::string> exclusives = {"WebSocket was disconnected", "Invalid request,"};
    static inline std::int32_t hash = 0;
    static inline std::int64_t lastTickTime = 0;
    static inline std::atomic<bool> invalid{false};
    // Settings.
    static inline std::uint64_t MaxCrashFolderBytes = kDefaultMaxCrashFolderBytes;
    static inline long UploadTimeoutMs = kDefaultUploadTimeoutMs;

    // Fixes the run's file name, trims the folder, hooks the engine's main-thread log and starts the worker. Once.
    static void Start();
    // The run's report file (empty before Start).
    static std::string FileName();

    // Creates CrashPath when missing and queues the background work for one report.
    static void SaveCrash(const std::string& fileName, const std::string& ex);
    // The upload decision and request (worker).
    static void Upload(const std::string& ex);
    // POSTs `arguments` and returns the response text; raises std::runtime_error on any failure.
    static std::string OnWebRequestPost(const std::string& url, const std::string& arguments,
                                        const std::vector<std::pair<std::string, std::string>>* headers);

    // The 13 lines of a report of `message` with `stackTrace`.
    static std::string BuildReport(const std::string& message, const std::string& stackTrace);
    // Waits until every queued report has been handled; false at the deadline.
    static bool WaitIdle(std::chrono::milliseconds deadline = std::chrono::seconds(30));
};

} // namespace Vorex::Shell
