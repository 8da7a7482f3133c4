#include "platform/threading/ThreadPool.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "platform/log/Log.h"

namespace Platform {
namespace {

constexpr const char* kUnknownWorkItemError = "Unknown exception in a thread pool work item";
constexpr const char* kShutdownOnWorkerError = "ThreadPool::Shutdown called on a pool thread";

thread_local bool t_isPoolThread = false;

// First in, first out over one vector that only grows (doubling), so a steady stream of items allocates nothing
// (a deque gives its blocks back and takes new ones as the items move through).
class ItemRing {
public:
    bool empty() const { return m_count == 0; }
    void push_back(std::function<void()> item) {
        if (m_count == m_slots.size())
            Grow();
        m_slots[(m_head + m_count) % m_slots.size()] = std::move(item);
        ++m_count;
    }
    std::function<void()> pop_front() {
        std::function<void()> item = std::move(m_slots[m_head]);
        m_slots[m_head] = nullptr;
        m_head = (m_head + 1) % m_slots.size();
        --m_count;
        return item;
    }

private:
    void Grow() {
        std::vector<std::function<void()>> bigger(std::max<std::size_t>(16, m_slots.size() * 2));
        for (std::size_t i = 0; i < m_count; ++i)
            bigger[i] = std::move(m_slots[(m_head + i) % m_slots.size()]);
        m_slots.swap(bigger);
        m_head = 0;
    }
    std::vector<std::function<void()>> m_slots;
    std::size_t m_head = 0;
    std::size_t m_count = 0;
};

class Pool {
public:
    Pool() {
        // Workers still log while they drain at exit, so the log must be destroyed after the pool.
        Log::Initialize();
    }
    ~Pool() { Stop(); }

    // False when the pool has no worker: the caller runs the item itself.
    bool Queue(std::function<void()>& item) {
        std::unique_lock lock(m_mutex);
        if (m_configured == 0)
            return false;
        if (m_workers.empty() && !m_stopping)
            StartLocked();
        m_items.push_back(std::move(item));
        lock.unlock();
        m_wake.notify_one();
        return true;
    }

    void Configure(int count) {
        Stop();
        std::lock_guard lock(m_mutex);
        m_configured = count;
    }

    int Count() {
        std::lock_guard lock(m_mutex);
        if (m_workers.empty() && !m_stopping)
            StartLocked();
        return static_cast<int>(m_workers.size());
    }

    void Stop() {
        std::lock_guard stopLock(m_stopMutex);
        std::vector<std::thread> workers;
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
            workers.swap(m_workers);
        }
        m_wake.notify_all();
        for (auto& worker : workers)
            worker.join();
        std::lock_guard lock(m_mutex);
        m_stopping = false;
        // Items queued while the old workers were leaving get new ones.
        if (!m_items.empty())
            StartLocked();
    }

private:
    void StartLocked() {
        unsigned count = std::thread::hardware_concurrency();
        if (count < 2)
            count = 2;
        if (m_configured >= 0)
            count = static_cast<unsigned>(m_configured);
        for (unsigned i = 0; i < count; ++i)
            m_workers.emplace_back([this] { Work(); });
    }

    void Work() {
        t_isPoolThread = true;
        for (;;) {
            std::function<void()> item;
            {
                std::unique_lock lock(m_mutex);
                // Hand-off from the queuing thread: items are taken under m_mutex.
                m_wake.wait(lock, [this] { return m_stopping || !m_items.empty(); });
                if (m_items.empty())
                    return; // stopping and drained
                item = m_items.pop_front();
            }
            try {
                item();
            } catch (const std::exception& e) {
                Log::Exception(e);
            } catch (...) {
                Log::Exception(kUnknownWorkItemError);
            }
        }
    }

    std::mutex m_stopMutex; // one Stop at a time
    std::mutex m_mutex;
    std::condition_variable m_wake;
    ItemRing m_items;                   // under m_mutex
    std::vector<std::thread> m_workers; // under m_mutex
    bool m_stopping = false;            // under m_mutex
    int m_configured = -1;              // under m_mutex; -1: hardware concurrency
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

} // namespace

void ThreadPool::QueueUserWorkItem(std::function<void()> item) {
    if (!item)
        throw std::invalid_argument("ThreadPool::QueueUserWorkItem: empty work item");
    if (!ThePool().Queue(item))
        item();
}

bool ThreadPool::IsPoolThread() {
    return t_isPoolThread;
}

void ThreadPool::Shutdown() {
    if (t_isPoolThread)
        throw std::logic_error(kShutdownOnWorkerError);
    ThePool().Stop();
}

int ThreadPool::WorkerCount() {
    return ThePool().Count();
}

void ThreadPool::SetWorkerCount(int count) {
    if (t_isPoolThread)
        throw std::logic_error(kShutdownOnWorkerError);
    if (count < -1)
        throw std::invalid_argument("ThreadPool::SetWorkerCount: count below -1");
    ThePool().Configure(count);
}

} // namespace Platform
