// platform/natives/httpdownloader/CommitBatches.h
//
// CommitBatches — takes verified ranges to their destinations durably: they are gathered into batches whose
// files are synced side by side (DurabilityBarrier) while the transfer goes on, each renamed once its sync has
// ended, and every folder renamed into is synced once at the end of the run (that sync shared with the other
// downloads ending at once in the same folder, each still after its own renames). A killed process loses nothing
// without a sync (the page cache outlives it); against a power loss the bytes reach the disk before the rename.
// Threads: one per transfer, used by the transfer's thread; the ranges it holds are no connection's any more.
// NOTE: destroy it before the ranges it was given: it waits for syncs of descriptors they still hold.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/natives/httpdownloader/DurabilityBarrier.h"

namespace VorexHttpDl {

class FailureLog;
struct RangeState;

class CommitBatches {
public:
    explicit CommitBatches(FailureLog& log) : m_log(log) {}

    // Takes a verified range; a full batch is submitted at once.
    void Add(RangeState& range);
    // Renames the files of the batches whose syncs have ended; with `wait`, waits for one when any is syncing.
    void Reap(bool wait);
    // Every verified range through its batch and renamed, then each folder renamed into synced once, so that
    // the renames outlast a power loss too (a rename lost with one leaves a verified file that the next run
    // renames).
    void CommitAll();

    // Batches syncing, and a descriptor readable when one of them has ended (-1 when none can be watched).
    std::size_t Pending() const { return m_barrier.Pending(); }
    int WakeFd() const { return m_barrier.WakeFd(); }

private:
    void Submit();
    void Commit(const std::vector<RangeState*>& batch, const std::vector<int>& errors);

    FailureLog& m_log;
    std::vector<RangeState*> m_verified;                         // waiting for their batch to be submitted
    std::map<std::uint64_t, std::vector<RangeState*>> m_syncing; // batches submitted to m_barrier, by number
    std::uint64_t m_nextBatch = 1;
    std::set<std::string> m_renamedInto; // folders to sync once the renames are done
    // Last, so that it is destroyed first: it waits for syncs of descriptors the ranges still hold.
    DurabilityBarrier m_barrier;
};

} // namespace VorexHttpDl
