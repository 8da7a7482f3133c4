// native/core/containers/NativeList.h
//
// NativeList<T> — an ordered, growable list of trivially copyable elements in unmanaged memory: a handle over a
// ListBuffer (elements in entry-store slots that never move, the order in an index array of slot numbers).
// Follows the handle protocol of INative.h.
// Differences from std::vector:
// - Copies share the list; nothing is freed until Dispose. A capacity below 1 is refused ("Length must be > 0").
// - References stay valid while their element is in the list: across growth and across inserts and removals
//   of other elements. Elements are not contiguous (no data pointer).
// - AddRef and InsertAtRef hand out the new element as its slot holds it: zeros when never used, a removed
//   element's bytes when reused (last freed, first reused).
// - CopyTo appends to the target. Equality and hash are by buffer address.
// - begin/end walk the positions and raise std::logic_error("EnumFailedVersion") when the list changed.
// - Indices are checked only in NATIVE_DEBUG builds (std::out_of_range, kIndexOutOfRange).
// Threads: none of its own (INative.h).
#pragma once
#include <any>
#include <concepts>
#include <cstdint>
#include <ranges>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "native/core/containers/ContainerExceptions.h"
#include "native/core/containers/HashHelper.h"
#include "native/core/containers/INative.h"
#include "native/core/containers/ListBuffer.h"
#include "native/core/containers/detail/BufferHandle.h"
#include "native/core/containers/detail/ContainerText.h"
#include "native/core/containers/detail/EnumeratorIterator.h"
#include "native/core/memory/AllocatorManager.h"

