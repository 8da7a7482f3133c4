/*
 * Keeps a table in which each live block is named by slot, id and address, and gives up a record
 * when all three agree. Add takes a slot from the untouched end, then from a free list threaded
 * through the records themselves, then by growing the table; DelLocked returns it. The calls for
 * system blocks look the address up in a set first, so the header bytes are read once the block is
 * known to be live. Writers share one mutex, while the plain lookups rely on the release stores of
 * usecount and capacity.
 */
#include "native/core/memory/AllocRecorder.h"

#include <algorithm>

namespace framework::Native::core {

void AllocRecorder::Init(int capacity) {
    std::lock_guard lock(_syncObject);
    _allocMems.Init(capacity, true);
    _capacity.store(capacity, std::memory_order_release);
    _usecount.store(0, std::memory_order_release);
    _freelist = -1;
    _freecount = 0;
    _idIndex = 0;
    _systemBlocks.clear();
}

std::pair<std::int32_t, std::uint32_t> AllocRecorder::Add(std::uint8_t* ptr, AllocatorType kind) {
    std::lock_guard lock(_syncObject);
    // Done before an id or a slot is taken, so if the insertion throws the table is unchanged.
    if (kind == AllocatorType::System)
        _systemBlocks.insert(ptr);
    if (++_idIndex == 0)
        ++_idIndex; // 0 marks a released record
    const std::uint32_t id = _idIndex;
    const std::int32_t use = _usecount.load(std::memory_order_relaxed);
    const std::int32_t cap = _capacity.load(std::memory_order_relaxed);
    std::int32_t slot;
    if (use < cap) {
        slot = use;
    } else if (_freelist != -1) {
        slot = _freelist;
        // While a record is free, its flag holds the next free slot (-1 at the end) in place of
        // the block's kind. In a full table of three, releasing slot 1 and then slot 0 leaves the
        // head at 0 and record 0 holding 1; this Add takes slot 0 and moves the head to 1.
        _freelist = _allocMems.At(slot)->LoadFlag();
        --_freecount;
    } else {
        // Adds half the capacity, but at least 1 and at most kGrowLimit: 1 grows to 2, 100 to 150,
        // 4096 to 5120. Without the lower bound a capacity of 0 or 1 would not grow, as its half
        // is 0.
        const std::int32_t grown = cap + std::max(1, std::min(kGrowLimit, cap / 2));
        try {
            _allocMems.Grow(grown, true);
        } catch (...) {
            // The caller gets no record, so the set must not go on naming the block as live. The
            // id taken above is not given back; that leaves a gap in the sequence and nothing
            // more.
            if (kind == AllocatorType::System)
                _systemBlocks.erase(ptr);
            throw;
        }
        // Published after the records exist, because GetAllocatorUncheck bounds its unlocked read
        // by capacity.
        _capacity.store(grown, std::memory_order_release);
        slot = use;
    }
    _allocMems.At(slot)->Store(ptr, static_cast<std::int32_t>(kind), id);
    // Cross-thread hand-off: the record is written before a lock-free reader can see its slot below usecount.
    if (slot == use)
        _usecount.store(use + 1, std::memory_order_release);
    return {slot, id};
}

// The caller holds _syncObject, which makes the relaxed load sufficient. The index comes from a
// block's header and may be any value, so its range is tested before a record is touched.
bool AllocRecorder::MatchesLocked(const std::uint8_t* ptr, std::int32_t index, std::uint32_t id) const {
    if (index < 0 || id == 0 || index >= _usecount.load(std::memory_order_relaxed))
        return false;
    const NativeObject* record = _allocMems.At(index);
    return record->LoadId() == id && record->LoadAddress() == ptr;
}

AllocatorType AllocRecorder::DelLocked(const std::uint8_t* ptr, std::int32_t index, std::uint32_t id) {
    if (!MatchesLocked(ptr, index, id))
        return AllocatorType::Invalidate;
    NativeObject* record = _allocMems.At(index);
    // Read before the flag is overwritten with the free-list link below.
    const auto kind = static_cast<AllocatorType>(record->LoadFlag());
    // With id 0 a second release of the same block fails in MatchesLocked, so a slot cannot enter
    // the free list twice.
    record->StoreId(0);
    const std::int32_t use = _usecount.load(std::memory_order_relaxed);
    // With usecount 3, releasing slot 2 lowers it to 2. If slot 1 was already free it stays on the
    // list and usecount drops no further, so free slots remain below usecount and Count can
    // subtract them.
    if (index == use - 1) {
        _usecount.store(use - 1, std::memory_order_release);
    } else {
        record->StoreFlag(_freelist);
        _freelist = index;
        ++_freecount;
    }
    return kind;
}

AllocatorType AllocRecorder::Del(const std::uint8_t* ptr, std::int32_t index, std::uint32_t id) {
    // A cheap refusal without the lock. DelLocked repeats the test, since usecount may change
    // before the lock is taken.
    if (index < 0 || id == 0 || index >= usecount())
        return AllocatorType::Invalidate;
    std::lock_guard lock(_syncObject);
    return DelLocked(ptr, index, id);
}

bool AllocRecorder::CheckValidate(const std::uint8_t* ptr, std::int32_t index, std::uint32_t id) const {
    // A released record has id 0, and so has a header that the heap zeroed after the release.
    if (index < 0 || id == 0 || index >= usecount())
        return false;
    const NativeObject* record = _allocMems.At(index);
    return record->LoadId() == id && record->LoadAddress() == ptr;
}

AllocatorType AllocRecorder::GetAllocator(const std::uint8_t* ptr, std::int32_t index, std::uint32_t id) const {
    if (!CheckValidate(ptr, index, id))
        return AllocatorType::Invalidate;
    return static_cast<AllocatorType>(_allocMems.At(index)->LoadFlag());
}

AllocatorType AllocRecorder::GetAllocatorUncheck(const std::uint8_t*, std::int32_t index, std::uint32_t) const {
    if (index < 0 || index >= capacity())
        return AllocatorType::Invalidate;
    return static_cast<AllocatorType>(_allocMems.At(index)->LoadFlag());
}

bool AllocRecorder::CheckValidateSystem(const std::uint8_t* block) const {
    std::lock_guard lock(_syncObject);
    if (!_systemBlocks.contains(block))
        return false;
    // The lock is held from the lookup to this read, so DelSystem cannot retire the block in
    // between and let its memory go.
    const BlockHeader header = BlockHeader::Read(block);
    return MatchesLocked(block, header.index, header.id);
}

AllocatorType AllocRecorder::GetAllocatorSystem(const std::uint8_t* block) const {
    std::lock_guard lock(_syncObject);
    if (!_systemBlocks.contains(block))
        return AllocatorType::Invalidate;
    const BlockHeader header = BlockHeader::Read(block);
    if (header.index < 0 || header.index >= _capacity.load(std::memory_order_relaxed))
        return AllocatorType::Invalidate;
    return static_cast<AllocatorType>(_allocMems.At(header.index)->LoadFlag());
}

AllocatorType AllocRecorder::DelSystem(const std::uint8_t* block) {
    std::lock_guard lock(_syncObject);
    auto it = _systemBlocks.find(block);
    if (it == _systemBlocks.end())
        return AllocatorType::Invalidate;
    const BlockHeader header = BlockHeader::Read(block);
    const AllocatorType kind = DelLocked(block, header.index, header.id);
    // On a mismatch no record was released, so the address stays tracked.
    if (kind != AllocatorType::Invalidate)
        _systemBlocks.erase(it);
    return kind;
}

void AllocRecorder::Dispose() {
    std::lock_guard lock(_syncObject);
    _allocMems.Dispose();
    _capacity.store(0, std::memory_order_release);
    _usecount.store(0, std::memory_order_release);
    _freelist = -1;
    _freecount = 0;
    _systemBlocks.clear();
}

std::int32_t AllocRecorder::Count() const {
    std::lock_guard lock(_syncObject);
    return _usecount.load(std::memory_order_relaxed) - _freecount;
}

std::int32_t AllocRecorder::freecount() const {
    std::lock_guard lock(_syncObject);
    return _freecount;
}

std::int32_t AllocRecorder::freelist() const {
    std::lock_guard lock(_syncObject);
    return _freelist;
}

std::uint32_t AllocRecorder::idIndex() const {
    std::lock_guard lock(_syncObject);
    return _idIndex;
}

// After a value of 0xFFFFFFFF the next Add wraps past 0 and issues id 1.
void AllocRecorder::SetIdIndexForTests(std::uint32_t value) {
    std::lock_guard lock(_syncObject);
    _idIndex = value;
}

} // namespace framework::Native::core
