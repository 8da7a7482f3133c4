// native/core/memory/AllocRecorderTemp.h
//
// AllocRecorderTemp — the temporary allocation table: one record per temporary block of the current frame,
// stamped with the frame version. Clear (each ClearTemp) empties it and raises the version, so every block of
// an earlier frame fails validation at once. Blocks name their slot by its complement (-1 is slot 0). Grows
// by min(512, count / 2) records; ids are not reset per frame and skip 0 when they wrap.
// Batches: a thread that records many blocks reserves slots (and ids) kBatch at a time under the lock (fewer
// where a segment of the table ends, so that a batch is one run of records, or where the ids wrap, so that
// none of its ids is 0) and fills them without it (AddBatched); count() still counts only the records
// written, so it rises with every block.
// Reserved slots that stay unwritten hold no record of this frame (segments are zero-filled, older records carry
// an older version), so they never validate.
// Threads: Add, Del, Clear and a batch's refill take the table's lock; CheckValidate reads without it (records
// never move). A batch is filled by one thread at a time. Temporary blocks are valid only until the next
// ClearTemp, which the application runs while no other thread uses temporary blocks.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "native/core/memory/NativeObject.h"
#include "native/core/memory/detail/RecordSegments.h"

namespace framework::Native::core {

class AllocRecorderTemp {
public:
    static constexpr int kGrowLimit = 512;
    static constexpr int kBatch = 256;

    // Slots [next, end) and their ids, reserved for one thread; emptied by Clear (with the allocator that owns
    // it). The slots lie in one segment, so a record is a step from `records`, the record of slot `first`; the
    // ids run with the slots, so a slot's id is a sum, not a counter of its own.
    struct Batch {
        std::atomic<std::int32_t> next{0}; // written by the filling thread, read by count()
        std::int32_t end = 0;              // under the table's lock
        std::uint32_t idOffset = 0;        // the id of slot s is s + idOffset (modulo 2^32)
        std::int32_t first = 0;
        NativeObject* records = nullptr;
        std::int32_t version = 0; // the table's version when the batch was reserved: this frame's
        bool listed = false;      // under the table's lock: counted by count() this frame

        void Reset() {
            next.store(0, std::memory_order_relaxed);
            end = 0;
            listed = false;
        }
    };

    void Init(int capacity);
    // Records the block at `ptr`; returns (complement of the slot, id).
    std::pair<std::int32_t, std::uint32_t> Add(std::uint8_t* ptr);
    // The same, in a slot of `batch`, which is refilled under the lock when it is used up.
    [[gnu::always_inline]] std::pair<std::int32_t, std::uint32_t> AddBatched(std::uint8_t* ptr, Batch& batch) {
        std::int32_t slot = batch.next.load(std::memory_order_relaxed);
        if (slot == batch.end) [[unlikely]]
            slot = Refill(batch);
        return AddAt(ptr, batch, slot);
    }
    // The same in `slot`, the batch's next, which the caller has found below its end.
    [[gnu::always_inline]] static std::pair<std::int32_t, std::uint32_t> AddAt(std::uint8_t* ptr, Batch& batch,
                                                                               std::int32_t slot) {
        // Never 0: a batch ends where the ids wrap.
        const std::uint32_t id = static_cast<std::uint32_t>(slot) + batch.idOffset;
        batch.records[slot - batch.first].Store(ptr, batch.version, id);
        batch.next.store(slot + 1, std::memory_order_relaxed);
        return {~slot, id};
    }
    void Del(const std::uint8_t* ptr, std::int32_t index, std::uint32_t id);
    bool CheckValidate(const std::uint8_t* ptr, std::int32_t index, std::uint32_t id) const;
    void Clear();
    void Dispose();

    // Records written this frame.
    std::int32_t count() const;
    std::int32_t capacity() const { return _capacity.load(std::memory_order_acquire); }
    std::int32_t version() const { return _version.load(std::memory_order_acquire); }
    std::uint32_t idIndex() const;
    void SetIdIndexForTests(std::uint32_t value);

private:
    bool Matches(const std::uint8_t* ptr, std::int32_t index, std::uint32_t id) const;
    // Makes room for `n` more slots from _reserved on (under the lock).
    void EnsureCapacity(std::int32_t n);
    std::int32_t Refill(Batch& batch);

    static constexpr int kSegmentShift = 9;
    detail::RecordSegments _allocMems{kSegmentShift};
    mutable std::mutex _syncObject;
    std::atomic<std::int32_t> _reserved{0}; // slots handed out this frame, written or reserved by a batch
    std::vector<Batch*> _batches;           // under _syncObject: the batches reserved from this frame
    std::atomic<std::int32_t> _capacity{0};
    std::uint32_t _idIndex = 0; // under _syncObject
    std::atomic<std::int32_t> _version{1};
};

} // namespace framework::Native::core
