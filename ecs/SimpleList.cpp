/*
 * Allocates, grows and frees the blocks behind SimpleList and SimpleArray. Constructors and growth
 * both go through AllocBlock for the size limit and then write the header fields that later calls
 * rely on. Growth copies into a new block, frees the old one and updates this handle only, so
 * other copies of the handle must be refreshed by their holder.
 */
#include "ecs/SimpleList.h"

#include "native/core/memory/AllocatorManager.h"
#include "native/core/memory/CompositeFormat.h"

namespace ECS {
namespace NC = framework::Native::core;
namespace {

// Takes the size in 64 bits so that the callers' products cannot wrap before the check: 16 bytes x
// 200,000,000 elements is 3,200,000,000 and throws.
std::uint8_t* AllocBlock(std::int64_t bytes, NC::AllocatorType type) {
    if (bytes > 0x7FFFFFFF)
        throw std::length_error("collection block of " + std::to_string(bytes) + " bytes is beyond 2^31 - 1");
    return NC::AllocatorManager::Alloc(static_cast<int>(bytes), type, true).ToPointer<std::uint8_t>();
}

} // namespace

SimpleList::SimpleList(int sizeT, int capacity, NC::AllocatorType type) {
    _array = AllocBlock(HEADER + static_cast<std::int64_t>(sizeT) * capacity, type);
    SetCount(0);
    SetCapacity(capacity);
    SetSizeT(sizeT);
}

bool SimpleList::isAllocated() const {
    return _array && NC::AllocatorManager::MemValidate(_array);
}

// newCapacity must not be below Count, because the copy is not clamped to it.
void SimpleList::AllocMore(int newCapacity) {
    const int size = sizeT();
    const int count = Count();
    std::uint8_t* block =
        AllocBlock(HEADER + static_cast<std::int64_t>(size) * newCapacity, NC::AllocatorManager::GetAllocator(_array));
    // The header travels with the live elements, so count and sizeT arrive with it and only the
    // capacity is rewritten.
    std::memcpy(block, _array, HEADER + static_cast<std::size_t>(count) * static_cast<std::size_t>(size));
    NC::AllocatorManager::Free(_array);
    _array = block;
    SetCapacity(newCapacity);
}

void SimpleList::Dispose() {
    if (_array)
        NC::AllocatorManager::Free(_array);
    _array = nullptr;
}

SimpleArray::SimpleArray(int sizeT, int len, NC::AllocatorType type) {
    _array = AllocBlock(HEADER + static_cast<std::int64_t>(sizeT) * len, type);
    SetLength(len);
    SetSizeT(sizeT);
}

bool SimpleArray::isAllocated() const {
    return _array && NC::AllocatorManager::MemValidate(_array);
}

void SimpleArray::Clear() {
    std::memset(_array + HEADER, 0, static_cast<std::size_t>(Length()) * static_cast<std::size_t>(sizeT()));
}

std::uint8_t* SimpleArray::Expand(int newLength) {
    const int size = sizeT();
    const int length = Length();
    std::uint8_t* block =
        AllocBlock(HEADER + static_cast<std::int64_t>(size) * newLength, NC::AllocatorManager::GetAllocator(_array));
    // Shrinking is allowed: 10 to 4 keeps the first 4 elements, while 4 to 10 copies 4 and leaves
    // the other 6 zero. The copied header still holds the old length until SetLength below.
    const int kept = length < newLength ? length : newLength;
    std::memcpy(block, _array, HEADER + static_cast<std::size_t>(kept) * static_cast<std::size_t>(size));
    NC::AllocatorManager::Free(_array);
    _array = block;
    SetLength(newLength);
    return _array;
}

void SimpleArray::IndexValidate(int index) const {
    if (index < 0 || index >= Length())
        throw std::out_of_range(NC::Format(kIndexOutOfRange, index, Length()));
}

void SimpleArray::Dispose() {
    if (_array)
        NC::AllocatorManager::Free(_array);
    _array = nullptr;
}

} // namespace ECS
