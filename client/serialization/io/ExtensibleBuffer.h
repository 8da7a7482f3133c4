// client/serialization/io/ExtensibleBuffer.h
//
// ExtensibleBuffer<T> — a growable block of T in unmanaged memory that the writer and the reader fill by index.
// - Capacity (TotalLength) grows only in whole ExpandSize steps, never doubles and never shrinks; growing keeps the
//   contents and reallocates once per EnsureCapacity. Index i fits when i < TotalLength.
// - The buffer does not know how much of it is in use; its owner does. Fresh and grown elements are undefined.
// - Reads by index and the copy-out members do not check the capacity: the caller stays inside it.
// - Out of memory raises std::bad_alloc and leaves the buffer as it was.
// T is a trivially copyable element type (the serializer uses bytes and 32-bit integers).
// Threads: one thread at a time; pooled buffers are handed between threads by ObjectPool's lock.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "client/serialization/io/UnmanagedMemory.h"
#include "client/serialization/shared/Exceptions.h"

namespace Kavo::Shared::IO {

template <class T> class ExtensibleBuffer {
    static_assert(std::is_trivially_copyable_v<T>, "ExtensibleBuffer holds plain elements");

public:
    static constexpr std::int32_t DefaultBufferSize = 128;

    ExtensibleBuffer() : ExtensibleBuffer(DefaultBufferSize) {}
    // `size` elements of capacity and the growth step; a size below 1 raises ArgumentOutOfRangeException("size"),
    // as such a buffer could never grow.
    explicit ExtensibleBuffer(std::int32_t size) : m_sizeOfT(sizeof(T)), m_expandSize(size), m_totalLength(size) {
        if (size < 1)
            throw ArgumentOutOfRangeException("size");
        m_data = static_cast<T*>(Allocate(Bytes(size)));
    }
    ~ExtensibleBuffer() { std::free(m_data); }
    ExtensibleBuffer(const ExtensibleBuffer&) = delete;
    ExtensibleBuffer& operator=(const ExtensibleBuffer&) = delete;

    T* Data() const { return m_data; }
    std::uint8_t SizeOfT() const { return m_sizeOfT; }
    std::int32_t ExpandSize() const { return m_expandSize; }
    std::int32_t TotalLength() const { return m_totalLength; }

    // index < TotalLength.
    T operator[](std::int32_t index) const { return m_data[index]; }
    void Set(std::int32_t index, T value) {
        EnsureCapacity(index);
        m_data[index] = value;
    }

    // Grows by as many whole steps as index < TotalLength needs, in one reallocation.
    void EnsureCapacity(std::int32_t index) {
        if (index < m_totalLength)
            return;
        const std::int64_t steps = (static_cast<std::int64_t>(index) - m_totalLength) / m_expandSize + 1;
        const std::int64_t total = m_totalLength + steps * m_expandSize;
        if (total > std::numeric_limits<std::int32_t>::max())
            throw std::bad_alloc();
        m_data = static_cast<T*>(Reallocate(m_data, Bytes(total)));
        m_totalLength = static_cast<std::int32_t>(total);
    }
    // Reallocates the block to TotalLength elements, keeping its contents.
    void Extend() { m_data = static_cast<T*>(Reallocate(m_data, Bytes(m_totalLength))); }

    // `length` elements at `startIndex`, after EnsureCapacity(startIndex + length); a negative length raises
    // ArgumentOutOfRangeException("length").
    std::span<T> AsSpan(std::int32_t startIndex, std::int32_t length) {
        if (length < 0)
            throw ArgumentOutOfRangeException("length");
        EnsureCapacity(startIndex + length);
        return {m_data + startIndex, static_cast<std::size_t>(length)};
    }
    // The whole block as it is. Viewing it does not grow it.
    operator std::span<T>() { return {m_data, static_cast<std::size_t>(m_totalLength)}; }

    // Copies `length` elements of `src` from srcIndex to dstIndex, growing first; `src` holds srcIndex + length.
    void CopyFrom(const T* src, std::int32_t srcIndex, std::int32_t dstIndex, std::int32_t length) {
        EnsureCapacity(dstIndex + length);
        if (length > 0)
            std::memcpy(m_data + dstIndex, src + srcIndex, Bytes(length));
    }
    // An empty `src` is no source: the buffer grows and nothing is copied.
    void CopyFrom(std::span<const T> src, std::int32_t srcIndex, std::int32_t dstIndex, std::int32_t length) {
        EnsureCapacity(dstIndex + length);
        if (!src.empty() && length > 0)
            std::memcpy(m_data + dstIndex, src.data() + srcIndex, Bytes(length));
    }
    // Copies `length` elements from srcIndex to `dst`, growing first; `dst` has room for `length`.
    void CopyTo(T* dst, std::int32_t srcIndex, std::int32_t length) {
        EnsureCapacity(srcIndex + length);
        if (length > 0)
            std::memcpy(dst, m_data + srcIndex, Bytes(length));
    }
    // As above into an array, which is replaced by one of `length` elements when it is shorter.
    void CopyTo(std::vector<T>& dst, std::int32_t srcIndex, std::int32_t length) {
        if (length > 0 && dst.size() < static_cast<std::size_t>(length))
            dst.assign(static_cast<std::size_t>(length), T());
        CopyTo(dst.data(), srcIndex, length);
    }
    // A new array of `length` elements from startIndex; startIndex + length <= TotalLength.
    std::vector<T> ToArray(std::int32_t startIndex, std::int32_t length) const {
        return std::vector<T>(m_data + startIndex, m_data + startIndex + length);
    }

private:
    static std::size_t Bytes(std::int64_t count) { return static_cast<std::size_t>(count) * sizeof(T); }

    T* m_data = nullptr;
    std::uint8_t m_sizeOfT;
    std::int32_t m_expandSize;  // growth step and first capacity, in elements
    std::int32_t m_totalLength; // capacity in elements
};

} // namespace Kavo::Shared::IO
