// native/core/containers/NativeLinkedList.h
//
// NativeLinkedList<T> — a doubly linked list of trivially copyable elements in unmanaged memory: a handle over
// a LinkedListBuffer whose nodes are entry-store slots (LinkedListEntry: own slot, prev, next, stamp), so a
// node never moves. Callers hold nodes through LinkedNode handles. Follows the handle protocol of INative.h.
// Differences from std::list:
// - Copies share the list; nothing is freed until Dispose. A capacity below 1 is refused.
// - Adds and removals at a node are constant time; growth doubles the slots by chaining, moving nothing.
// - A node handle is empty once its node is removed or the list cleared (its stamp differs from the list's
//   version). NOTE: the entry has no room for a generation, so when a later add reuses the slot, every old
//   handle of that slot is live again and refers to the new node. Handles of another list are not detected.
// - The Ref forms hand out the new node's value as its slot holds it (zeros, or a removed node's bytes).
// - begin/end walk the values from the head.
// Threads: none of its own (INative.h); a list, its copies and its node handles are used by one thread at a time.
#pragma once
#include <any>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "native/core/containers/ContainerExceptions.h"
#include "native/core/containers/EntryBuffer.h"
#include "native/core/containers/HashHelper.h"
#include "native/core/containers/INative.h"
#include "native/core/containers/detail/BufferHandle.h"
#include "native/core/containers/detail/ContainerText.h"
#include "native/core/containers/detail/EnumeratorIterator.h"
#include "native/core/memory/AllocatorManager.h"

namespace framework::Native::core {

struct LinkedListBuffer {
    EntryBuffer* _entries; // the nodes
    std::int32_t _version; // raised by every Clear; the stamp of nodes added since
    std::int32_t head;     // slot of the first node, -1 when empty
    std::int32_t tail;     // slot of the last node, -1 when empty

    int capacity() const { return _entries->capacity; }
    int count() const { return _entries->count(); }
    int version() const { return _version; }
    LinkedListEntry* headNode() { return GetNodeEntry(head); }
    LinkedListEntry* tailNode() { return GetNodeEntry(tail); }

