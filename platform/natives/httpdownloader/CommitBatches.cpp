#include "platform/natives/httpdownloader/CommitBatches.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "platform/durable/FolderSync.h"
#include "platform/natives/httpdownloader/FailureLog.h"
#include "platform/natives/httpdownloader/LibraryState.h"
#include "platform/natives/httpdownloader/RangeState.h"

namespace VorexHttpDl {

namespace {

// Verified ranges are made durable in batches of this many files (each keeps its descriptor open until then),
// with at most this many batches syncing while the transfer goes on. Small batches start syncing while the
// transfer still runs, instead of all at its end (a download of a few hundred small files made one batch).
constexpr std::size_t kBatchFiles = 64;
constexpr std::size_t kMaxBatchesSyncing = 16;

// rename(2) under the downloads' shared entry lock (LibraryState::entryMutex).
int RenameEntry(const std::string& from, const std::string& to) {
    return LibraryState::Get().WithEntryLock([&] { return ::rename(from.c_str(), to.c_str()); });
}

} // namespace

void CommitBatches::Add(RangeState& range) {
    m_verified.push_back(&range);
    if (m_verified.size() >= kBatchFiles)
        Submit();
}

// Hands the verified ranges to the barrier as one batch: their files are synced side by side while the
// transfer goes on, and renamed once the batch has ended (Reap).
void CommitBatches::Submit() {
    if (m_verified.empty())
        return;
    auto batch = std::move(m_verified);
    m_verified.clear();
    std::vector<int> fds;
    std::vector<RangeState*> syncing;
    for (auto* range : batch) {
        // Still open unless an earlier run completed it or the process held too many such files (counted again
        // when under the cap).
        if (range->fd < 0) {
            range->fd = ::open(HeadTempPath(range->dest).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            if (range->fd >= 0)
                range->HoldForSync();
        }
        if (range->fd < 0) {
            Commit({range}, {errno ? errno : EIO});
            continue;
        }
        fds.push_back(range->fd);
        syncing.push_back(range);
    }
    if (syncing.empty())
        return;
    auto number = m_nextBatch++;
    m_syncing.emplace(number, std::move(syncing));
    m_barrier.Submit(number, fds);
    // Each batch holds its files open: past a few, the oldest is waited for.
    Reap(false);
    while (m_syncing.size() > kMaxBatchesSyncing)
        Reap(true);
}

void CommitBatches::Reap(bool wait) {
    for (auto& done : m_barrier.Reap(wait)) {
        auto it = m_syncing.find(done.batch);
        if (it == m_syncing.end())
            continue;
        auto batch = std::move(it->second);
        m_syncing.erase(it);
        Commit(batch, done.errors);
    }
}

// Renames the files of a batch whose syncs have ended, each whose sync succeeded; one that failed may not have
// reached the disk: it is not renamed, and fetched again next time.
void CommitBatches::Commit(const std::vector<RangeState*>& batch, const std::vector<int>& errors) {
    for (std::size_t i = 0; i < batch.size(); ++i) {
        auto* range = batch[i];
        auto head = HeadTempPath(range->dest);
        range->CloseFile();
        if (int syncErr = i < errors.size() ? errors[i] : EIO) {
            m_log.Fail(IsDiskFull(syncErr) ? VXHD_ERROR_HARD_DISK_FULL : VXHD_ERROR_IO,
                       "cannot write " + head + " to the disk: " + ErrnoText(syncErr));
            range->failed = true;
            ::unlink(head.c_str());
            if (range->useRecord || range->recordOnDisk)
                RemoveProgressRecord(range->dest);
            continue;
        }
        int renamed = RenameEntry(head, range->dest);
        int err = renamed == 0 ? 0 : errno;
        if (err == EISDIR) {
            // An empty folder standing at the destination gives way; any other stays.
            std::error_code ec;
            std::filesystem::remove(range->dest, ec);
            if (ec) {
                m_log.Fail(VXHD_ERROR_REMOVE_OLD_FILE, "a folder stands at " + range->dest + ": " + ec.message());
                range->failed = true;
                continue;
            }
            renamed = RenameEntry(head, range->dest);
            err = renamed == 0 ? 0 : errno;
        }
        if (err != 0) {
            m_log.Fail(IsDiskFull(err) ? VXHD_ERROR_HARD_DISK_FULL : VXHD_ERROR_RENAME_FINAL_FILE,
                       "cannot rename " + head + ": " + ErrnoText(err));
            range->failed = true;
            continue;
        }
        if (range->useRecord || range->recordOnDisk) // after the rename: a record without its file holds nothing
            RemoveProgressRecord(range->dest);
        range->done = true;
        m_renamedInto.insert(std::filesystem::path(range->dest).parent_path().string());
        m_log.Detail("verified " + range->dest);
    }
}

void CommitBatches::CommitAll() {
    Submit();
    while (!m_syncing.empty())
        Reap(true);
    // Shared with the other downloads renaming into the same folders at once: one sync covers them all.
    for (const auto& folder : m_renamedInto)
        Platform::Durable::SyncFolderAfterRename(folder);
    m_renamedInto.clear();
}

} // namespace VorexHttpDl
