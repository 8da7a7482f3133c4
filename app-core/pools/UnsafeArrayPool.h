// app-core/pools/UnsafeArrayPool.h
//
// UnsafeArrayPool<T> — a pool of element arrays handed out as views whose visible length is the requested size
// while the storage keeps a larger real capacity, so a rented array can go to code that reads its length as the
// element count, without copying.
// - Rent(size) reuses the most recently returned array when its real length holds `size`; otherwise it makes a
//   new one of real length max(size, (taken real length + 64) / E), or max(size, 128 / E) when none was free
//   (E = sizeof(T), integer division). A free array too small is dropped. A negative size gives an empty view;
//   so does Rent(0) when no array is free (nothing is made or recorded then).
// - Arrays are keyed by their storage address: Return of a view the pool did not rent, or returned already, is
//   ignored. Return(item, true) resets the visible elements. The pool owns every storage it made: a view is
//   invalid once its array has been returned (it may be rented out again) or the pool is gone.
// - SetArrayLength changes a view's visible length within its real length (else ArgumentOutOfRangeException
//   "length is larger than realLength"); ArrayView::operator[] is checked against the visible length.
// Threads: a pool made with isConcurrent = true (SharedPoolConcurrent) serialises Rent, Return and
// ReturnAllRents on its lock; IsLeak reads without it. A non-concurrent pool is for one thread.
#pragma once
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "app-core/collections/CoreErrors.h"
#include "app-core/collections/RyStack.h"

namespace OrbCore {

// A rented array: the storage address, the visible length and the real capacity, in elements.
template <class T> struct ArrayView {
    T* data = nullptr;
    int Length = 0;
    int realLength = 0;

    T& operator[](int index) const {
        detail::RequireIndex(index, Length);
        return data[index];
    }
    T* begin() const { return data; }
    T* end() const { return data + Length; }
    bool operator==(const ArrayView&) const = default;
};

namespace detail {

inline constexpr const char* kLengthLargerThanReal = "length is larger than realLength";

// A hash map from a storage address to a value, open-addressed with linear probing in a power-of-two table, so
// a lookup costs a multiply and a few compares (no division) and a steady insert/erase allocates nothing.
// Erase shifts the following entries back, so there are no tombstones. Null is not a valid key.
template <class Key, class Value> class AddressMap {
public:
    explicit AddressMap(size_t capacity) : _slots(Fit(capacity)) {}

    size_t size() const { return _count; }
    bool empty() const { return _count == 0; }

    // `key` must not be present.
    void Insert(const Key* key, Value value) {
        if ((_count + 1) * 4 > _slots.size() * 3)
            Rehash(_slots.size() * 2);
        size_t i = Home(key);
        while (_slots[i].key != nullptr)
            i = Next(i);
        _slots[i] = {key, std::move(value)};
        ++_count;
    }

    // Removes `key` and gives its value; nothing when `key` is absent.
    std::optional<Value> Take(const Key* key) {
        size_t i = Home(key);
        while (_slots[i].key != key) {
            if (_slots[i].key == nullptr)
                return std::nullopt;
            i = Next(i);
        }
        std::optional<Value> taken(std::move(_slots[i].value));
        // Backward-shift: move up each later entry of the run whose home is not between the hole and it.
        for (size_t j = Next(i);; j = Next(j)) {
            if (_slots[j].key == nullptr)
                break;
            const size_t home = Home(_slots[j].key);
            const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
            if (stays)
                continue;
            _slots[i] = std::move(_slots[j]);
            i = j;
        }
        _slots[i] = {};
        --_count;
        return taken;
    }

    // Any present key, for draining; the map must not be empty.
    const Key* AnyKey() const {
        for (const auto& slot : _slots)
            if (slot.key != nullptr)
                return slot.key;
        return nullptr;
    }

private:
    struct Slot {
        const Key* key = nullptr;
        Value value{};
    };

    static size_t Fit(size_t capacity) {
        size_t n = 8;
        while (n < capacity * 2)
            n *= 2;
        return n;
    }
    size_t Home(const Key* key) const {
        // Fibonacci hashing of the address; the top bits pick the slot.
        const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key)) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(bits >> 32) & (_slots.size() - 1);
    }
    size_t Next(size_t i) const { return (i + 1) & (_slots.size() - 1); }

    void Rehash(size_t size) {
        std::vector<Slot> old(size);
        old.swap(_slots);
        _count = 0;
        for (auto& slot : old)
            if (slot.key != nullptr)
                Insert(slot.key, std::move(slot.value));
    }

