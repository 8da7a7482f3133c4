#include "platform/natives/httpdownloader/DurabilityBarrier.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>

#include <liburing.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/natives/httpdownloader/SyncBudget.h"

namespace VorexHttpDl {

namespace {

// Syncs in flight at once in one ring (the budget allows fewer); more wait for a free slot, so the completion
// queue (twice as long) never overflows.
constexpr unsigned kRingEntries = 256;
// Kernel workers running the syncs of one ring: enough for the disk's queue, far fewer than a batch's files.
constexpr unsigned kSyncWorkers = 16;
constexpr int kIndexBits = 24;

int SyncOne(int fd) {
    while (::fdatasync(fd) != 0) {
        if (errno != EINTR)
            return errno ? errno : EIO;
    }
    return 0;
}

} // namespace

struct DurabilityBarrier::Ring {
    io_uring ring{};
};

DurabilityBarrier::DurabilityBarrier() {
    auto ring = std::make_unique<Ring>();
    if (io_uring_queue_init(kRingEntries, &ring->ring, 0) != 0)
        return; // no io_uring here: each batch is synced file by file within Submit
    unsigned workers[2] = {kSyncWorkers, kSyncWorkers};
    io_uring_register_iowq_max_workers(&ring->ring, workers); // a kernel without the call keeps its own limits
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0 || io_uring_register_eventfd(&ring->ring, m_wakeFd) != 0) {
        // Without it neither an ended sync nor room in the budget could wake the transfer: each batch is synced
        // file by file within Submit.
        if (m_wakeFd >= 0)
            ::close(m_wakeFd);
        m_wakeFd = -1;
        io_uring_queue_exit(&ring->ring);
        return;
    }
    m_ring = std::move(ring);
}

DurabilityBarrier::~DurabilityBarrier() {
    while (m_ring && m_inFlight > 0 && WaitOne()) {
    }
    if (m_ring)
        io_uring_queue_exit(&m_ring->ring);
    if (m_wakeFd >= 0) {
        SyncBudget::Process().Withdraw(m_wakeFd); // before the descriptor goes: the budget may still write to it
        ::close(m_wakeFd);
    }
}

void DurabilityBarrier::Record(std::uint64_t userData, int error) {
    auto it = m_batches.find(userData >> kIndexBits);
    if (it == m_batches.end())
        return;
    auto index = static_cast<std::size_t>(userData & ((1u << kIndexBits) - 1));
    if (index < it->second.errors.size())
        it->second.errors[index] = error;
    --it->second.left;
}

void DurabilityBarrier::Complete(std::uint64_t userData, int result) {
    --m_inFlight;
    Record(userData, result < 0 ? -result : 0);
}

// Reads one completion, waiting for it; false when the ring broke (then it is given up).
bool DurabilityBarrier::WaitOne() {
    io_uring_cqe* cqe = nullptr;
    int rc = 0;
    do
        rc = io_uring_wait_cqe(&m_ring->ring, &cqe);
    while (rc == -EINTR);
    if (rc != 0 || !cqe) {
        GiveUpRing();
        return false;
    }
    Complete(io_uring_cqe_get_data64(cqe), cqe->res);
    io_uring_cqe_seen(&m_ring->ring, cqe);
    SyncBudget::Process().Give(1);
    return true;
}

// With nothing of its own running, waits until the budget wakes it (another download's syncs ended).
void DurabilityBarrier::WaitForRoom() {
    pollfd wake{m_wakeFd, POLLIN, 0};
    while (::poll(&wake, 1, -1) < 0 && errno == EINTR) {
    }
    eventfd_t ignored = 0;
    ::eventfd_read(m_wakeFd, &ignored);
}

