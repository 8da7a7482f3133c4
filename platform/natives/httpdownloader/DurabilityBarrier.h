// platform/natives/httpdownloader/DurabilityBarrier.h
//
// DurabilityBarrier — makes batches of written files durable together instead of one sync after the other:
// the writeback of every file of a batch is started at once, then their data syncs are handed to the kernel
// (io_uring), which runs them side by side and lets the file system share its journal commits among them (the
// first syncs commit many of the batch's files, whose data is then on its way), as many at once as the process's
// SyncBudget allows across every download (the rest wait in the barrier, oldest batch first, and are handed
// over as syncs end, in Reap or when a later batch is submitted). Where the kernel refuses io_uring (turned
// off, or filtered as on some phones) each file is synced in turn when its batch is submitted. Either way a batch is
// reported only once every sync of it has ended, each file with its own result, so that a file whose sync failed never
// counts as durable while the others of its batch do. Threads: one barrier per transfer, used by that transfer's thread
// only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace VorexHttpDl {

class DurabilityBarrier {
public:
    DurabilityBarrier();
    // Waits for the syncs still running: their descriptors must stay open until they end.
    ~DurabilityBarrier();
    DurabilityBarrier(const DurabilityBarrier&) = delete;
    DurabilityBarrier& operator=(const DurabilityBarrier&) = delete;

    // Starts the data sync of every descriptor of `fds` as batch `batch` (unique among the batches not yet
    // reaped), or queues it for room in the budget. The caller keeps each descriptor open until the batch is
    // reaped.
    void Submit(std::uint64_t batch, const std::vector<int>& fds);

    struct Done {
        std::uint64_t batch = 0;
        std::vector<int> errors; // per descriptor of the batch, in its order: 0, or the errno of its sync
    };
    // The batches every sync of which has ended, each reported once (in the order they were submitted among
    // those reported together); with `wait`, waits until at least one batch has ended when any is still running.
    std::vector<Done> Reap(bool wait);
    // Batches submitted and not yet reaped.
    std::size_t Pending() const { return m_batches.size(); }
    // Readable when a sync has ended and Reap has something new, or when the budget has room for syncs waiting
    // here (an eventfd), or -1 when every batch ends within Submit. Reap drains it.
    int WakeFd() const { return m_wakeFd; }

private:
    struct Batch {
        std::vector<int> errors;
        std::size_t left = 0;
    };
    struct Queued {
        std::uint64_t userData = 0; // batch and index, as handed to the ring
        int fd = -1;
        std::uint64_t age = 0; // of its batch, in the budget's order
    };
    // The sync of file userData ended with `error` (0: durable).
    void Record(std::uint64_t userData, int error);
    void Complete(std::uint64_t userData, int result);
    bool WaitOne();
    void WaitForRoom();
    void StartQueued();
    void GiveUpRing();

    struct Ring;
    std::unique_ptr<Ring> m_ring; // null without io_uring
    int m_wakeFd = -1;
    std::size_t m_inFlight = 0;               // syncs submitted whose completion was not read yet
    std::deque<Queued> m_queued;              // syncs waiting for room in the budget, oldest first
    std::map<std::uint64_t, Batch> m_batches; // by batch, ascending: batches are numbered as submitted
};

} // namespace VorexHttpDl
