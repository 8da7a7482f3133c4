// client/serialization/shared/UncheckedList.h
//
// UncheckedList<T> — a growable list with the members and growth of the standard list of the hot-loaded code's
// platform, but no validation: what differs from a checked list comes first.
// - Indices, counts and ranges are trusted. Each member names what it requires; a call outside that is undefined.
//   The list checks nothing and raises nothing of its own.
// - Enumeration (Enumerator, range-for) never raises: a list changed since the enumerator was made ends the walk
//   quietly at the next step.
// - Every change advances `version` except Sort(comparison), so an enumeration running over a list sorted that way
//   carries on over the sorted order.
// - Growth: capacity 0 -> 4 -> 8 -> 16 ..., or the needed count when more; 2147483647 once the capacity reaches 2^30.
// - Slots beyond Count hold default T values (freed slots are cleared).
// - AsUntyped() gives the untyped list, collection and enumerable (IList of UntypedCollections.h): values as
//   std::any, a value of another type raising std::bad_any_cast on a store and matching nothing on a search.
// Threads: not thread-safe; only the creation of SyncRoot() is atomic. SynchronizedList serialises its members on
// the list's SyncRoot().
#pragma once
#include <algorithm>
#include <any>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <mutex>
#include <ranges>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "client/serialization/shared/FunctorComparer.h"
#include "client/serialization/shared/UntypedCollections.h"
#include "client/serialization/shared/detail/ContainerHelpers.h"
#include "client/serialization/shared/detail/SyncRoot.h"

