// framework/core/collections/ObservableList.h
//
// ObservableList<T> — an indexed list that tells its subscribers about every addition, removal, replacement
// and clearing. Handlers run synchronously on the caller's thread, after the list has changed: first the
// specific event (onAdded, onRemoved, onReplaced, onCleared), then onChanged. A change that changes nothing
// (storing an equal element, removing an absent one, clearing an empty list, RemoveAt at or past Count())
// notifies nobody. Handlers receive copies, so they may change the list. A bad index raises
// ArgumentOutOfRangeException("index") before anything changes. Elements compare with operator==. Threads: the list
// operations are for one thread; subscribing and unsubscribing may come from any thread.
#pragma once
#include <algorithm>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "framework/core/base/Exceptions.h"
#include "framework/core/collections/IObservableList.h"
#include "framework/core/collections/ObservableEvent.h"

namespace Vorex::Core::Collections {

template <class T> class ObservableList : public IObservableList<T> {
public:
    static constexpr const char* InvalidOffLenMessage = "Argument_InvalidOffLen";

    ObservableEvent<ObservableList> onChanged;
    ObservableEvent<ObservableList> onCleared;
    ObservableEvent<ObservableList, const T&> onAdded;
    ObservableEvent<ObservableList, const T&> onRemoved;
    ObservableEvent<ObservableList, int, const T&> onReplaced; // (index, new element)

    int Count() const { return static_cast<int>(m_list.size()); }
    bool IsReadOnly() const { return false; }

    // The indexer read.
    const T& operator[](int index) const { return m_list[CheckedIndex(index, m_list.size())]; }

    // The indexer store. When the stored element differs from the old one: onReplaced(index, value), then
    // onChanged.
    void Set(int index, T value) {
        T& slot = m_list[CheckedIndex(index, m_list.size())];
        if (slot == value)
            return;
        slot = value;
        onReplaced.Raise(index, value); // a local: handlers may change the list
        onChanged.Raise();
    }

    void Add(T item) {
        m_list.push_back(item);
        onAdded.Raise(item);
        onChanged.Raise();
    }

    // `index` may equal Count() (append).
    void Insert(int index, T item) {
        const std::size_t at = CheckedIndex(index, m_list.size() + 1);
        m_list.insert(m_list.begin() + static_cast<std::ptrdiff_t>(at), item);
        onAdded.Raise(item);
        onChanged.Raise();
    }

    // Removes the first element equal to `item`; false, notifying nobody, when there is none.
    bool Remove(const T& item) {
        auto it = std::find(m_list.begin(), m_list.end(), item);
        if (it == m_list.end())
            return false;
        T removed = std::move(*it);
        m_list.erase(it);
        onRemoved.Raise(removed);
        onChanged.Raise();
        return true;
    }

    // An index at or past Count() does nothing; a negative one raises ArgumentOutOfRangeException("index").
    void RemoveAt(int index) {
        if (index < 0)
            throw ArgumentOutOfRangeException("index");
        if (static_cast<std::size_t>(index) >= m_list.size())
            return;
        T removed = std::move(m_list[static_cast<std::size_t>(index)]);
        m_list.erase(m_list.begin() + index);
        onRemoved.Raise(removed);
        onChanged.Raise();
    }

    void Clear() {
        if (m_list.empty())
            return;
        m_list.clear();
        onCleared.Raise();
        onChanged.Raise();
    }

    bool Contains(const T& item) const { return std::find(m_list.begin(), m_list.end(), item) != m_list.end(); }

    // -1 when absent.
    int IndexOf(const T& item) const {
        auto it = std::find(m_list.begin(), m_list.end(), item);
        return it == m_list.end() ? -1 : static_cast<int>(it - m_list.begin());
    }

    // An arrayIndex below 0 or past the array raises ArgumentOutOfRangeException("arrayIndex"); too little
    // room after it raises ArgumentException(InvalidOffLenMessage).
    void CopyTo(std::span<T> array, int arrayIndex) const {
        if (arrayIndex < 0 || static_cast<std::size_t>(arrayIndex) > array.size())
            throw ArgumentOutOfRangeException("arrayIndex");
        if (array.size() - static_cast<std::size_t>(arrayIndex) < m_list.size())
            throw ArgumentException(InvalidOffLenMessage);
        std::copy(m_list.begin(), m_list.end(), array.begin() + arrayIndex);
    }

    typename std::vector<T>::const_iterator begin() const { return m_list.begin(); }
    typename std::vector<T>::const_iterator end() const { return m_list.end(); }

    // The interface's event is not supported: both raise NotImplementedException.
    void AddOnReplaced(const typename IObservableList<T>::ReplacedHandler&) override {
        throw NotImplementedException();
    }
    void RemoveOnReplaced(const typename IObservableList<T>::ReplacedHandler&) override {
        throw NotImplementedException();
    }

private:
    static std::size_t CheckedIndex(int index, std::size_t limit) {
        if (index < 0 || static_cast<std::size_t>(index) >= limit)
            throw ArgumentOutOfRangeException("index");
        return static_cast<std::size_t>(index);
    }

    std::vector<T> m_list;
};

} // namespace Vorex::Core::Collections
