// platform/natives/httpdownloader/LibraryState.h
//
// The library's process-wide settings and notes: callbacks, speed limit, timeouts, the detail log, what is
// known about each server's multi-range answers, and the calling thread's last result and error text.
// Threads: every member may be used from any thread. The state is never destroyed (download threads may
// outlive static destruction at exit).
#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/natives/httpdownloader/VorexHttpDownloader.h"

namespace VorexHttpDl {

enum class MultiRange { Unknown, Supported, Unsupported };

struct LibraryState {
    std::atomic<VxHttpDlFinishFn> finishCallback{nullptr};
    std::atomic<bool> invokeCallbacks{true};
    std::atomic<std::int64_t> speedLimit{0}; // bytes per second shared by limited downloads; <= 0: none
    std::atomic<std::int32_t> connectTimeoutMs{10000};
    std::atomic<std::int32_t> stallTimeoutMs{20000};
    // Descriptors of complete files that downloads keep open for their batch's sync, across every download:
    // capped, so that many downloads of many small files never take the process's last descriptors.
    std::atomic<std::int32_t> filesHeldForSync{0};
    // Taken by every download around creating its temporary files and renaming them into place. Downloads
    // running at once mostly write into one folder, whose entries the kernel changes one at a time: without
    // this they spin in the kernel on the folder's lock (a third of the CPU of 20 downloads of 5,000 small
    // files), with it they sleep here.
    std::mutex entryMutex;
    // Runs `change` (creating a download's file, or renaming it) under entryMutex and returns what it returns.
    template <class Change> auto WithEntryLock(Change&& change) {
        std::lock_guard lock(entryMutex);
        return change();
    }

    std::mutex mutex;
    std::string detailMarkPath;                                     // under mutex
    std::unordered_map<std::string, MultiRange> multiRangeByOrigin; // under mutex

    // The bytes limited downloads may still take now, refilled at speedLimit per second; every limited request
    // of every download draws on it, so the limit holds for their sum. It is kept here rather than left to
    // libcurl's per-transfer receive limit, which this system's libcurl does not hold.
    std::mutex budgetMutex;
    double budget = 0;                                    // under budgetMutex; below 0 after a large write
    std::chrono::steady_clock::time_point budgetRefilled; // under budgetMutex

    static LibraryState& Get();

    MultiRange MultiRangeOf(const std::string& origin);
    void NoteMultiRange(const std::string& origin, MultiRange value);
    // True when the mark file exists now.
    bool DetailEnabled();
    // Appends one line to the detail log beside the mark file.
    void DetailLine(const std::string& line);
    // Takes `bytes` from the budget when any is left (it may go below zero: a write is taken whole, and later
    // ones wait until it is paid back); false when none is left now. Always true without a limit.
    bool TakeBudget(std::size_t bytes);
    // True when a limited request may receive again now.
    bool BudgetLeft() { return TakeBudget(0); }
};

// The calling thread's last result, and for a failure its text (GetLastErrorStr keeps the last failure's).
void SetResult(VxHttpDlResult result, const std::string& text = {});
void SetLastErrorText(const std::string& text);
VxHttpDlResult LastResult();
const char* LastErrorText();
// The handle whose finish callback runs on this thread, 0 outside callbacks.
std::int32_t& CallbackHandleOfThisThread();

// Makes sure libcurl is initialised once.
void EnsureCurl();
// Verifies HTTPS peers against the system's certificate authorities and their names against the URL's host,
// whatever libcurl's defaults are (a CURL*, kept opaque here).
void SetTlsVerification(void* easy);
// What every request of the library asks of libcurl: HTTP and HTTPS only, redirects followed up to five, the
// TLS verification above, no signals, and the set connect timeout (a CURL*, kept opaque here).
void SetRequestDefaults(void* easy);

} // namespace VorexHttpDl
