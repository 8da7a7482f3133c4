#include "native/core/memory/AllocRecorderTemp.h"

#include <algorithm>

namespace framework::Native::core {

void AllocRecorderTemp::Init(int capacity) {
    std::lock_guard lock(_syncObject);
    _allocMems.Init(capacity, false);
    _capacity.store(capacity, std::memory_order_release);
    _count.store(0, std::memory_order_release);
    _idIndex = 0;
    _version.store(1, std::memory_order_release);
}

std::pair<std::int32_t, std::uint32_t> AllocRecorderTemp::Add(std::uint8_t* ptr) {
    std::lock_guard lock(_syncObject);
    const std::int32_t n = _count.load(std::memory_order_relaxed);
    const std::int32_t cap = _capacity.load(std::memory_order_relaxed);
    if (n == cap) {
        const std::int32_t grown = cap + std::max(1, std::min(kGrowLimit, n / 2));
        _allocMems.Grow(grown, false);
        _capacity.store(grown, std::memory_order_release);
    }
    if (++_idIndex == 0)
        ++_idIndex; // 0 marks a released record
    _allocMems.At(n)->Store(ptr, _version.load(std::memory_order_relaxed), _idIndex);
    // Cross-thread hand-off: the record is written before a lock-free reader can see its slot below count.
    _count.store(n + 1, std::memory_order_release);
    return {~n, _idIndex};
}

bool AllocRecorderTemp::Matches(const std::uint8_t* ptr, std::int32_t index, std::uint32_t id) const {
    if (index >= 0 || id == 0)
        return false;
    const std::int32_t slot = ~index;
    if (slot >= count())
        return false;
    const NativeObject* record = _allocMems.At(slot);
    return record->LoadId() == id && record->LoadFlag() == version() && record->LoadAddress() == ptr;
}

void AllocRecorderTemp::Del(const std::uint8_t* ptr, std::int32_t index, std::uint32_t id) {
    if (index >= 0 || id == 0 || ~index >= count())
        return;
    std::lock_guard lock(_syncObject);
    if (Matches(ptr, index, id))
        _allocMems.At(~index)->StoreId(0);
}

bool AllocRecorderTemp::CheckValidate(const std::uint8_t* ptr, std::int32_t index, std::uint32_t id) const {
    return Matches(ptr, index, id);
}

void AllocRecorderTemp::Clear() {
    std::lock_guard lock(_syncObject);
    _count.store(0, std::memory_order_release);
    // Wrapping, so the version never overflows into undefined behaviour.
    _version.store(static_cast<std::int32_t>(static_cast<std::uint32_t>(_version.load()) + 1u),
                   std::memory_order_release);
}

void AllocRecorderTemp::Dispose() {
    std::lock_guard lock(_syncObject);
    _allocMems.Dispose();
    _capacity.store(0, std::memory_order_release);
    _count.store(0, std::memory_order_release);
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
