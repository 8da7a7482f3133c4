// native/core/containers/NativeArrayFix.h
//
// NativeArrayFix<T> — a growable array of trivially copyable elements in unmanaged memory: a header record
// (ArrayFixBuffer: data block, count, capacity) and a separate data block, both from one allocator kind of
// AllocatorManager. Growth replaces only the data block and updates the header, so every copy of the handle
// and every handle rebuilt from ToPtr sees the grown array. Follows the handle protocol of INative.h.
// Differences from std::vector:
// - Copies share the array; nothing is freed until Dispose. A capacity below 1 is refused.
// - Growth: Add, AddRefUnsafe and InsertAt double a full array; the range form of CopyFrom grows to the larger
//   of startIndex + len and four times the capacity, and the array form of CopyFrom by the same rule. Nothing
//   else allocates. A grown data block is zero beyond the kept elements.
// - Invalidation: references, GetRef and GetArrayPtr results die at the next growth (the old block is freed).
// - RemoveAtSwapBack returns the position the moved element came from, or -1 when the last one was removed.
// - Clear(false) keeps the old bytes: a later AddRefUnsafe returns a reference to them.
// - CopyTo never grows its target: it copies at most the target's capacity.
// - Equality and hash are by header address, not by elements.
// - Indices are checked only in NATIVE_DEBUG builds.
// Threads: none of its own (INative.h); no reference may be held across an operation that can grow the array.
#pragma once
#include <algorithm>
#include <any>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <ranges>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "native/core/containers/ContainerExceptions.h"
#include "native/core/containers/INative.h"
#include "native/core/containers/detail/ContainerText.h"
#include "native/core/memory/AllocatorManager.h"
#include "native/core/memory/UnsafeUtility.h"

