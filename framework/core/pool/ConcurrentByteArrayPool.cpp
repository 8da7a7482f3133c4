/*
 * Lends byte arrays out and takes them back through a table of queues indexed by size class. The
 * constructor settles the step exponent first and sizes the table from it; neither changes
 * afterwards, so class numbers stay valid for the pool's life. Takes and returns both reach their
 * queue through QueueOf, which fills a slot on first use. A take rounds the count up to a class
 * length, while a return rounds the array's length down to a class it can serve.
 */
#include "framework/core/pool/ConcurrentByteArrayPool.h"

#include <mutex>
#include <string>

#include "framework/core/base/Exceptions.h"
#include "framework/core/collections/CQueue.h"
#include "framework/core/pool/detail/ByteArraySizeClass.h"

namespace Vorex::Core {

// Each class owns its pair of locks, so threads working in different classes do not wait for each
// other.
struct ConcurrentByteArrayPool::ClassQueue {
    std::mutex producerLock; // serialises Enqueue
    std::mutex consumerLock; // serialises Count-then-Dequeue
    Collections::CQueue<std::vector<std::uint8_t>> queue{kQueueCapacity};
};

ConcurrentByteArrayPool::ConcurrentByteArrayPool(int maxBuffSize) : m_maxBuffSize(maxBuffSize) {
    if (maxBuffSize < 0)
        throw Collections::ArgumentOutOfRangeException("maxBuffSize");
    // For 4194304 the class is 4102 at exponent 10, 2055 at 11 and 1032 at 12, where the loop
    // stops. SizeClassOf reads m_stepExponent, so the class must be worked out again after each
    // raise.
    int k = SizeClassOf(maxBuffSize);
    while (k >= kMaxTableSize) {
        ++m_stepExponent;
        k = SizeClassOf(maxBuffSize);
    }
    m_slotCount = k + 1;
    m_table = std::make_unique<std::atomic<ClassQueue*>[]>(static_cast<std::size_t>(m_slotCount));
    for (int i = 0; i < m_slotCount; ++i)
        m_table[i].store(nullptr, std::memory_order_relaxed);
}

ConcurrentByteArrayPool::~ConcurrentByteArrayPool() {
    // Slots never used are null, and deleting null does nothing. Other threads must have finished
    // with the pool by now, because the queues go away together with their locks.
    for (int i = 0; i < m_slotCount; ++i)
        delete m_table[i].load(std::memory_order_acquire);
}

int ConcurrentByteArrayPool::SizeClassOf(std::int64_t count) const {
    return detail::ByteArraySizeClass(count, m_stepExponent);
}

std::int64_t ConcurrentByteArrayPool::ClassLength(int sizeClass) const {
    return detail::ByteArrayClassLength(sizeClass, m_stepExponent);
}

ConcurrentByteArrayPool::ClassQueue& ConcurrentByteArrayPool::QueueOf(int sizeClass) {
    if (sizeClass < 0 || sizeClass >= m_slotCount)
        throw Collections::ArgumentOutOfRangeException("sizeClass", "size class " + std::to_string(sizeClass) +
                                                                        " is above the pool's largest class " +
                                                                        std::to_string(m_slotCount - 1));
    auto& slot = m_table[sizeClass];
    ClassQueue* queue = slot.load(std::memory_order_acquire);
    if (queue)
        return *queue;
    auto fresh = std::make_unique<ClassQueue>();
    ClassQueue* expected = nullptr;
    // Publishes the new queue to every thread; the loser of a race drops its own and uses the winner's.
    if (slot.compare_exchange_strong(expected, fresh.get(), std::memory_order_acq_rel, std::memory_order_acquire))
        return *fresh.release();
    // The failed exchange has stored the winner's pointer in expected; the unused queue is freed
    // by its unique_ptr.
    return *expected;
}

std::vector<std::uint8_t> ConcurrentByteArrayPool::GetByteArray(int count) {
    if (count < 0)
        throw Collections::ArgumentOutOfRangeException("count");
    const int sizeClass = SizeClassOf(count);
    ClassQueue& entry = QueueOf(sizeClass);
    {
        std::lock_guard lock(entry.consumerLock);
        // Only this consumer takes from the queue now, so a non-zero count stays non-zero until the Dequeue.
        if (entry.queue.Count() > 0)
            return entry.queue.Dequeue(); // hand-off: an array returned on any thread
    }
    // Runs after the lock is released, so a slow allocation does not hold up other takers. A new
    // array is zero-filled, whereas a pooled one comes with whatever bytes it was returned with.
    return std::vector<std::uint8_t>(static_cast<std::size_t>(ClassLength(sizeClass)));
}

void ConcurrentByteArrayPool::ReturnByteArray(std::vector<std::uint8_t> buffer) {
    // 2000 bytes fall in class 7, whose arrays must hold 2047, so the array is filed under class 6
    // (1023).
    const int sizeClass = detail::ByteArrayFilingClass(static_cast<std::int64_t>(buffer.size()), m_stepExponent);
    if (sizeClass < 0)
        return;
    ClassQueue& entry = QueueOf(sizeClass);
    std::lock_guard lock(entry.producerLock);
    entry.queue.Enqueue(std::move(buffer)); // hand-off: taken by GetByteArray on any thread
}

int ConcurrentByteArrayPool::PooledCount(int sizeClass) const {
    // Unlike QueueOf, an unknown class yields 0 instead of an exception, and asking never creates
    // a queue.
    if (sizeClass < 0 || sizeClass >= m_slotCount)
        return 0;
    ClassQueue* queue = m_table[sizeClass].load(std::memory_order_acquire);
    return queue ? queue->queue.Count() : 0;
}

} // namespace Vorex::Core
