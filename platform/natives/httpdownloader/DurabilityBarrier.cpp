#include "platform/natives/httpdownloader/DurabilityBarrier.h"

#include <cerrno>

#include <liburing.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace VorexHttpDl {

namespace {

// Syncs in flight at once; more wait for a free slot. Completions are read before this many are exceeded, so
// the completion queue (twice as long) never overflows.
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
    if (m_wakeFd >= 0 && io_uring_register_eventfd(&ring->ring, m_wakeFd) != 0) {
        ::close(m_wakeFd);
        m_wakeFd = -1;
    }
    m_ring = std::move(ring);
}

DurabilityBarrier::~DurabilityBarrier() {
    while (m_ring && m_inFlight > 0 && WaitOne()) {
    }
    if (m_ring)
        io_uring_queue_exit(&m_ring->ring);
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

void DurabilityBarrier::Complete(std::uint64_t userData, int result) {
    --m_inFlight;
    auto it = m_batches.find(userData >> kIndexBits);
    if (it == m_batches.end())
        return;
    auto index = static_cast<std::size_t>(userData & ((1u << kIndexBits) - 1));
    if (index < it->second.errors.size())
        it->second.errors[index] = result < 0 ? -result : 0;
    --it->second.left;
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
    return true;
}

// A ring that fails to take or return work: every sync not known to have ended counts as failed (its file is
// never taken for durable), and later batches are synced file by file.
void DurabilityBarrier::GiveUpRing() {
    for (auto& [batch, pending] : m_batches) {
        if (pending.left == 0)
            continue;
        for (auto& err : pending.errors)
            err = err ? err : EIO;
        pending.left = 0;
    }
    m_inFlight = 0;
    io_uring_queue_exit(&m_ring->ring);
    m_ring.reset();
}

void DurabilityBarrier::Submit(std::uint64_t batch, const std::vector<int>& fds) {
    auto& pending = m_batches[batch];
    pending.errors.assign(fds.size(), 0);
    pending.left = 0;
    std::size_t i = 0;
    if (m_ring && fds.size() < (1u << kIndexBits)) {
        for (; i < fds.size(); ++i) {
            // A full ring hands over what it holds and reads what has ended, to make room.
            if (m_inFlight >= kRingEntries && (io_uring_submit(&m_ring->ring) < 0 || !WaitOne()))
                break;
            io_uring_sqe* sqe = m_ring ? io_uring_get_sqe(&m_ring->ring) : nullptr;
            if (!sqe)
                break;
            io_uring_prep_fsync(sqe, fds[i], IORING_FSYNC_DATASYNC);
            io_uring_sqe_set_data64(sqe, (batch << kIndexBits) | i);
            ++m_inFlight;
            ++pending.left;
        }
        if (m_ring && io_uring_submit(&m_ring->ring) < 0)
            GiveUpRing(); // those handed over count as failed; the rest are synced below
    }
    for (; i < fds.size(); ++i)
        pending.errors[i] = SyncOne(fds[i]);
}

std::vector<DurabilityBarrier::Done> DurabilityBarrier::Reap(bool wait) {
    if (m_wakeFd >= 0) {
        eventfd_t ignored = 0;
        ::eventfd_read(m_wakeFd, &ignored);
    }
    if (m_ring) {
        io_uring_cqe* cqe = nullptr;
        while (io_uring_peek_cqe(&m_ring->ring, &cqe) == 0 && cqe) {
            Complete(io_uring_cqe_get_data64(cqe), cqe->res);
            io_uring_cqe_seen(&m_ring->ring, cqe);
        }
    }
    auto anyDone = [&] {
        for (const auto& [batch, pending] : m_batches)
            if (pending.left == 0)
                return true;
        return false;
    };
    while (wait && m_ring && !m_batches.empty() && !anyDone() && WaitOne()) {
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
