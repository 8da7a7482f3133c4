// native/core/memory/AllocRecorder.h
//
// AllocRecorder — the main allocation table: one record per live system or persistent block. A release is
// honoured only when the block's header (slot and id) and the record agree, so a stale or repeated release
// does nothing. Slots [0, usecount) have been handed out; fresh slots at the end are preferred to freed ones;
// releasing the top slot lowers usecount by one, any other goes on the free list. The table grows by
// min(1024, capacity / 2) records.
// System blocks are also tracked by their start address, so that a header outside the heaps is read only
// while its block is live (their memory goes back to the C runtime on release).
// Ids count up from 1 and skip 0 when the 32-bit counter wraps, so every live block has a non-zero id.
// Threads: Add, Del and the *System calls take the table's lock; CheckValidate, GetAllocator and
// GetAllocatorUncheck read without it (records never move, see RecordSegments). Init and Dispose run with no
// other caller.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_set>
#include <utility>

#include "native/core/memory/AllocatorType.h"
#include "native/core/memory/NativeObject.h"
#include "native/core/memory/detail/RecordSegments.h"

namespace framework::Native::core {

class AllocRecorder {
public:
    static constexpr int kGrowLimit = 1024;

    void Init(int capacity);
    // Records the block at `ptr`; returns (slot, id).
    std::pair<std::int32_t, std::uint32_t> Add(std::uint8_t* ptr, AllocatorType kind);
    // Releases the record when it matches; returns the block's kind, or Invalidate when it does not.
    AllocatorType Del(const std::uint8_t* ptr, std::int32_t index, std::uint32_t id);
    bool CheckValidate(const std::uint8_t* ptr, std::int32_t index, std::uint32_t id) const;
    AllocatorType GetAllocator(const std::uint8_t* ptr, std::int32_t index, std::uint32_t id) const;
    // The record's flag without matching it; Invalidate for a slot beyond the table.
    AllocatorType GetAllocatorUncheck(const std::uint8_t* ptr, std::int32_t index, std::uint32_t id) const;

    // The same three for a block outside the heaps, by its start address: under the lock, a block that is not
    // a live system block is Invalidate (its header is never read).
    bool CheckValidateSystem(const std::uint8_t* block) const;
    AllocatorType GetAllocatorSystem(const std::uint8_t* block) const;
    AllocatorType DelSystem(const std::uint8_t* block);

    void Dispose();

    std::int32_t Count() const;
    std::int32_t usecount() const { return _usecount.load(std::memory_order_acquire); }
    std::int32_t freecount() const;
    std::int32_t freelist() const;
    std::int32_t capacity() const { return _capacity.load(std::memory_order_acquire); }
    std::uint32_t idIndex() const;
    // Sets the last id issued, so that a test can reach the counter's wrap.
    void SetIdIndexForTests(std::uint32_t value);

private:
    AllocatorType DelLocked(const std::uint8_t* ptr, std::int32_t index, std::uint32_t id);
    bool MatchesLocked(const std::uint8_t* ptr, std::int32_t index, std::uint32_t id) const;

    detail::RecordSegments _allocMems{10};
    mutable std::mutex _syncObject;
    std::int32_t _freelist = -1; // under _syncObject
    std::int32_t _freecount = 0; // under _syncObject
    std::atomic<std::int32_t> _usecount{0};
    std::atomic<std::int32_t> _capacity{0};
    std::uint32_t _idIndex = 0;                            // under _syncObject
    std::unordered_set<const std::uint8_t*> _systemBlocks; // under _syncObject
};

} // namespace framework::Native::core
