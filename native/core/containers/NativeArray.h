// native/core/containers/NativeArray.h
//
// NativeArray<T> — a fixed-length array of trivially copyable elements in one block of AllocatorManager: an
// int32 length, then the elements packed one after another, zero-filled at creation. The block address alone
// (ToPtr) rebuilds the array anywhere. Follows the handle protocol of INative.h.
// Differences from std::array / std::vector:
// - Copies share the block; nothing is freed until Dispose. The length never changes; a length of 0 is a live
//   array.
// - Element 0 lies right after the length (offset 4) for elements aligned to 4 or less, and at offset 8 for
//   8-byte aligned ones, so that a reference to an element is always aligned. GetArrayPtr gives its address.
// - Each handle copy caches the length and the element address on first use; ConvertFrom and Convert start
//   with empty caches and the kind None, which ToString shows until allocator() has been read.
// - Equality and hash are by block address, not by elements.
// - Indices are checked only in NATIVE_DEBUG builds.
// Threads: none of its own (INative.h).
#pragma once
#include <algorithm>
#include <any>
#include <concepts>
#include <cstdint>
#include <ranges>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "native/core/containers/ContainerExceptions.h"
#include "native/core/containers/INative.h"
#include "native/core/containers/detail/ContainerText.h"
#include "native/core/memory/AllocatorManager.h"
#include "native/core/memory/NativeExceptions.h"
#include "native/core/memory/UnsafeUtility.h"