// Hands the ring as many of the queued syncs, oldest first, as the budget has room for.
void DurabilityBarrier::StartQueued() {
    if (!m_ring)
        return;
    // None left: not a waiter any more, the Take that started the last queued sync gave all it asked for.
    if (m_queued.empty())
        return;
    auto& budget = SyncBudget::Process();
    auto wanted = std::min<std::size_t>(m_queued.size(), kRingEntries - m_inFlight);
    auto given = budget.Take(wanted, m_queued.front().age, m_wakeFd);
    std::size_t started = 0;
    for (; started < given; ++started) {
        io_uring_sqe* sqe = io_uring_get_sqe(&m_ring->ring);
        if (!sqe)
            break;
        const auto& queued = m_queued[started];
        io_uring_prep_fsync(sqe, queued.fd, IORING_FSYNC_DATASYNC);
        io_uring_sqe_set_data64(sqe, queued.userData);
    }
    m_queued.erase(m_queued.begin(), m_queued.begin() + static_cast<std::ptrdiff_t>(started));
    m_inFlight += started;
    budget.Give(given - started);
    if (given > 0 && (started == 0 || io_uring_submit(&m_ring->ring) < 0))
        GiveUpRing(); // those handed over count as failed; the queued ones are synced in turn
}

// A ring that fails to take or return work: the syncs never handed to it are run in turn, every one handed over
// and not known to have ended counts as failed (its file is never taken for durable), and later batches are
// synced file by file.
void DurabilityBarrier::GiveUpRing() {
    for (const auto& queued : m_queued)
        Record(queued.userData, SyncOne(queued.fd));
    m_queued.clear();
    for (auto& [batch, pending] : m_batches) {
        if (pending.left == 0)
            continue;
        for (auto& err : pending.errors)
            err = err ? err : EIO;
        pending.left = 0;
    }
    auto& budget = SyncBudget::Process();
    budget.Give(m_inFlight);
    budget.Withdraw(m_wakeFd);
    m_inFlight = 0;
    io_uring_queue_exit(&m_ring->ring);
    m_ring.reset();
}

void DurabilityBarrier::Submit(std::uint64_t batch, const std::vector<int>& fds) {
    auto& pending = m_batches[batch];
    pending.errors.assign(fds.size(), 0);
    pending.left = 0;
    if (m_ring && fds.size() < (1u << kIndexBits)) {
        auto age = SyncBudget::NextAge();
        for (std::size_t i = 0; i < fds.size(); ++i) {
            // The writeback of every file of the batch first (started, not waited for): the first syncs then
            // commit the journal for many of them at once, and the later ones find little left to wait for.
            ::sync_file_range(fds[i], 0, 0, SYNC_FILE_RANGE_WRITE);
            m_queued.push_back({(batch << kIndexBits) | i, fds[i], age});
        }
        pending.left = fds.size();
        StartQueued();
        return;
    }
    for (std::size_t i = 0; i < fds.size(); ++i)
        pending.errors[i] = SyncOne(fds[i]);
}

std::vector<DurabilityBarrier::Done> DurabilityBarrier::Reap(bool wait) {
    if (m_wakeFd >= 0) {
        eventfd_t ignored = 0;
        ::eventfd_read(m_wakeFd, &ignored);
    }
    if (m_ring) {
        io_uring_cqe* cqe = nullptr;
        std::size_t ended = 0;
        for (; io_uring_peek_cqe(&m_ring->ring, &cqe) == 0 && cqe; ++ended) {
            Complete(io_uring_cqe_get_data64(cqe), cqe->res);
            io_uring_cqe_seen(&m_ring->ring, cqe);
        }
        SyncBudget::Process().Give(ended); // one pass over the shared budget for all of them
        StartQueued();
    }
    auto anyDone = [&] {
        for (const auto& [batch, pending] : m_batches)
            if (pending.left == 0)
                return true;
        return false;
    };
    while (wait && m_ring && !m_batches.empty() && !anyDone()) {
        if (m_inFlight > 0) {
            if (!WaitOne())
                break;
        } else {
            WaitForRoom();
        }
        StartQueued();
    }
    std::vector<Done> done;
    for (auto it = m_batches.begin(); it != m_batches.end();) {
        if (it->second.left > 0) {
            ++it;
            continue;
        }
        done.push_back({it->first, std::move(it->second.errors)});
        it = m_batches.erase(it);
    }
    return done;
}

} // namespace VorexHttpDl
