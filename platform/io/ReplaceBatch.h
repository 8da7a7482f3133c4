// platform/io/ReplaceBatch.h
//
// Platform::FileSystem::ReplaceAtomicallyInBatch — the atomic replace of FileSystem.h for many files finishing
// together: the caller writes its temporary (as ReplaceAtomically names and sweeps them) and returns at once with
// a PendingReplace; one shared batch takes every temporary written meanwhile, syncs their files side by side
// (several syncs in flight), renames them in the order they were handed in, syncs each touched folder once, and
// only then marks each of them done. A done file without an error is whole and durable under its name; one
// whose sync or rename failed has its temporary removed, its old file left as it was, and the error text kept.
// Syncing files one by one, each followed by its folder, costs one journal commit per file: here the files of
// a batch share them. A kill at any point leaves each file as it was or whole, never part written.
// Threads: any thread. The batch runs on a thread of its own while there is work; PendingReplace is read from
// any thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace Platform::FileSystem {

class PendingReplace;

namespace Detail {
void FinishReplace(PendingReplace& pending, std::string error);
}

class PendingReplace {
public:
    // True once the batch that covers the file has synced its folder (or failed the file).
    bool IsDone() const { return m_done.load(std::memory_order_acquire); }
    // Blocks until IsDone().
    void Wait() const { m_done.wait(false, std::memory_order_acquire); }
    // Why the replace failed, empty when the file is durable under its name. Read only once done.
    const std::string& Error() const { return m_error; }

private:
    friend void Detail::FinishReplace(PendingReplace& pending, std::string error);
    std::string m_error;
    std::atomic<bool> m_done{false};
};

// Writes the temporary of `path` with `bytes` and hands it to the shared batch. A temporary that cannot be
// written raises here, as ReplaceAtomically does, and nothing is handed on.
std::shared_ptr<const PendingReplace> ReplaceAtomicallyInBatch(const std::string& path,
                                                               std::span<const std::uint8_t> bytes);

namespace TestHooks {
// Runs on the batch's thread right after each folder sync of a batch, before any file of that batch is marked
// done: a test sees there which syncs happened and holds a batch to gather the next. Never set by a product.
using AfterBatchFolderSyncFn = void (*)(const std::string& folder);
void SetAfterBatchFolderSync(AfterBatchFolderSyncFn hook);
} // namespace TestHooks

} // namespace Platform::FileSystem