namespace framework::Native::core {

template <class T> class NativeArray {
    static_assert(std::is_trivially_copyable_v<T>, "native arrays hold trivially copyable elements");
    static_assert(alignof(T) <= 8, "native blocks are 8-byte aligned");

public:
    static const NativeArray Null;
    static constexpr const char* kArrayEmpty = detail::kArrayEmpty;
    static constexpr const char* kCollectionEmpty = detail::kCollectionEmpty;
    static constexpr const char* kAllocatorText = " Allocator=";
    static constexpr const char* kIndexOutOfRange = "native array index out of range index:{0} length:{1}";
    // Where element 0 lies in the block.
    static constexpr int DataOffset =
        alignof(T) > UnsafeUtility::sizeofInt ? UnsafeUtility::sizeofLong : UnsafeUtility::sizeofInt;

    constexpr NativeArray() = default;
    // `len` zero-filled elements. AllocatorManager's errors for a kind it does not serve or a size that does not
    // fit its 32-bit sizes.
    NativeArray(int len, AllocatorType allocator) { Allocate(len, *this, allocator); }
    // A copy of `array`; std::runtime_error(kArrayEmpty), nothing allocated, when it is empty.
    NativeArray(std::span<const T> array, AllocatorType allocator) {
        if (array.empty())
            throw std::runtime_error(kArrayEmpty);
        Allocate(static_cast<int>(array.size()), *this, allocator);
        UnsafeUtility::MemCopy(array.data(), _arrayDataPtr, static_cast<std::uint32_t>(array.size()));
    }
    // The elements of a sized, non-contiguous collection in its order; std::runtime_error(kCollectionEmpty),
    // nothing allocated, when it is empty.
    template <std::ranges::sized_range R>
    requires(!std::convertible_to<const R&, std::span<const T>> &&
             std::convertible_to<std::ranges::range_reference_t<const R&>, T>)
        NativeArray(const R& collection, AllocatorType allocator) {
        if (std::ranges::size(collection) == 0)
            throw std::runtime_error(kCollectionEmpty);
        Allocate(static_cast<int>(std::ranges::size(collection)), *this, allocator);
        int i = 0;
        for (const auto& value : collection)
            _arrayDataPtr[i++] = value;
    }

    // A handle on the block at `ptr`, with empty caches and the kind None.
    static NativeArray ConvertFrom(NativePtr ptr) {
        NativeArray array;
        array._buffer = ptr.ToPointer();
        return array;
    }

    int Length() const {
        NATIVE_CHECK(SafeCheck());
        if (_lengthPtr == 0)
            _lengthPtr = *reinterpret_cast<const std::int32_t*>(_buffer);
        return _lengthPtr;
    }
    T& operator[](int index) {
        NATIVE_CHECK(IndexValidate(index));
        return _arrayData()[index];
    }
    const T& operator[](int index) const {
        NATIVE_CHECK(IndexValidate(index));
        return _arrayData()[index];
    }
    // The first position holding an element equal to `t`, or -1.
    int IndexOf(const T& t) const requires std::equality_comparable<T> {
        const int n = Length();
        const T* data = _arrayData();
        const T* end = data + n;
        const T* found = std::find(data, end, t);
        return found == end ? -1 : static_cast<int>(found - data);
    }
    // Zero bytes in every element; the length stays.
    void Clear() { UnsafeUtility::ClearArray(_arrayData(), static_cast<std::uint32_t>(Length())); }
    // Copies the first min(Length, target.Length) elements over the same positions of `target`.
    void CopyTo(NativeArray target) const {
        const int n = std::min(target.Length(), Length());
        UnsafeUtility::MemCopy(_arrayData(), target._arrayData(), static_cast<std::uint32_t>(n));
    }
    NativePtr GetArrayPtr() const {
        NATIVE_CHECK(SafeCheck());
        return NativePtr(static_cast<void*>(_arrayData()));
    }

    // The block's address (not the elements').
    NativePtr ToPtr() const { return NativePtr(_buffer); }
    // Points this handle at `ptr`, caches and kind emptied; the previous block is not freed.
    void Convert(NativePtr ptr) {
        NATIVE_CHECK(NullCheck());
        _arrayDataPtr = nullptr;
        _lengthPtr = 0;
        _allocator = AllocatorType::None;
        _buffer = ptr.ToPointer();
    }
    AllocatorType allocator() const { return detail::ResolveAllocator(_allocator, _buffer); }
    bool isAllocated() const { return detail::IsLiveBuffer(_buffer); }
    // Frees the block when it is live; the caches and the kind stay.
    void Dispose() {
        if (!isAllocated())
            return;
        AllocatorManager::Free(NativePtr(_buffer));
        _buffer = nullptr;
    }

    bool Equals(const NativeArray& other) const { return _buffer == other._buffer; }
    bool Equals(const std::any& other) const { return detail::EqualsAny(*this, other); }
    friend bool operator==(const NativeArray& a, const NativeArray& b) { return a.Equals(b); }
    std::int32_t GetHashCode() const { return detail::AddressHash(_buffer); }

    // "Length=" n " Allocator=" kind "\n", then one line per element; the kind as the field holds it, not
    // resolved.
    std::string ToString() const {
        if (!isAllocated())
            return detail::kArrayNullText;
        std::string text =
            detail::kLengthText + std::to_string(Length()) + kAllocatorText + core::ToString(_allocator) + "\n";
        detail::AppendElementLines(text, Length(), [this](int i) { return _arrayData()[i]; });
        return text;
    }

private:
    static void Allocate(int length, NativeArray& array, AllocatorType allocator) {
        array = NativeArray();
        const std::int64_t bytes =
            DataOffset + static_cast<std::int64_t>(length) * static_cast<std::int64_t>(sizeof(T));
        if (bytes > 0x7FFFFFFF)
            throw NativeMemAllocException(allocator, bytes);
        array._buffer = AllocatorManager::Alloc(static_cast<int>(bytes), allocator, true).ToPointer();
        *reinterpret_cast<std::int32_t*>(array._buffer) = length;
        array._lengthPtr = length;
        array._allocator = allocator;
        array._arrayDataPtr = reinterpret_cast<T*>(array._buffer + DataOffset);
    }

    T* _arrayData() const {
        if (!_arrayDataPtr)
            _arrayDataPtr = reinterpret_cast<T*>(_buffer + DataOffset);
        return _arrayDataPtr;
    }

#ifdef NATIVE_DEBUG
    void SafeCheck() const {
        if (!isAllocated())
            throw NativeNullReferenceException<NativeArray>(*this);
    }
    void NullCheck() const {
        if (_buffer)
            throw NativeConvertException<NativeArray>(*this);
    }
    void IndexValidate(int index) const {
        if (index < 0 || index >= Length())
            throw NativeArgumentOutOfRangeException({}, Format(kIndexOutOfRange, index, Length()));
    }
#endif

    std::uint8_t* _buffer = nullptr;
    mutable T* _arrayDataPtr = nullptr;  // element 0, once computed
    mutable std::int32_t _lengthPtr = 0; // the length itself, once read; 0 means not read
    mutable AllocatorType _allocator = AllocatorType::None;
};

template <class T> const NativeArray<T> NativeArray<T>::Null{};

} // namespace framework::Native::core
