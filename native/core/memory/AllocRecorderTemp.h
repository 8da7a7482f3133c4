// native/core/memory/AllocRecorderTemp.h
//
// AllocRecorderTemp — the temporary allocation table: one record per temporary block of the current frame,
// stamped with the frame version. Clear (each ClearTemp) empties it and raises the version, so every block of
// an earlier frame fails validation at once. Blocks name their slot by its complement (-1 is slot 0). Grows
// by min(512, count / 2) records; ids are not reset per frame and skip 0 when they wrap.
// Threads: Add, Del, Clear take the table's lock; CheckValidate reads without it (records never move).
// Temporary blocks are valid only until the next ClearTemp, which the application runs while no other thread
// uses temporary blocks.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>

#include "native/core/memory/NativeObject.h"
#include "native/core/memory/detail/RecordSegments.h"

namespace framework::Native::core {

class AllocRecorderTemp {
public:
    static constexpr int kGrowLimit = 512;

    void Init(int capacity);
    // Records the block at `ptr`; returns (complement of the slot, id).
    std::pair<std::int32_t, std::uint32_t> Add(std::uint8_t* ptr);
    void Del(const std::uint8_t* ptr, std::int32_t index, std::uint32_t id);
    bool CheckValidate(const std::uint8_t* ptr, std::int32_t index, std::uint32_t id) const;
    void Clear();
    void Dispose();

    std::int32_t count() const { return _count.load(std::memory_order_acquire); }
    std::int32_t capacity() const { return _capacity.load(std::memory_order_acquire); }
    std::int32_t version() const { return _version.load(std::memory_order_acquire); }
    std::uint32_t idIndex() const;
    void SetIdIndexForTests(std::uint32_t value);

private:
    bool Matches(const std::uint8_t* ptr, std::int32_t index, std::uint32_t id) const;

    detail::RecordSegments _allocMems{9};
    mutable std::mutex _syncObject;
    std::atomic<std::int32_t> _count{0};
    std::atomic<std::int32_t> _capacity{0};
    std::uint32_t _idIndex = 0; // under _syncObject
    std::atomic<std::int32_t> _version{1};
};

} // namespace framework::Native::core