namespace framework::Native::core {

// The header record of a growable array, a block of AllocatorManager.
struct ArrayFixBuffer {
    std::uint8_t* arrayData; // element i at arrayData + i * sizeof(T)
    std::int32_t length;     // Count
    std::int32_t capacity;   // Capacity
};

static_assert(sizeof(ArrayFixBuffer) == 16 && offsetof(ArrayFixBuffer, arrayData) == 0 &&
              offsetof(ArrayFixBuffer, length) == 8 && offsetof(ArrayFixBuffer, capacity) == 12);

template <class T> class NativeArrayFix {
    static_assert(std::is_trivially_copyable_v<T>, "native arrays hold trivially copyable elements");
    static_assert(alignof(T) <= 8, "native blocks are 8-byte aligned");

public:
    static const NativeArrayFix Null;
    static constexpr const char* kArrayEmpty = detail::kArrayEmpty;
    static constexpr const char* kCollectionEmpty = detail::kCollectionEmpty;
    static constexpr const char* kIndexOutOfRange = "native array index out of range index={0} len={1}";
    static constexpr const char* kInsertOutOfRange = "native array insert index out of range index={0} len={1}";

    constexpr NativeArrayFix() = default;
    // An empty array of `capacity` elements. NativeArgumentOutOfRangeException ("capacity", "must be > 0"),
    // nothing allocated, when `capacity` < 1.
    NativeArrayFix(int capacity, AllocatorType allocator) {
        detail::RequirePositiveCapacity(capacity);
        Allocate(capacity, *this, allocator);
    }
    // A copy of `array`, Count = Capacity = its size; std::runtime_error(kArrayEmpty), nothing allocated, when
    // it is empty.
    NativeArrayFix(std::span<const T> array, AllocatorType allocator) {
        if (array.empty())
            throw std::runtime_error(kArrayEmpty);
        Allocate(static_cast<int>(array.size()), *this, allocator);
        UnsafeUtility::MemCopy(array.data(), Data(), static_cast<std::uint32_t>(array.size()));
        _buffer->length = static_cast<std::int32_t>(array.size());
    }
    // The elements of a sized, non-contiguous collection in its order, Count = Capacity = its size;
    // std::runtime_error(kCollectionEmpty), nothing allocated, when it is empty.
    template <std::ranges::sized_range R>
    requires(!std::convertible_to<const R&, std::span<const T>> &&
             std::convertible_to<std::ranges::range_reference_t<const R&>, T>)
        NativeArrayFix(const R& collection, AllocatorType allocator) {
        if (std::ranges::size(collection) == 0)
            throw std::runtime_error(kCollectionEmpty);
        Allocate(static_cast<int>(std::ranges::size(collection)), *this, allocator);
        T* data = Data();
        int n = 0;
        for (const auto& value : collection)
            data[n++] = value;
        _buffer->length = n;
    }

    // A handle on the header at `ptr`, kind None until first needed.
    static NativeArrayFix ConvertFrom(NativePtr ptr) {
        NativeArrayFix array;
        array._buffer = ptr.template ToPointer<ArrayFixBuffer>();
        return array;
    }

    int Count() const {
        NATIVE_CHECK(SafeCheck());
        return _buffer->length;
    }
    int Capacity() const {
        NATIVE_CHECK(SafeCheck());
        return _buffer->capacity;
    }

    T& operator[](int index) { return GetRef(index); }
    const T& operator[](int index) const {
        NATIVE_CHECK(IndexValidate(index));
        return Data()[index];
    }
    T& GetRef(int index) {
        NATIVE_CHECK(IndexValidate(index));
        return Data()[index];
    }
    T* GetArrayPtr() const {
        NATIVE_CHECK(SafeCheck());
        return Data();
    }

    void Add(const T& t) { AddRefUnsafe() = t; }
    // Grows a full array, then returns a reference to the new last element, which holds whatever bytes that
    // position held (zero when never used).
    T& AddRefUnsafe() {
        NATIVE_CHECK(SafeCheck());
        const int count = _buffer->length;
        if (count == _buffer->capacity) [[unlikely]]
            AllocMore(Doubled(count));
        _buffer->length = count + 1;
        return Data()[count];
    }
    // index = Count appends.
    void InsertAt(int index, const T& t) {
        NATIVE_CHECK(IndexInsertValidate(index));
        const int count = _buffer->length;
        if (count == _buffer->capacity)
            AllocMore(Doubled(count));
        T* data = Data();
        if (index < count)
            UnsafeUtility::MemMove(data, index, index + 1, static_cast<std::uint32_t>(count - index));
        data[index] = t;
        _buffer->length = count + 1;
    }
    void RemoveAt(int index) {
        NATIVE_CHECK(IndexValidate(index));
        const int last = _buffer->length - 1;
        if (index < last)
            UnsafeUtility::MemMove(Data(), index + 1, index, static_cast<std::uint32_t>(last - index));
        _buffer->length = last;
    }
    // Moves the last element into `index`; returns the position it came from (the new Count), or -1 when
    // `index` was the last position and nothing moved. Order is not kept.
    int RemoveAtSwapBack(int index) {
        NATIVE_CHECK(IndexValidate(index));
        const int last = _buffer->length - 1;
        if (index == last) {
            _buffer->length = last;
            return -1;
        }
        T* data = Data();
        data[index] = data[last];
        _buffer->length = last;
        return last;
    }
    // The first position holding an element equal to `t`, or -1.
    int IndexOf(const T& t) const requires std::equality_comparable<T> {
        const int n = Count();
        const T* data = Data();
        const T* end = data + n;
        const T* found = std::find(data, end, t);
        return found == end ? -1 : static_cast<int>(found - data);
    }
    // Count = 0; with `clearmem` the used elements are zeroed first. Capacity and data block stay.
    void Clear(bool clearmem = false) {
        NATIVE_CHECK(SafeCheck());
        if (clearmem)
            UnsafeUtility::ClearArray(Data(), static_cast<std::uint32_t>(_buffer->length));
        _buffer->length = 0;
    }

    // Copies the first min(target.Capacity, Count) elements into `target` and sets its Count to that; the
    // target never grows.
    void CopyTo(NativeArrayFix target) const {
        const int count = Count();
        if (count == 0) {
            target._buffer->length = 0;
            return;
        }
        const int n = std::min(target.Capacity(), count);
        target._buffer->length = n;
        UnsafeUtility::MemCopy(Data(), target.Data(), static_cast<std::uint32_t>(n));
    }
    // Copies `len` elements of `target` from its position `targetIndex` to this array's position `startIndex`
    // and sets Count = startIndex + len (also when that is below the old Count). Grows first when
    // startIndex + len exceeds Capacity. The source range must lie within the source's elements.
    void CopyFrom(NativeArrayFix target, int startIndex, int targetIndex, int len) {
        NATIVE_CHECK(SafeCheck());
        GrowFor(startIndex + len);
        _buffer->length = startIndex + len;
        // Read after the growth: the source may be this very array.
        UnsafeUtility::MemCopy(target.Data(), targetIndex, Data(), startIndex, static_cast<std::uint32_t>(len));
    }
    // Copies `array` to positions 0 to n - 1 and sets Count = n, growing first as the range form does when n
    // exceeds Capacity; an empty array changes nothing.
    void CopyFrom(std::span<const T> array) {
        NATIVE_CHECK(SafeCheck());
        if (array.empty())
            return;
        const int n = static_cast<int>(array.size());
        GrowFor(n);
        UnsafeUtility::MemCopy(array.data(), Data(), static_cast<std::uint32_t>(n));
        _buffer->length = n;
    }
    // The elements 0 to Count - 1, copied.
    std::vector<T> CopyToArray() const {
        const T* data = GetArrayPtr();
        return std::vector<T>(data, data + Count());
    }

    // The header's address.
    NativePtr ToPtr() const { return NativePtr(static_cast<void*>(_buffer)); }
    // Points this handle at `ptr`; the kind stays, the previous array is not freed.
    void Convert(NativePtr ptr) {
        NATIVE_CHECK(NullCheck());
        _buffer = ptr.template ToPointer<ArrayFixBuffer>();
    }
    AllocatorType allocator() const { return detail::ResolveAllocator(_allocator, _buffer); }
    bool isAllocated() const { return detail::IsLiveBuffer(_buffer); }
    // Frees the data block and the header when live; the kind stays.
    void Dispose() {
        if (!isAllocated())
            return;
        AllocatorManager::Free(NativePtr(_buffer->arrayData));
        AllocatorManager::Free(NativePtr(static_cast<void*>(_buffer)));
        _buffer = nullptr;
    }

    bool Equals(const NativeArrayFix& other) const { return _buffer == other._buffer; }
    bool Equals(const std::any& other) const { return detail::EqualsAny(*this, other); }
    friend bool operator==(const NativeArrayFix& a, const NativeArrayFix& b) { return a.Equals(b); }
    std::int32_t GetHashCode() const { return detail::AddressHash(_buffer); }

    // "Length=" Count "\n", then one line per element.
    std::string ToString() const {
        if (!isAllocated())
            return detail::kArrayNullText;
        std::string text = detail::kLengthText + std::to_string(_buffer->length) + "\n";
        detail::AppendElementLines(text, _buffer->length, [this](int i) { return Data()[i]; });
        return text;
    }

private:
    static void Allocate(int capacity, NativeArrayFix& array, AllocatorType allocator) {
        array = NativeArrayFix();
        array._allocator = allocator;
        ArrayFixBuffer* header = AllocatorManager::Alloc<ArrayFixBuffer>(allocator, true);
        try {
            header->arrayData =
                reinterpret_cast<std::uint8_t*>(AllocatorManager::AllocArray<T>(capacity, allocator, true));
        } catch (...) {
            AllocatorManager::Free(header);
            throw;
        }
        header->length = 0;
        header->capacity = capacity;
        array._buffer = header;
    }

    T* Data() const { return reinterpret_cast<T*>(_buffer->arrayData); }

    // Twice `count`, held to a 32-bit count (the manager refuses what does not fit).
    static int Doubled(int count) {
        return static_cast<int>(std::min<std::int64_t>(static_cast<std::int64_t>(count) * 2, 0x7FFFFFFF));
    }

    // Grows to max(needed, 4 x Capacity) when `needed` exceeds Capacity.
    void GrowFor(int needed) {
        const int capacity = _buffer->capacity;
        if (needed > capacity)
            AllocMore(static_cast<int>(
                std::clamp<std::int64_t>(static_cast<std::int64_t>(capacity) * 4, needed, 0x7FFFFFFF)));
    }

    // Replaces the data block by one of `newCapacity` elements from the array's own kind, keeping the first
    // Count elements; the rest of the new block is zero.
    void AllocMore(int newCapacity) {
        const int count = _buffer->length;
        T* grown = AllocatorManager::AllocArray<T>(newCapacity, allocator(), false);
        UnsafeUtility::MemCopy(Data(), grown, static_cast<std::uint32_t>(count));
        UnsafeUtility::ClearArray(grown + count, static_cast<std::uint32_t>(newCapacity - count));
        AllocatorManager::Free(NativePtr(_buffer->arrayData));
        _buffer->arrayData = reinterpret_cast<std::uint8_t*>(grown);
        _buffer->capacity = newCapacity;
    }

#ifdef NATIVE_DEBUG
    void SafeCheck() const {
        if (!isAllocated())
            throw NativeNullReferenceException<NativeArrayFix>(*this);
    }
    void NullCheck() const {
        if (_buffer)
            throw NativeConvertException<NativeArrayFix>(*this);
    }
    void IndexValidate(int index) const {
        if (index < 0 || index >= Count())
            throw NativeArgumentOutOfRangeException({}, Format(kIndexOutOfRange, index, Count()));
    }
    void IndexInsertValidate(int index) const {
        if (index < 0 || index > Count())
            throw NativeArgumentOutOfRangeException({}, Format(kInsertOutOfRange, index, Count()));
    }
#endif

    ArrayFixBuffer* _buffer = nullptr;
    mutable AllocatorType _allocator = AllocatorType::None;
};

template <class T> const NativeArrayFix<T> NativeArrayFix<T>::Null{};

} // namespace framework::Native::core
