// platform/durable/FolderSync.h
//
// Platform::Durable::SyncFolderAfterRename — makes the renames already done in a folder outlast a power loss,
// with the syncs of one folder shared by everyone renaming into it at once: a call returns after an fsync of the
// folder that began after the call did (so after the caller's renames), and one fsync covers every call made
// before it began. Without the sharing, N writers finishing together cost N syncs of one folder, each also
// waiting for the others. Best effort: a folder that cannot be opened is skipped (the renames already happened).
// Header-only, on the standard library and POSIX alone, on the ground floor of the platform, so that the native
// libraries share it too. One table per program (the static of an inline function); a shared object built with
// hidden symbols has its own, which only shares less. Folders are keyed as spelled.
// Threads: any thread.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace Platform::Durable {

namespace Detail {

struct SharedFolderSync {
    std::mutex mutex;
    std::condition_variable ended;
    std::uint64_t requested = 0; // calls announced
    std::uint64_t covered = 0;   // calls announced before the last ended sync began
    bool syncing = false;
};

inline SharedFolderSync& SharedFor(const std::string& folder) {
    static std::mutex tableMutex;
    static std::map<std::string, std::unique_ptr<SharedFolderSync>> table; // never shrinks: one per folder written
    std::lock_guard lock(tableMutex);
    auto& slot = table[folder];
    if (!slot)
        slot = std::make_unique<SharedFolderSync>();
    return *slot;
}

inline void SyncFolderNow(const std::string& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace Detail

inline void SyncFolderAfterRename(const std::string& folder) {
    auto& shared = Detail::SharedFor(folder);
    std::unique_lock lock(shared.mutex);
    const std::uint64_t mine = ++shared.requested;
    while (shared.covered < mine) {
        if (shared.syncing) {
            shared.ended.wait(lock);
            continue;
        }
        shared.syncing = true;
        const std::uint64_t covers = shared.requested;
        lock.unlock();
        Detail::SyncFolderNow(folder);
        lock.lock();
        shared.syncing = false;
        shared.covered = covers;
        shared.ended.notify_all();
    }
}

} // namespace Platform::Durable