    // `capacity` slots of `valueSize`-byte values, empty, version 0.
    void Init(int capacity, int valueSize, AllocatorType allocator);
    // Empties the list and raises the version, so every node handle becomes empty; capacity stays.
    void Clear();
    void Dispose();
    void AllocMore(int newCapacity, AllocatorType allocator);
    // A new node after (`addToNext`) or before `target`, or the only node when `target` is null; its slot in
    // `slot`.
    LinkedListEntry* AddNodeEntry(LinkedListEntry* target, bool addToNext, int& slot);
    bool RemoveNodeEntry(LinkedListEntry* entry);
    // The live node of `slot`, or null (also for -1).
    LinkedListEntry* GetNodeEntry(int slot) { return _entries->GetEntry<LinkedListEntry>(slot); }
};

static_assert(sizeof(LinkedListBuffer) == 24 && offsetof(LinkedListBuffer, _entries) == 0 &&
              offsetof(LinkedListBuffer, _version) == 8 && offsetof(LinkedListBuffer, head) == 12 &&
              offsetof(LinkedListBuffer, tail) == 16);

template <class T> class NativeLinkedList : public detail::BufferHandle<NativeLinkedList<T>, LinkedListBuffer> {
    using Base = detail::BufferHandle<NativeLinkedList<T>, LinkedListBuffer>;
    using Base::_allocator;
    using Base::_buffer;
    friend Base;
#ifdef NATIVE_DEBUG
    using Base::NullCheck;
    using Base::SafeCheck;
#endif
    static_assert(std::is_trivially_copyable_v<T>, "native lists hold trivially copyable elements");
    static_assert(alignof(T) <= 8, "native blocks are 8-byte aligned");

public:
    // Named here because the base depends on the template parameters.
    using Base::allocator;
    using Base::isAllocated;
    using Base::ToPtr;

    static constexpr const char* kTargetEmpty = "NativeLinkedList Add with target is empty";
    static constexpr const char* kLinkedNode = "LinkedNode";
    static constexpr const char* kLinkText = "[{0}]->";

    // A handle of one node (see the NOTE above).
    class LinkedNode {
    public:
        static const LinkedNode Empy;

        constexpr LinkedNode() = default;
        LinkedNode(LinkedListBuffer* list, LinkedListEntry* entry) : _list(list), _currentEntry(entry) {}

        bool IsEmpty() const { return !_list || !_currentEntry || _currentEntry->hash() != _list->_version; }
        // std::logic_error(kLinkedNode) for an empty handle.
        T& GetValue() const {
            if (IsEmpty())
                throw std::logic_error(kLinkedNode);
            return *reinterpret_cast<T*>(reinterpret_cast<std::uint8_t*>(_currentEntry) + LinkedListEntry::HEADER);
        }
        LinkedNode prevNode() const { return Neighbour(_currentEntry ? _currentEntry->prev : -1); }
        LinkedNode nextNode() const { return Neighbour(_currentEntry ? _currentEntry->next() : -1); }
        bool operator==(const LinkedNode&) const = default;

    private:
        friend class NativeLinkedList;
        LinkedNode Neighbour(int slot) const {
            if (IsEmpty())
                return {};
            return {_list, _list->GetNodeEntry(slot)};
        }

        LinkedListBuffer* _list = nullptr;
        LinkedListEntry* _currentEntry = nullptr;
    };

    class Iterator {
    public:
        using difference_type = std::ptrdiff_t;
        using value_type = T;
        Iterator() = default;
        explicit Iterator(LinkedNode node) : m_node(node) {}
        T& operator*() const { return m_node.GetValue(); }
        Iterator& operator++() {
            m_node = m_node.nextNode();
            return *this;
        }
        void operator++(int) { ++*this; }
        friend bool operator==(const Iterator& it, detail::EnumeratorEnd) { return it.m_node.IsEmpty(); }

    private:
        LinkedNode m_node;
    };

    static const NativeLinkedList Null;

    constexpr NativeLinkedList() = default;
    // An empty list of `capacity` slots. NativeArgumentOutOfRangeException ("capacity", "must be > 0"), nothing
    // allocated, when `capacity` < 1.
    NativeLinkedList(int capacity, AllocatorType allocator) {
        detail::RequirePositiveCapacity(capacity);
        this->Create(allocator,
                     [&](LinkedListBuffer& buffer) { buffer.Init(capacity, static_cast<int>(sizeof(T)), allocator); });
    }

    int Count() const {
        NATIVE_CHECK(SafeCheck());
        return _buffer->count();
    }
    int Capacity() const {
        NATIVE_CHECK(SafeCheck());
        return _buffer->capacity();
    }
    LinkedNode HeadNode() const {
        NATIVE_CHECK(SafeCheck());
        return Wrap(_buffer->headNode());
    }
    LinkedNode TailNode() const {
        NATIVE_CHECK(SafeCheck());
        return Wrap(_buffer->tailNode());
    }

    LinkedNode AddLast(const T& value) {
        return Stored(AddLastRef(), value);
    }
    LinkedNode AddLastRef() {
        return AddAt(TailNode(), true, false);
    }
    // After `targetNode`; std::runtime_error(kTargetEmpty), list unchanged, for an empty target.
    LinkedNode AddLast(const T& value, LinkedNode targetNode) {
        return Stored(AddLastRef(targetNode), value);
    }
    LinkedNode AddLastRef(LinkedNode targetNode) {
        return AddAt(targetNode, true, true);
    }
    LinkedNode AddFirst(const T& value) {
        return Stored(AddFirstRef(), value);
    }
    LinkedNode AddFirstRef() {
        return AddAt(HeadNode(), false, false);
    }
    // Before `targetNode`; std::runtime_error(kTargetEmpty), list unchanged, for an empty target.
    LinkedNode AddFirst(const T& value, LinkedNode targetNode) {
        return Stored(AddFirstRef(targetNode), value);
    }
    LinkedNode AddFirstRef(LinkedNode targetNode) {
        return AddAt(targetNode, false, true);
    }

    // Nothing for an empty handle.
    void RemoveNode(LinkedNode node) {
        if (node.IsEmpty())
            return;
        _buffer->RemoveNodeEntry(node._currentEntry);
    }
    // The first node from the head whose value equals `value`, or Empy.
    LinkedNode Find(const T& value) const {
        for (LinkedNode node = HeadNode(); !node.IsEmpty(); node = node.nextNode()) {
            if (HashHelper::KeyEquals(node.GetValue(), value))
                return node;
        }
        return {};
    }
    void Remove(const T& value) {
        RemoveNode(Find(value));
    }
    void Clear() {
        NATIVE_CHECK(SafeCheck());
        _buffer->Clear();
    }

    Iterator begin() const {
        return Iterator(HeadNode());
    }
    detail::EnumeratorEnd end() const {
        return {};
    }

    // "Null" when not allocated, "Empty" without nodes, else "[" value "]->" per node from the head, then "Null".
    std::string ToString() const {
        if (!isAllocated())
            return detail::kNullText;
        if (_buffer->count() == 0)
            return detail::kEmptyText;
        std::string text;
        for (const T& value : *this)
            text += Format(kLinkText, detail::ElementText(value));
        return text + detail::kNullText;
    }

private:
    LinkedNode Wrap(LinkedListEntry* entry) const {
        return entry ? LinkedNode(_buffer, entry) : LinkedNode();
    }
    static LinkedNode Stored(LinkedNode node, const T& value) {
        node.GetValue() = value;
        return node;
    }
    // `target` is the tail or head (empty when the list is) unless `given`.
    LinkedNode AddAt(LinkedNode target, bool addToNext, bool given) {
        NATIVE_CHECK(SafeCheck());
        if (given && target.IsEmpty())
            throw std::runtime_error(kTargetEmpty);
        if (_buffer->count() == _buffer->capacity())
            _buffer->AllocMore(_buffer->capacity() * 2, allocator());
        int slot = -1;
        LinkedListEntry* entry =
            _buffer->AddNodeEntry(target.IsEmpty() ? nullptr : target._currentEntry, addToNext, slot);
        return LinkedNode(_buffer, entry);
    }
};

template <class T> const NativeLinkedList<T> NativeLinkedList<T>::Null{};
template <class T> const typename NativeLinkedList<T>::LinkedNode NativeLinkedList<T>::LinkedNode::Empy{};

} // namespace framework::Native::core
