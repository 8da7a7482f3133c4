// native/core/memory/NList.h
//
// NList — a growable list of trivially copyable items in one unmanaged block: int Capacity, int Count, then
// the items. Copies share the block until one grows it (growth moves the block), so each list has one owner
// that keeps it by value. Created with a capacity of 1 or more; grows to twice its capacity when full.
// No bounds checks: callers stay within Count. Not thread-safe.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "native/core/memory/UnsafeUtility.h"

namespace framework::Native::core {

template <class T> class NList {
    static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= 8);

public:
    static constexpr const char* kNullText = "Null";
    static constexpr const char* kEmptyText = "Empty";
    static constexpr int kHeader = 8;

    NList() = default;
    explicit NList(int capacity) {
        _buffer = UnsafeUtility::Malloc(kHeader + capacity * static_cast<int>(sizeof(T)), false);
        SetCapacity(capacity);
        SetCount(0);
    }

    int Capacity() const { return Header()[0]; }
    int Count() const { return Header()[1]; }
    bool IsCreated() const { return _buffer != nullptr; }
    void Clear() {
        if (_buffer)
            SetCount(0);
    }
    void Dispose() {
        if (_buffer) {
            UnsafeUtility::Free(_buffer);
            _buffer = nullptr;
        }
    }
    T& operator[](int index) { return Items()[index]; }
    const T& operator[](int index) const { return Items()[index]; }

    // Appends `item`, doubling the capacity when full; returns its index.
    int Add(const T& item) {
        const int i = Count();
        if (i == Capacity()) {
            const int capacity = Capacity() * 2;
            std::uint8_t* grown = UnsafeUtility::Malloc(kHeader + capacity * static_cast<int>(sizeof(T)), false);
            UnsafeUtility::MemCopy(_buffer, grown, static_cast<std::uint32_t>(kHeader + i * sizeof(T)));
            UnsafeUtility::Free(_buffer);
            _buffer = grown;
            SetCapacity(capacity);
        }
        Items()[i] = item;
        SetCount(i + 1);
        return i;
    }

    // Removes item `index` by moving the last item into its place. False (and `swap` empty) when `index` was
    // the last item; true with `swap` = the moved item otherwise, so the caller can fix what referred to the
    // moved item's old position.
    bool RemoveAndSwap(int index, T& swap) {
        const int last = Count() - 1;
        if (index == last) {
            swap = T{};
            SetCount(index);
            return false;
        }
        Items()[index] = Items()[last];
        SetCount(last);
        swap = Items()[index];
        return true;
    }

    // "[" + the items' texts separated by "," + "]", with ToString of each item.
    std::string ToString() const {
        if (!_buffer)
            return kNullText;
        if (Count() == 0)
            return kEmptyText;
        std::string text = "[";
        for (int i = 0; i < Count(); ++i) {
            if (i > 0)
                text += ',';
            text += Items()[i].ToString();
        }
        return text + "]";
    }

private:
    std::int32_t* Header() const { return reinterpret_cast<std::int32_t*>(_buffer); }
    T* Items() const { return reinterpret_cast<T*>(_buffer + kHeader); }
    void SetCapacity(int value) { Header()[0] = value; }
    void SetCount(int value) { Header()[1] = value; }

    std::uint8_t* _buffer = nullptr;
};

} // namespace framework::Native::core
