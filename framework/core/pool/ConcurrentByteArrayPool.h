// framework/core/pool/ConcurrentByteArrayPool.h
//
// ConcurrentByteArrayPool — byte arrays in size classes (see detail/ByteArraySizeClass.h) shared by many
// threads. The step exponent starts at 10 and is raised at construction until the class of maxBuffSize is
// below 2048, so the table of class queues holds at most 2048 slots. Counts whose class lies above the table
// raise ArgumentOutOfRangeException.
//
// Threads: GetByteArray and ReturnByteArray from any number of threads at once. Each class has one circular
// queue (made on first use with capacity 8 and installed by compare-and-set; a thread that loses the race
// uses the winner's queue). The queue serves one producer and one consumer at a time, so returns are
// serialised on the class's producer lock and takes on its consumer lock; a take and a return of one class
// still run side by side. A take that finds the queue empty allocates a new array instead of waiting.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Vorex::Core {

class ConcurrentByteArrayPool {
public:
    static constexpr int kMinExponent = 4;
    static constexpr int kMaxTableSize = 2048;
    static constexpr int kQueueCapacity = 8;

    // A negative maxBuffSize raises ArgumentOutOfRangeException("maxBuffSize").
    explicit ConcurrentByteArrayPool(int maxBuffSize);
    ~ConcurrentByteArrayPool();
    ConcurrentByteArrayPool(const ConcurrentByteArrayPool&) = delete;
    ConcurrentByteArrayPool& operator=(const ConcurrentByteArrayPool&) = delete;

    // An array of at least `count` bytes: a pooled one of count's class, or a new one of the class length.
    std::vector<std::uint8_t> GetByteArray(int count);
    // Pools `buffer` under the highest class its length serves in full; one shorter than the smallest class is
    // dropped.
    void ReturnByteArray(std::vector<std::uint8_t> buffer);

    int StepExponent() const { return m_stepExponent; }
    int SlotCount() const { return m_slotCount; }
    int MaxBuffSize() const { return m_maxBuffSize; }
    // Arrays pooled under `sizeClass` (a snapshot).
    int PooledCount(int sizeClass) const;

    int SizeClassOf(std::int64_t count) const;
    std::int64_t ClassLength(int sizeClass) const;

private:
    struct ClassQueue;
    ClassQueue& QueueOf(int sizeClass);

    int m_stepExponent = 10;
    int m_maxBuffSize = 0;
    int m_slotCount = 0;
    std::unique_ptr<std::atomic<ClassQueue*>[]> m_table; // slots set once by compare-and-set; freed by the destructor
};

} // namespace Vorex::Core