namespace Kavo::Shared {

template <class T> class UncheckedList {
public:
    static constexpr std::int32_t DefaultCapacity = 4;

    class Enumerator;
    class ReadOnlyView;
    class SynchronizedList;
    class UntypedList;

    UncheckedList() = default;
    // Capacity 0 is the empty store; capacity must not be negative.
    explicit UncheckedList(std::int32_t capacity) : items(static_cast<std::size_t>(capacity)) {}
    // A sized collection is copied into a store of exactly its count; any other is added element by element.
    // The container's own type goes to the copy and move constructors before anything asks whether it is a range.
    template <class R>
    requires(!std::is_same_v<std::remove_cvref_t<R>, UncheckedList> && std::ranges::input_range<R> &&
             std::is_convertible_v<std::ranges::range_reference_t<R>, T>) explicit UncheckedList(R&& collection) {
        if constexpr (detail::Counted<R>) {
            const auto count = detail::CountOf(collection);
            if (count == 0)
                return;
            items.resize(count);
            std::ranges::copy(collection, items.begin());
            size = static_cast<std::int32_t>(count);
        } else {
            for (auto&& item : collection)
                Add(item);
        }
    }
    UncheckedList(std::initializer_list<T> collection) : UncheckedList(std::span<const T>(collection)) {}

    UncheckedList(const UncheckedList&) = default;
    UncheckedList& operator=(const UncheckedList&) = default;
    UncheckedList(UncheckedList&& other) noexcept
        : items(std::move(other.items)), size(std::exchange(other.size, 0)), version(other.version) {}
    UncheckedList& operator=(UncheckedList&& other) noexcept {
        items = std::move(other.items);
        size = std::exchange(other.size, 0);
        ++version;
        return *this;
    }

    std::int32_t Capacity() const { return static_cast<std::int32_t>(items.size()); }
    // The same capacity does nothing; below 1 the store becomes empty, dropping the elements (Count is kept, so
    // the caller must not set it below Count); otherwise a new store receives the first Count elements.
    void SetCapacity(std::int32_t value) {
        if (value == Capacity())
            return;
        if (value < 1) {
            items = std::vector<T>();
            return;
        }
        std::vector<T> store(static_cast<std::size_t>(value));
        std::move(items.begin(), items.begin() + std::min(size, value), store.begin());
        items = std::move(store);
    }
    std::int32_t Count() const { return size; }
    bool IsFixedSize() const { return false; }
    bool IsReadOnly() const { return false; }
    bool IsSynchronized() const { return false; }
    std::recursive_mutex& SyncRoot() const { return syncRoot.Get(); }

    // index < Count.
    const T& operator[](std::int32_t index) const { return items[static_cast<std::size_t>(index)]; }
    void Set(std::int32_t index, T value) {
        items[static_cast<std::size_t>(index)] = std::move(value);
        Changed();
    }

    void Add(T item) {
        if (size == Capacity())
            EnsureCapacity(size + 1);
        items[static_cast<std::size_t>(size++)] = std::move(item);
        Changed();
    }
    template <std::ranges::input_range R> void AddRange(R&& collection) {
        InsertRange(size, std::forward<R>(collection));
    }
    // index <= Count.
    void Insert(std::int32_t index, T item) {
        if (size == Capacity())
            EnsureCapacity(size + 1);
        if (index < size)
            std::move_backward(At(index), At(size), At(size + 1));
        items[static_cast<std::size_t>(index)] = std::move(item);
        ++size;
        Changed();
    }
    // index <= Count. The list inserted into itself appears twice, in order, around the insertion point.
    template <std::ranges::input_range R> void InsertRange(std::int32_t index, R&& collection) {
        if constexpr (detail::Counted<R>) {
            const auto n = static_cast<std::int32_t>(detail::CountOf(collection));
            if (n > 0) {
                EnsureCapacity(size + n);
                if (index < size)
                    std::move_backward(At(index), At(size), At(size + n));
                if (IsSelf(collection)) {
                    std::copy(At(0), At(index), At(index));
                    std::copy(At(index + n), At(size + n), At(2 * index));
                } else {
                    std::vector<T> copy;
                    copy.reserve(static_cast<std::size_t>(n));
                    for (auto&& item : collection)
                        copy.push_back(item);
                    std::move(copy.begin(), copy.end(), At(index));
                }
                size += n;
            }
            Changed();
        } else {
            for (auto&& item : collection)
                Insert(index++, item);
            Changed();
        }
    }

    bool Remove(const T& item) {
        const std::int32_t index = IndexOf(item);
        if (index < 0)
            return false;
        RemoveAt(index);
        return true;
    }
    // index < Count.
    void RemoveAt(std::int32_t index) {
        --size;
        if (index < size)
            std::move(At(index + 1), At(size + 1), At(index));
        items[static_cast<std::size_t>(size)] = T();
        Changed();
    }
    // [index, index + count) inside the list.
    void RemoveRange(std::int32_t index, std::int32_t count) {
        if (count < 1)
            return;
        size -= count;
        if (index < size)
            std::move(At(index + count), At(size + count), At(index));
        detail::ClearSlots(At(size), At(size + count));
        Changed();
    }
    // Keeps, in order, the elements that `match` rejects; returns how many went.
    std::int32_t RemoveAll(const Predicate<T>& match) {
        std::int32_t freeIndex = 0;
        while (freeIndex < size && !match(items[static_cast<std::size_t>(freeIndex)]))
            ++freeIndex;
        if (freeIndex >= size)
            return 0;
        for (std::int32_t current = freeIndex + 1; current < size; ++current) {
            if (!match(items[static_cast<std::size_t>(current)]))
                items[static_cast<std::size_t>(freeIndex++)] = std::move(items[static_cast<std::size_t>(current)]);
        }
        detail::ClearSlots(At(freeIndex), At(size));
        const std::int32_t removed = size - freeIndex;
        size = freeIndex;
        Changed();
        return removed;
    }
    void Clear() {
        if (size > 0)
            detail::ClearSlots(At(0), At(size));
        size = 0;
        Changed();
    }

    bool Contains(const T& item) const { return std::find(CAt(0), CAt(size), item) != CAt(size); }
    std::int32_t IndexOf(const T& item) const { return IndexOf(item, 0, size); }
    std::int32_t IndexOf(const T& item, std::int32_t index) const { return IndexOf(item, index, size - index); }
    // [index, index + count) inside the list.
    std::int32_t IndexOf(const T& item, std::int32_t index, std::int32_t count) const {
        auto found = std::find(CAt(index), CAt(index + count), item);
        return found == CAt(index + count) ? -1 : static_cast<std::int32_t>(found - CAt(0));
    }
    std::int32_t LastIndexOf(const T& item) const { return size == 0 ? -1 : LastIndexOf(item, size - 1, size); }
    std::int32_t LastIndexOf(const T& item, std::int32_t index) const {
        return size == 0 ? -1 : LastIndexOf(item, index, index + 1);
    }
    // Backward from `index` over `count` elements: [index - count + 1, index] inside the list.
    std::int32_t LastIndexOf(const T& item, std::int32_t index, std::int32_t count) const {
        if (size == 0)
            return -1;
        for (std::int32_t i = index; i > index - count; --i) {
            if (items[static_cast<std::size_t>(i)] == item)
                return i;
        }
        return -1;
    }
    // The index of `item` in the sorted range, or the bitwise complement of where it would go. A null comparer is
    // the default order.
    std::int32_t BinarySearch(std::int32_t index, std::int32_t count, const T& item,
                              const IComparer<T>* comparer) const {
        const IComparer<T>& order = comparer ? *comparer : DefaultComparer<T>::Instance();
        std::int32_t lo = index;
        std::int32_t hi = index + count - 1;
        while (lo <= hi) {
            const std::int32_t mid = lo + ((hi - lo) >> 1);
            const int c = order.Compare(items[static_cast<std::size_t>(mid)], item);
            if (c == 0)
                return mid;
            if (c < 0)
                lo = mid + 1;
            else
                hi = mid - 1;
        }
        return ~lo;
    }
    std::int32_t BinarySearch(const T& item) const { return BinarySearch(0, size, item, nullptr); }
    std::int32_t BinarySearch(const T& item, const IComparer<T>* comparer) const {
        return BinarySearch(0, size, item, comparer);
    }

    // The first (or last) element `match` accepts, or a default T.
    T Find(const Predicate<T>& match) const {
        const std::int32_t i = FindIndex(match);
        return i < 0 ? T() : items[static_cast<std::size_t>(i)];
    }
    T FindLast(const Predicate<T>& match) const {
        const std::int32_t i = FindLastIndex(match);
        return i < 0 ? T() : items[static_cast<std::size_t>(i)];
    }
    std::int32_t FindIndex(const Predicate<T>& match) const { return FindIndex(0, size, match); }
    std::int32_t FindIndex(std::int32_t startIndex, const Predicate<T>& match) const {
        return FindIndex(startIndex, size - startIndex, match);
    }
    std::int32_t FindIndex(std::int32_t startIndex, std::int32_t count, const Predicate<T>& match) const {
        for (std::int32_t i = startIndex; i < startIndex + count; ++i) {
            if (match(items[static_cast<std::size_t>(i)]))
                return i;
        }
        return -1;
    }
    std::int32_t FindLastIndex(const Predicate<T>& match) const { return FindLastIndex(size - 1, size, match); }
    std::int32_t FindLastIndex(std::int32_t startIndex, const Predicate<T>& match) const {
        return FindLastIndex(startIndex, startIndex + 1, match);
    }
    std::int32_t FindLastIndex(std::int32_t startIndex, std::int32_t count, const Predicate<T>& match) const {
        for (std::int32_t i = startIndex; i > startIndex - count; --i) {
            if (match(items[static_cast<std::size_t>(i)]))
                return i;
        }
        return -1;
    }
    UncheckedList FindAll(const Predicate<T>& match) const {
        UncheckedList found;
        for (std::int32_t i = 0; i < size; ++i) {
            if (match(items[static_cast<std::size_t>(i)]))
                found.Add(items[static_cast<std::size_t>(i)]);
        }
        return found;
    }
    bool Exists(const Predicate<T>& match) const { return FindIndex(match) != -1; }
    bool TrueForAll(const Predicate<T>& match) const {
        return std::all_of(CAt(0), CAt(size), [&](const T& item) { return match(item); });
    }
    // Calls `action` with each element from the first; a change made by `action` stops the walk after that call.
    // Each element is handed over as a copy, so an action that grows the list never sees a moved slot.
    void ForEach(const Action<T>& action) {
        const std::uint32_t started = version;
        for (std::int32_t i = 0; i < size; ++i) {
            if (version != started)
                break;
            T item = items[static_cast<std::size_t>(i)];
            action(item);
        }
    }
    template <class Converter> auto ConvertAll(Converter converter) const {
        using Out = std::remove_cvref_t<std::invoke_result_t<Converter&, const T&>>;
        UncheckedList<Out> converted(size);
        for (std::int32_t i = 0; i < size; ++i)
            converted.Add(converter(items[static_cast<std::size_t>(i)]));
        return converted;
    }
    // [index, index + count) inside the list.
    UncheckedList GetRange(std::int32_t index, std::int32_t count) const {
        UncheckedList range(count);
        std::copy(CAt(index), CAt(index + count), range.items.begin());
        range.size = count;
        return range;
    }
    // `array` holds arrayIndex + Count (or + count) elements.
    void CopyTo(std::span<T> array, std::int32_t arrayIndex = 0) const { CopyTo(0, array, arrayIndex, size); }
    void CopyTo(std::int32_t index, std::span<T> array, std::int32_t arrayIndex, std::int32_t count) const {
        std::copy(CAt(index), CAt(index + count), array.begin() + arrayIndex);
    }
    std::vector<T> ToArray() const { return std::vector<T>(CAt(0), CAt(size)); }

    void Reverse() { Reverse(0, size); }
    void Reverse(std::int32_t index, std::int32_t count) {
        std::reverse(At(index), At(index + count));
        Changed();
    }
    void Sort() { Sort(0, size, nullptr); }
    void Sort(const IComparer<T>* comparer) { Sort(0, size, comparer); }
    void Sort(std::int32_t index, std::int32_t count, const IComparer<T>* comparer) {
        SortRange(index, count, comparer ? *comparer : DefaultComparer<T>::Instance());
        Changed();
    }
    // Leaves the version as it is.
    void Sort(Comparison<T> comparison) {
        if (size > 0)
            SortRange(0, size, FunctorComparer<T>(std::move(comparison)));
    }
    void TrimExcess() {
        const auto threshold = static_cast<std::int32_t>(Capacity() * 0.9);
        if (size < threshold)
            SetCapacity(size);
    }

    ReadOnlyView AsReadOnly() const { return ReadOnlyView(*this); }
    // The list as an untyped IList (UntypedCollections.h); a live view that must not outlive the list.
    UntypedList AsUntyped() { return UntypedList(*this); }
    static SynchronizedList Synchronized(UncheckedList& list) { return SynchronizedList(list); }

    Enumerator GetEnumerator() const { return Enumerator(*this); }

    // Range-for over an Enumerator: a change to the list ends the loop at the next step.
    using Iterator = detail::EnumeratorIterator<Enumerator, T>;
    Iterator begin() const { return Iterator(GetEnumerator()); }
    std::default_sentinel_t end() const { return {}; }

    // A cursor over the list. It ends (MoveNext false, Current default) once the list has changed since it was made;
    // Reset starts it over but keeps the version it was made with, so it stays ended on a changed list.
    class Enumerator {
    public:
        Enumerator() = default;
        explicit Enumerator(const UncheckedList& list) : uncheckedList(&list), version(list.version) {}
        bool MoveNext() {
            const UncheckedList& list = *uncheckedList;
            if (version == list.version && index < list.size) {
                current = list.items[static_cast<std::size_t>(index)];
                ++index;
                return true;
            }
            current = T();
            index = list.size + 1;
            return false;
        }
        const T& Current() const { return current; }
        void Reset() {
            index = 0;
            current = T();
        }
        void Dispose() {}

    private:
        const UncheckedList* uncheckedList = nullptr;
        std::int32_t index = 0;
        std::uint32_t version = 0;
        T current{};
    };

    // A live read-only view of the list; it sees later changes and must not outlive the list.
    class ReadOnlyView {
    public:
        explicit ReadOnlyView(const UncheckedList& list) : m_list(&list) {}
        std::int32_t Count() const { return m_list->Count(); }
        const T& operator[](std::int32_t index) const { return (*m_list)[index]; }
        bool Contains(const T& item) const { return m_list->Contains(item); }
        std::int32_t IndexOf(const T& item) const { return m_list->IndexOf(item); }
        void CopyTo(std::span<T> array, std::int32_t arrayIndex = 0) const { m_list->CopyTo(array, arrayIndex); }
        Enumerator GetEnumerator() const { return m_list->GetEnumerator(); }
        Iterator begin() const { return m_list->begin(); }
        std::default_sentinel_t end() const { return {}; }

    private:
        const UncheckedList* m_list;
    };

    // Each member runs the list's own while holding the list's SyncRoot(); IsReadOnly asks without the lock. The
    // enumerator is made under the lock, the walk itself is not locked.
    class SynchronizedList {
    public:
        explicit SynchronizedList(UncheckedList& list) : list(&list), root(&list.SyncRoot()) {}
        std::int32_t Count() const {
            return Locked([&] { return list->Count(); });
        }
        bool IsReadOnly() const { return list->IsReadOnly(); }
        void Add(T item) {
            Locked([&] { list->Add(std::move(item)); });
        }
        void Clear() {
            Locked([&] { list->Clear(); });
        }
        bool Contains(const T& item) const {
            return Locked([&] { return list->Contains(item); });
        }
        void CopyTo(std::span<T> array, std::int32_t arrayIndex) const {
            Locked([&] { list->CopyTo(array, arrayIndex); });
        }
        bool Remove(const T& item) {
            return Locked([&] { return list->Remove(item); });
        }
        T operator[](std::int32_t index) const {
            return Locked([&] { return (*list)[index]; });
        }
        void Set(std::int32_t index, T value) {
            Locked([&] { list->Set(index, std::move(value)); });
        }
        std::int32_t IndexOf(const T& item) const {
            return Locked([&] { return list->IndexOf(item); });
        }
        void Insert(std::int32_t index, T item) {
            Locked([&] { list->Insert(index, std::move(item)); });
        }
        void RemoveAt(std::int32_t index) {
            Locked([&] { list->RemoveAt(index); });
        }
        Enumerator GetEnumerator() const {
            return Locked([&] { return list->GetEnumerator(); });
        }
        // The untyped form of GetEnumerator (UntypedCollections.h), made under the lock as well.
        std::unique_ptr<IEnumerator> GetUntypedEnumerator() const {
            return Locked([&] { return list->AsUntyped().GetEnumerator(); });
        }

    private:
        template <class Work> auto Locked(Work work) const {
            std::lock_guard lock(*root);
            return work();
        }
        UncheckedList* list;
        std::recursive_mutex* root;
    };

    // The untyped list, collection and enumerable over one list: each member is the list's own, with the element
    // cast from or to std::any (UntypedCollections.h has the rules for a value of another type).
    class UntypedList final : public IList {
    public:
        explicit UntypedList(UncheckedList& list) : m_list(&list) {}
        std::int32_t Count() const override { return m_list->Count(); }
        bool IsSynchronized() const override { return m_list->IsSynchronized(); }
        std::recursive_mutex& SyncRoot() const override { return m_list->SyncRoot(); }
        bool IsFixedSize() const override { return m_list->IsFixedSize(); }
        bool IsReadOnly() const override { return m_list->IsReadOnly(); }
        std::unique_ptr<IEnumerator> GetEnumerator() const override {
            return std::make_unique<detail::AnyEnumerator<Enumerator>>(m_list->GetEnumerator());
        }
        void CopyTo(std::span<std::any> array, std::int32_t index) const override {
            detail::CopyWalk(*m_list, array, index);
        }
        std::any Get(std::int32_t index) const override { return (*m_list)[index]; }
        void Set(std::int32_t index, const std::any& value) override {
            m_list->Set(index, detail::CastElement<T>(value));
        }
        std::int32_t Add(const std::any& value) override {
            m_list->Add(detail::CastElement<T>(value));
            return m_list->Count() - 1;
        }
        bool Contains(const std::any& value) const override {
            const std::optional<T> element = detail::TryElement<T>(value);
            return element && m_list->Contains(*element);
        }
        std::int32_t IndexOf(const std::any& value) const override {
            const std::optional<T> element = detail::TryElement<T>(value);
            return element ? m_list->IndexOf(*element) : -1;
        }
        void Insert(std::int32_t index, const std::any& value) override {
            m_list->Insert(index, detail::CastElement<T>(value));
        }
        void Remove(const std::any& value) override {
            if (const std::optional<T> element = detail::TryElement<T>(value))
                m_list->Remove(*element);
        }
        void RemoveAt(std::int32_t index) override { m_list->RemoveAt(index); }
        void Clear() override { m_list->Clear(); }

    private:
        UncheckedList* m_list;
    };

private:
    auto At(std::int32_t index) { return items.begin() + index; }
    auto CAt(std::int32_t index) const { return items.begin() + index; }
    void Changed() { ++version; }
    template <class R> bool IsSelf(const R& collection) const {
        if constexpr (std::is_same_v<std::remove_cvref_t<R>, UncheckedList>)
            return &collection == this;
        else
            return false;
    }
    void EnsureCapacity(std::int32_t min) {
        const std::int32_t length = Capacity();
        if (length >= min)
            return;
        std::int32_t capacity = length == 0 ? DefaultCapacity : (length & 0x40000000) ? 2147483647 : length * 2;
        if (capacity < min)
            capacity = min;
        SetCapacity(capacity);
    }
    // A stable merge sort: it stays inside the range even when a comparer is inconsistent.
    void SortRange(std::int32_t index, std::int32_t count, const IComparer<T>& comparer) {
        std::stable_sort(At(index), At(index + count),
                         [&](const T& x, const T& y) { return comparer.Compare(x, y) < 0; });
    }

    std::vector<T> items; // the store; its length is the capacity, slots from `size` on hold default values
    std::int32_t size = 0;
    std::uint32_t version = 0; // wraps around
    detail::SyncRoot syncRoot;
};

} // namespace Kavo::Shared
