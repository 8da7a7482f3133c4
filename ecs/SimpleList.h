// ecs/SimpleList.h
//
// SimpleList and SimpleArray — untyped growable list and fixed array in one block of native memory each, the
// element size kept in the header, so that one pointer-sized handle serves any element type and nests inside
// other native records. Copies share the block; whoever made it frees it with Dispose.
// SimpleList block: count, capacity, sizeT (int32 each), then capacity x sizeT bytes. Its elements start at
// byte 12, so an 8-byte element is not aligned: elements are read and written through Get/Set (memcpy), and
// GetArray hands out bytes, never a typed pointer.
// SimpleArray block: length, sizeT (int32 each), then the elements (8-byte aligned).
// Growth allocates from the allocator that owns the old block and frees the old block: Add returns true when
// it moved the block, and the caller stores the new pointer wherever it keeps the handle.
// Threads: none of their own.
#pragma once
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "native/core/memory/AllocatorType.h"

namespace ECS {

namespace detail {
// The int32 header fields of the collections' blocks and their address hash.
inline int ReadField(const std::uint8_t* block, int at) {
    std::int32_t v;
    std::memcpy(&v, block + at, sizeof v);
    return v;
}
inline void WriteField(std::uint8_t* block, int at, int v) {
    std::memcpy(block + at, &v, sizeof v);
}
inline std::int32_t AddressHash(const void* p) {
    return static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(p));
}
} // namespace detail

struct SimpleList {
    static constexpr int HEADER = 12;

    std::uint8_t* _array = nullptr;

    SimpleList() = default;
    // sizeT x capacity element bytes, zero-filled; count 0. The capacity must be at least 1 to grow.
    SimpleList(int sizeT, int capacity, framework::Native::core::AllocatorType type);
    explicit SimpleList(std::uint8_t* buffer) : _array(buffer) {}

    bool isAllocated() const;
    int Count() const { return Field(0); }
    int Capacity() const { return Field(4); }
    int sizeT() const { return Field(8); }
    void SetCount(int v) { SetField(0, v); }
    void SetCapacity(int v) { SetField(4, v); }
    void SetSizeT(int v) { SetField(8, v); }
    std::uint8_t* ToPointer() const { return _array; }
    std::uint8_t* GetArray() const { return _array + HEADER; }

    // Appends; doubles the capacity first when full. True when the block moved.
    template <class T> bool Add(const T& t) {
        bool moved = false;
        if (Count() >= Capacity()) {
            AllocMore(2 * Capacity());
            moved = true;
        }
        std::memcpy(GetArray() + static_cast<std::size_t>(Count()) * sizeof(T), &t, sizeof(T));
        SetCount(Count() + 1);
        return moved;
    }
    template <class T> T Get(int index) const {
        T t;
        std::memcpy(&t, GetArray() + static_cast<std::size_t>(index) * sizeof(T), sizeof(T));
        return t;
    }
    template <class T> void Set(int index, const T& t) {
        std::memcpy(GetArray() + static_cast<std::size_t>(index) * sizeof(T), &t, sizeof(T));
    }
    void AllocMore(int newCapacity);
    void Clear() { SetCount(0); }
    void Dispose();

    friend bool operator==(const SimpleList& a, const SimpleList& b) { return a._array == b._array; }
    std::int32_t GetHashCode() const { return detail::AddressHash(_array); }

private:
    int Field(int at) const { return detail::ReadField(_array, at); }
    void SetField(int at, int v) { detail::WriteField(_array, at, v); }
};

struct SimpleArray {
    static constexpr int HEADER = 8;
    // {0}: index, {1}: length.
    static constexpr const char* kIndexOutOfRange = "index={0} length={1}";

    std::uint8_t* _array = nullptr;

    SimpleArray() = default;
    SimpleArray(int sizeT, int len, framework::Native::core::AllocatorType type);
    explicit SimpleArray(std::uint8_t* buffer) : _array(buffer) {}

    bool isAllocated() const;
    int Length() const { return Field(0); }
    int sizeT() const { return Field(4); }
    void SetLength(int v) { SetField(0, v); }
    void SetSizeT(int v) { SetField(4, v); }
    std::uint8_t* ToPointer() const { return _array; }
    template <class T> T* GetArray() const { return reinterpret_cast<T*>(_array + HEADER); }
    // Not checked.
    template <class T> T* Get(int index) const { return GetArray<T>() + index; }
    // Zeroes the elements.
    void Clear();
    // A new zero-filled block of newLength elements from the old block's allocator, the old elements copied;
    // the old block is freed. Returns the new block (this handle is updated too).
    std::uint8_t* Expand(int newLength);
    // std::out_of_range(kIndexOutOfRange) when index < 0 or index >= length.
    void IndexValidate(int index) const;
    void Dispose();

    friend bool operator==(const SimpleArray& a, const SimpleArray& b) { return a._array == b._array; }
    std::int32_t GetHashCode() const { return detail::AddressHash(_array); }

private:
    int Field(int at) const { return detail::ReadField(_array, at); }
    void SetField(int at, int v) { detail::WriteField(_array, at, v); }
};

} // namespace ECS
