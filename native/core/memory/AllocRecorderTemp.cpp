/*
 * Records temporary blocks in slots that are handed out in rising order and not reused until Clear
 * sets the count back to zero. Add writes one record under the lock, while Refill reserves a run
 * of slots and ids that its batch then fills without it. A lookup succeeds when id, version and
 * address all agree, so Clear retires old records by raising the version, without touching them.
 * _reserved is stored last, once the room for the new slots exists.
 */
#include "native/core/memory/AllocRecorderTemp.h"

#include <algorithm>

namespace framework::Native::core {

void AllocRecorderTemp::Init(int capacity) {
    std::lock_guard lock(_syncObject);
    // Zero-filled, so that a reserved slot a batch never wrote cannot validate.
    _allocMems.Init(capacity, true);
    _capacity.store(capacity, std::memory_order_release);
    _reserved.store(0, std::memory_order_release);
    _batches.clear();
    _idIndex = 0;
    _version.store(1, std::memory_order_release);
}

void AllocRecorderTemp::EnsureCapacity(std::int32_t n) {
    const std::int32_t reserved = _reserved.load(std::memory_order_relaxed);
    std::int32_t cap = _capacity.load(std::memory_order_relaxed);
    if (reserved + n <= cap)
        return;
    // One step may be too small for a batch: from capacity 100, room for slots 0 to 255 takes the
    // steps 150, 225 and 337. The step is at least 1, so the loop also gets away from a capacity
    // of 0.
    while (reserved + n > cap)
        cap += std::max(1, std::min(kGrowLimit, cap / 2));
    _allocMems.Grow(cap, true);
    _capacity.store(cap, std::memory_order_release);
}

std::pair<std::int32_t, std::uint32_t> AllocRecorderTemp::Add(std::uint8_t* ptr) {
    std::lock_guard lock(_syncObject);
    EnsureCapacity(1);
    const std::int32_t n = _reserved.load(std::memory_order_relaxed);
    if (++_idIndex == 0)
        ++_idIndex; // 0 marks a released record
    _allocMems.At(n)->Store(ptr, _version.load(std::memory_order_relaxed), _idIndex);
    // Cross-thread hand-off: the record is written before a lock-free reader can see its slot below _reserved.
    _reserved.store(n + 1, std::memory_order_release);
    // The complement of a slot is negative (slot 5 gives -6), and by that sign
    // AllocatorManager::Free tells a temporary header from one of the main table.
    return {~n, _idIndex};
}

std::int32_t AllocRecorderTemp::Refill(Batch& batch) {
    std::lock_guard lock(_syncObject);
    const std::int32_t first = _reserved.load(std::memory_order_relaxed);
    // Up to the end of the segment of `first`: the batch's records are one run.
    constexpr std::int32_t kSegment = 1 << kSegmentShift;
    // With first at 200 there are 312 slots left in the segment, so n is the full 256. The next
    // batch starts at 456 and gets the 56 slots up to 512.
    std::int32_t n = std::min<std::int32_t>(kBatch, kSegment - (first & (kSegment - 1)));
    // Up to the last id before the wrap: 0 marks a released record, so the batch after it starts at 1.
    const std::uint32_t firstId = _idIndex == 0xFFFFFFFFu ? 1u : _idIndex + 1u;
    // With _idIndex at 0xFFFFFFFD, firstId is 0xFFFFFFFE and two ids are left, so the batch
    // shrinks to 2 slots and the next refill starts at id 1.
    const std::uint32_t idsLeft = 0xFFFFFFFFu - firstId + 1u;
    if (idsLeft < static_cast<std::uint32_t>(n))
        n = static_cast<std::int32_t>(idsLeft);
    // Comes before the first write to the batch: if growing throws, the batch and the counters
    // keep their old values.
    EnsureCapacity(n);
    batch.next.store(first, std::memory_order_relaxed);
    batch.end = first + n;
    batch.first = first;
    batch.records = _allocMems.At(first);
    batch.version = _version.load(std::memory_order_relaxed);
    // Unsigned on purpose, as the difference may wrap: with first 200 and firstId 11 the offset is
    // 2^32 - 189, and adding slot 200 gives 11 again.
    batch.idOffset = firstId - static_cast<std::uint32_t>(first);
    _idIndex = firstId + static_cast<std::uint32_t>(n - 1);
    // A batch may be refilled several times in a frame. Listing it twice would make count()
    // subtract its unused slots twice.
    if (!batch.listed) {
        _batches.push_back(&batch);
        batch.listed = true;
    }
    _reserved.store(first + n, std::memory_order_release);
    return first;
}

std::int32_t AllocRecorderTemp::count() const {
    std::lock_guard lock(_syncObject);
    std::int32_t unused = 0;
    // A batch of 256 slots with 10 written contributes 246 unused ones. The filling thread may
    // advance `next` meanwhile, so the result is a snapshot.
    for (const Batch* batch : _batches)
        unused += batch->end - batch->next.load(std::memory_order_relaxed);
    return _reserved.load(std::memory_order_relaxed) - unused;
}

// Takes no lock itself, because Del calls it while holding the mutex, which is not recursive.
bool AllocRecorderTemp::Matches(const std::uint8_t* ptr, std::int32_t index, std::uint32_t id) const {
    if (index >= 0 || id == 0)
        return false;
    const std::int32_t slot = ~index;
    if (slot >= _reserved.load(std::memory_order_acquire))
        return false;
    const NativeObject* record = _allocMems.At(slot);
    return record->LoadId() == id && record->LoadFlag() == version() && record->LoadAddress() == ptr;
}

void AllocRecorderTemp::Del(const std::uint8_t* ptr, std::int32_t index, std::uint32_t id) {
    if (index >= 0 || id == 0 || ~index >= _reserved.load(std::memory_order_acquire))
        return;
    std::lock_guard lock(_syncObject);
    // Clearing the id ends the block's validity, but the slot is not reused this frame and count()
    // does not fall.
    if (Matches(ptr, index, id))
        _allocMems.At(~index)->StoreId(0);
}

bool AllocRecorderTemp::CheckValidate(const std::uint8_t* ptr, std::int32_t index, std::uint32_t id) const {
    return Matches(ptr, index, id);
}

void AllocRecorderTemp::Clear() {
    std::lock_guard lock(_syncObject);
    _reserved.store(0, std::memory_order_release);
    // Forgets the batches without resetting them. One that kept its old range would go on stamping
    // the old version, and its records would not validate.
    _batches.clear();
    // Wrapping, so the version never overflows into undefined behaviour.
    _version.store(static_cast<std::int32_t>(static_cast<std::uint32_t>(_version.load()) + 1u),
                   std::memory_order_release);
}

void AllocRecorderTemp::Dispose() {
    std::lock_guard lock(_syncObject);
    _allocMems.Dispose();
    _capacity.store(0, std::memory_order_release);
    _reserved.store(0, std::memory_order_release);
    _batches.clear();
}

std::uint32_t AllocRecorderTemp::idIndex() const {
    std::lock_guard lock(_syncObject);
    return _idIndex;
}

void AllocRecorderTemp::SetIdIndexForTests(std::uint32_t value) {
    std::lock_guard lock(_syncObject);
    _idIndex = value;
}

} // namespace framework::Native::core
