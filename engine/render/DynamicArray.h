// engine/render/DynamicArray.h
//
// DynamicArray — a growable array with a hard capacity limit whose backing store is handed whole to draws (the
// per-instance matrix, lightmap and fade arrays of the render batches). Differences from std::vector:
//  - growth doubles (4 from empty) up to `limitCapacity`, never past it; it never shrinks;
//  - Remove moves the last element into the hole (constant time, order not kept);
//  - Fill at or past the count appends at the count, not at the index;
//  - slots past Count() may hold stale elements, so users pass the count beside Data().
// Add (or Insert) on a full array that has reached its limit throws std::length_error and changes nothing.
// Threads: none of its own; its owner guards it.
#pragma once
#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace ElvoraEngine {

template <class T> class DynamicArray {
public:
    static constexpr std::int32_t kDefaultCapacity = 4;
    static constexpr std::int32_t kDefaultLimit = 65535;

    DynamicArray() : data(kDefaultCapacity), limitCapacity(kDefaultLimit) {}
    DynamicArray(std::int32_t size, std::int32_t limit)
        : data(static_cast<std::size_t>(std::max(size, 0))), limitCapacity(limit) {}

    T& operator[](std::int32_t index) { return data[static_cast<std::size_t>(index)]; }
    const T& operator[](std::int32_t index) const { return data[static_cast<std::size_t>(index)]; }

    void Init() {
        count = 0;
        if (data.empty())
            data.resize(kDefaultCapacity);
    }
    T* Data() { return data.data(); }
    const T* Data() const { return data.data(); }
    std::int32_t Count() const { return count; }
    std::int32_t Capacity() const { return static_cast<std::int32_t>(data.size()); }
    std::int32_t LimitCapacity() const { return limitCapacity; }
    bool IsFull() const { return count == Capacity(); }

    void Resize() {
        const std::int32_t capacity = Capacity();
        const std::int32_t grown = std::min(capacity == 0 ? kDefaultCapacity : capacity * 2, limitCapacity);
        std::vector<T> next(static_cast<std::size_t>(grown));
        std::copy(data.begin(), data.begin() + std::min(capacity, grown), next.begin());
        data.swap(next);
    }

    void Add(const T& item) {
        GrowForOneMore();
        data[static_cast<std::size_t>(count++)] = item;
    }
    void Fill(const T& item, std::int32_t index) {
        if (index >= count)
            Add(item);
        else
            data[static_cast<std::size_t>(index)] = item;
    }
    void Insert(const T& item, std::int32_t index) {
        if (index > count || index < 0)
            return;
        GrowForOneMore();
        std::move_backward(data.begin() + index, data.begin() + count, data.begin() + count + 1);
        data[static_cast<std::size_t>(index)] = item;
        ++count;
    }
    // A position at or past the count is not in use: nothing to remove.
    void Remove(std::int32_t index) {
        if (index < 0 || index >= count)
            return;
        const std::int32_t last = count - 1;
        if (index < last)
            data[static_cast<std::size_t>(index)] = data[static_cast<std::size_t>(last)];
        count = last;
    }
    std::int32_t IndexOf(const T& item) const {
        for (std::int32_t i = 0; i < count; ++i)
            if (data[static_cast<std::size_t>(i)] == item)
                return i;
        return -1;
    }
    bool Contains(const T& item) const { return IndexOf(item) >= 0; }
    void Clear() {
        std::fill(data.begin(), data.begin() + count, T{});
        count = 0;
    }

private:
    // Refuses a growth past the limit: the element would have nowhere to go.
    void GrowForOneMore() {
        if (!IsFull())
            return;
        if (Capacity() >= limitCapacity)
            throw std::length_error("DynamicArray is full at its limit of " + std::to_string(limitCapacity) +
                                    " elements");
        Resize();
    }

    std::vector<T> data;
    std::int32_t count = 0;
    std::int32_t limitCapacity;
};

} // namespace ElvoraEngine
