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
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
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
}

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
        m_rentItems.reserve(64);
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
            ReturnInternal(m_rentItems.begin()->second.storage->view, false);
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
    struct Storage {
        std::unique_ptr<T[]> elements;
        ArrayView<T> view;
    };
    struct PoolItem {
        int realLength = 0;
        std::unique_ptr<Storage> value;
    };
    struct RentRecord {
        int realLength = 0;
        std::unique_ptr<Storage> storage;
    };
    using RentMap = std::unordered_map<T*, RentRecord>;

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
            item.value = std::make_unique<Storage>();
            item.value->elements = std::make_unique<T[]>(static_cast<size_t>(real));
            item.value->view = {item.value->elements.get(), real, real};
            item.realLength = real;
        }
        if (!item.value)
            return {};
        SetArrayLength(item.value->view, size);
        const ArrayView<T> view = item.value->view;
        // A map node kept from an earlier Return carries the record, so a steady rent allocates nothing.
        if (m_spareNodes.empty()) {
            m_rentItems.emplace(view.data, RentRecord{item.realLength, std::move(item.value)});
        } else {
            auto node = std::move(m_spareNodes.back());
            m_spareNodes.pop_back();
            node.key() = view.data;
            node.mapped() = RentRecord{item.realLength, std::move(item.value)};
            m_rentItems.insert(std::move(node));
        }
        m_rentCount.store(static_cast<int>(m_rentItems.size()), std::memory_order_relaxed);
        return view;
    }

    void ReturnInternal(const ArrayView<T>& item, bool clear) {
        if (item.data == nullptr)
            return;
        auto found = m_rentItems.find(item.data);
        if (found == m_rentItems.end())
            return;
        auto node = m_rentItems.extract(found);
        m_rentCount.store(static_cast<int>(m_rentItems.size()), std::memory_order_relaxed);
        RentRecord& record = node.mapped();
        if (clear)
            std::fill_n(record.storage->elements.get(), record.storage->view.Length, T{});
        m_pool.Push(PoolItem{record.realLength, std::move(record.storage)});
        m_spareNodes.push_back(std::move(node));
    }

    bool _IS_CONCURRENT;
    std::optional<std::mutex> lockObj;
    RyStack<PoolItem> m_pool;
    RentMap m_rentItems; // by storage address
    std::vector<typename RentMap::node_type> m_spareNodes;
    std::atomic<int> m_rentCount{0}; // m_rentItems' size, for the unlocked IsLeak
};

} // namespace OrbCore