namespace framework::Native::core {

namespace detail {

// What both lists raise when built from nothing.
inline constexpr const char* kCountIsZero = "count is zero";

} // namespace detail

template <class T> class NativeList : public detail::BufferHandle<NativeList<T>, ListBuffer> {
    using Base = detail::BufferHandle<NativeList<T>, ListBuffer>;
    using Base::_allocator;
    using Base::_buffer;
    friend Base;
#ifdef NATIVE_DEBUG
    using Base::NullCheck;
    using Base::SafeCheck;
#endif
    static_assert(std::is_trivially_copyable_v<T>, "native lists hold trivially copyable elements");
    static_assert(alignof(T) <= 8, "native blocks are 8-byte aligned");
    static constexpr int kEntrySize = EntryBuffer::EntrySizeFor<ListEntry>(static_cast<int>(sizeof(T)));

public:
    // Named here because the base depends on the template parameters.
    using Base::allocator;
    using Base::isAllocated;
    using Base::ToPtr;

    static const NativeList Null;
    static constexpr const char* kCountIsZero = detail::kCountIsZero;
    static constexpr const char* kIndexOutOfRange = "native array index out of range";

    // Walks the positions in order; version-checked. Over a list in slot order (ListBuffer::_reordered clear) it
    // steps through the blocks of the store, an entry at a time, instead of looking each position up; Current
    // reads the element MoveNext reached while the list is unchanged, and looks it up again otherwise.
    class Enumerator {
    public:
        Enumerator() = default;
        explicit Enumerator(ListBuffer* buffer)
            : m_buffer(buffer), m_version(buffer->version), m_ordered(buffer->_reordered == 0) {}
        bool MoveNext() {
            if (m_buffer->version != m_version)
                detail::ThrowEnumFailedVersion();
            if (m_next >= m_buffer->count())
                return false;
            m_current = m_next++;
            if (!m_ordered)
                m_value = m_buffer->template GetValueAt<kEntrySize>(m_current);
            else if (m_current < m_blockEnd)
                m_value += kEntrySize;
            else
                EnterBlock();
            return true;
        }
        T& Current() const {
            if (m_buffer->version == m_version)
                return *reinterpret_cast<T*>(m_value);
            return *reinterpret_cast<T*>(m_buffer->template GetValueAt<kEntrySize>(m_current));
        }
        void Reset() {
            m_next = 0;
            m_block = nullptr;
            m_blockEnd = 0;
        }

    private:
        // Position m_current (its own slot) is the first of the next block of the chain.
        void EnterBlock() {
            m_block = m_block ? m_block->next : m_buffer->_entries->_dataList;
            m_blockEnd = m_block->startOffset + m_block->capacity;
            m_value = ListBuffer::GetValue(reinterpret_cast<ListEntry*>(m_block->Entries()));
        }

        ListBuffer* m_buffer = nullptr;
        std::int32_t m_version = 0;
        bool m_ordered = false;
        int m_next = 0;
        int m_current = -1;
        std::uint8_t* m_value = nullptr;  // the element of m_current
        EntryListData* m_block = nullptr; // in a list in slot order: the block of m_current
        int m_blockEnd = 0;               // the slot after that block
    };

    constexpr NativeList() = default;
    // An empty list of `capacity` slots. NativeArgumentOutOfRangeException ("length", "Length must be > 0"),
    // nothing allocated, when `capacity` < 1.
    NativeList(int capacity, AllocatorType allocator) {
        detail::RequirePositiveLength(capacity);
        this->Create(allocator,
                     [&](ListBuffer& buffer) { buffer.Init(capacity, static_cast<int>(sizeof(T)), allocator); });
    }
    // The elements of `array` in order, capacity its size; std::runtime_error(kCountIsZero) when empty.
    NativeList(std::span<const T> array, AllocatorType allocator) : NativeList(SizeOf(array), allocator) {
        for (const T& value : array)
            Add(value);
    }
    // The elements of a sized collection in its order, capacity its size; std::runtime_error(kCountIsZero)
    // when empty.
    template <std::ranges::sized_range R>
    requires(!std::convertible_to<const R&, std::span<const T>> &&
             std::convertible_to<std::ranges::range_reference_t<const R&>, T>)
        NativeList(const R& collection, AllocatorType allocator)
        : NativeList(SizeOf(collection), allocator) {
        for (const auto& value : collection)
            Add(value);
    }

    int Capacity() const {
        NATIVE_CHECK(SafeCheck());
        return _buffer->capacity();
    }
    int Count() const {
        NATIVE_CHECK(SafeCheck());
        return _buffer->count();
    }

    T& operator[](int index) const {
        NATIVE_CHECK(IndexValidate(index, Count()));
        return *reinterpret_cast<T*>(_buffer->template GetValueAt<kEntrySize>(index));
    }
    [[gnu::always_inline]] T& AddRef() {
        NATIVE_CHECK(SafeCheck());
        if (std::uint8_t* value = _buffer->template TryAppendValue<kEntrySize>())
            return *reinterpret_cast<T*>(value);
        return InsertAtRef(Count());
    }
    [[gnu::always_inline]] void Add(const T& t) {
        AddRef() = t;
    }
    // index = Count appends.
    T& InsertAtRef(int index) {
        NATIVE_CHECK(IndexValidate(index, Count() + 1));
        return *reinterpret_cast<T*>(_buffer->InsertValueAt(index, allocator()));
    }
    void InsertAt(const T& t, int index) {
        InsertAtRef(index) = t;
    }
    // The first position whose element equals `t`, or -1.
    int IndexOf(const T& t) const {
        const int count = Count();
        for (int i = 0; i < count; ++i) {
            if (HashHelper::KeyEquals((*this)[i], t))
                return i;
        }
        return -1;
    }
    // Removes the first element equal to `t`; false when none.
    bool Remove(const T& t) {
        const int index = IndexOf(t);
        if (index < 0)
            return false;
        RemoveAt(index);
        return true;
    }
    void RemoveAt(int index) {
        if (Count() == 0)
            return;
        NATIVE_CHECK(IndexValidate(index, Count()));
        _buffer->RemoveValueAt(index);
    }
    void Clear() {
        if (Count() != 0)
            _buffer->Clear();
    }
    // Appends every element of this list, in order, to `target` (another list).
    void CopyTo(NativeList target) const {
        const int count = Count();
        for (int i = 0; i < count; ++i)
            target.AddRef() = (*this)[i];
    }

    Enumerator GetEnumerator() const {
        NATIVE_CHECK(SafeCheck());
        return Enumerator(_buffer);
    }
    detail::EnumeratorIterator<Enumerator> begin() const {
        return detail::EnumeratorIterator<Enumerator>(GetEnumerator());
    }
    detail::EnumeratorEnd end() const {
        return {};
    }

    // "Null" when not allocated, "Empty" without elements, else "Capacity=" c ",Count=" n "\n", then
    // "[index=" i ",value=" element "]\n" per position.
    std::string ToString() const {
        if (!isAllocated())
            return detail::kNullText;
        const int count = _buffer->count();
        if (count == 0)
            return detail::kEmptyText;
        std::string text = detail::CountLine(_buffer->capacity(), count);
        detail::AppendElementLines(text, count, [this](int i) { return (*this)[i]; });
        return text;
    }

private:
#ifdef NATIVE_DEBUG
    static void IndexValidate(int index, int length) {
        if (index < 0 || index >= length)
            throw std::out_of_range(kIndexOutOfRange);
    }
#endif
    template <class R> static int SizeOf(const R& source) {
        if (std::ranges::size(source) == 0)
            throw std::runtime_error(kCountIsZero);
        return static_cast<int>(std::ranges::size(source));
    }
};

template <class T> const NativeList<T> NativeList<T>::Null{};

} // namespace framework::Native::core
