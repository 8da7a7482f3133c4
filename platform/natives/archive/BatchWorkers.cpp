#include "platform/natives/archive/BatchWorkers.h"

#include <system_error>

namespace Platform::Natives::Archive {

void BatchWorkers::Start(unsigned count) {
    for (unsigned slot = 1; slot <= count; ++slot) {
        try {
            m_workers.emplace_back([this, slot] { WorkerLoop(slot); });
        } catch (const std::system_error&) {
            break; // fewer threads share the work
        }
    }
}

void BatchWorkers::Stop() {
    {
        std::lock_guard lock(m_batchMutex);
        m_quit = true;
    }
    m_wake.notify_all();
    for (auto& worker : m_workers)
        worker.join();
    m_workers.clear();
}

void BatchWorkers::RunBatch(std::size_t begin, std::size_t end) {
    m_next.store(begin);
    if (end - begin == 1 || m_workers.empty()) {
        m_work(0, end);
        return;
    }
    {
        // Hand-off to the workers: the batch's end and a new generation, under m_batchMutex.
        std::lock_guard lock(m_batchMutex);
        m_batchEnd = end;
        m_busy = m_workers.size();
        ++m_generation;
    }
    m_wake.notify_all();
    m_work(0, end);
    std::unique_lock lock(m_batchMutex);
    m_done.wait(lock, [&] { return m_busy == 0; });
}

void BatchWorkers::WorkerLoop(unsigned slot) {
    std::uint64_t seen = 0;
    for (;;) {
        std::size_t end = 0;
        {
            std::unique_lock lock(m_batchMutex);
            m_wake.wait(lock, [&] { return m_quit || m_generation != seen; });
            if (m_quit)
                return;
            seen = m_generation;
            end = m_batchEnd;
        }
        m_work(slot, end);
        std::lock_guard lock(m_batchMutex);
        if (--m_busy == 0)
            m_done.notify_one();
    }
}

} // namespace Platform::Natives::Archive