    std::vector<Slot> _slots;
    size_t _count = 0;
};

} // namespace detail

template <class T> class UnsafeArrayPool {
public:
    static constexpr int DEFAULT_STORE_CAPACITY = 8;
    static constexpr int DEFAULT_ARRAY_LENGTH = 128;
    static constexpr int DEFAULT_ARRAY_GROWTH = 64;
    static constexpr int kElementSize = static_cast<int>(sizeof(T));
    static constexpr bool is32 = sizeof(void*) == 4;

    static UnsafeArrayPool& SharedPool() {
        static UnsafeArrayPool pool(false);
        return pool;
    }
    static UnsafeArrayPool& SharedPoolConcurrent() {
        static UnsafeArrayPool pool(true);
        return pool;
    }

    explicit UnsafeArrayPool(bool isConcurrent = false) : _IS_CONCURRENT(isConcurrent), m_pool(DEFAULT_STORE_CAPACITY) {
        if (isConcurrent)
            lockObj.emplace();
    }
    UnsafeArrayPool(const UnsafeArrayPool&) = delete;
    UnsafeArrayPool& operator=(const UnsafeArrayPool&) = delete;

    ArrayView<T> Rent(int size) {
        auto guard = Lock();
        return RentInternal(size);
    }

    void Return(const ArrayView<T>& item, bool clear = false) {
        auto guard = Lock();
        ReturnInternal(item, clear);
    }

    bool IsLeak() const { return m_rentCount.load(std::memory_order_relaxed) != 0; }

    void ReturnAllRents() {
        auto guard = Lock();
        while (!m_rentItems.empty())
            ReturnInternal(ArrayView<T>{const_cast<T*>(m_rentItems.AnyKey()), 0, 0}, false);
    }

    static void SetArrayLength(ArrayView<T>& item, int length) {
        if (length > item.realLength)
            throw ArgumentOutOfRangeException(detail::kLengthLargerThanReal, "length");
        if (length < 0)
            throw ArgumentOutOfRangeException(detail::kIndexOutOfRange, "length");
        item.Length = length;
    }

    // Free arrays held for reuse, for diagnostics.
    int FreeCount() const { return m_pool.Count(); }

private:
    struct PoolItem {
        int realLength = 0;
        std::unique_ptr<T[]> value;
    };
    struct RentRecord {
        int realLength = 0;
        int length = 0; // the visible length it was rented with
        std::unique_ptr<T[]> value;
    };

    std::unique_lock<std::mutex> Lock() {
        return _IS_CONCURRENT ? std::unique_lock<std::mutex>(*lockObj) : std::unique_lock<std::mutex>();
    }

    ArrayView<T> RentInternal(int size) {
        if (size < 0)
            return {};
        PoolItem item = m_pool.Pop();
        if (!item.value ? size > 0 : item.realLength < size) {
            const int real = item.value ? std::max(size, (item.realLength + DEFAULT_ARRAY_GROWTH) / kElementSize)
                                        : std::max(size, DEFAULT_ARRAY_LENGTH / kElementSize);
            item.value = std::make_unique<T[]>(static_cast<size_t>(real));
            item.realLength = real;
        }
        if (!item.value)
            return {};
        if (size > item.realLength) [[unlikely]]
            throw ArgumentOutOfRangeException(detail::kLengthLargerThanReal, "length");
        const ArrayView<T> view{item.value.get(), size, item.realLength};
        m_rentItems.Insert(view.data, RentRecord{item.realLength, size, std::move(item.value)});
        m_rentCount.store(static_cast<int>(m_rentItems.size()), std::memory_order_relaxed);
        return view;
    }

    void ReturnInternal(const ArrayView<T>& item, bool clear) {
        if (item.data == nullptr)
            return;
        std::optional<RentRecord> record = m_rentItems.Take(item.data);
        if (!record)
            return;
        m_rentCount.store(static_cast<int>(m_rentItems.size()), std::memory_order_relaxed);
        if (clear)
            std::fill_n(record->value.get(), record->length, T{});
        m_pool.Push(PoolItem{record->realLength, std::move(record->value)});
    }

    bool _IS_CONCURRENT;
    std::optional<std::mutex> lockObj;
    RyStack<PoolItem> m_pool;
    detail::AddressMap<T, RentRecord> m_rentItems{64}; // by storage address
    std::atomic<int> m_rentCount{0};                   // m_rentItems' size, for the unlocked IsLeak
};

} // namespace OrbCore
