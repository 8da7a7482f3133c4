// platform/engine/detail/WalkCopy.h
//
// WalkCopy — the list as it was when a walk began, so that the walk's callees may add to or remove from the list
// itself. The copy goes into storage its owner keeps across walks, so a steady frame allocates nothing once that
// storage has grown; a walk begun while the storage is in use (a walk inside a walk of the same list) copies into
// storage of its own. The copy's references are dropped when the walk ends.
// Threads: the owner's (the engine's lists are main-thread only).
#pragma once
#include <vector>

namespace Platform::detail {

template <class T> class WalkCopy {
public:
    // Copying or moving an owner gives it storage of its own, never another walk's.
    struct Storage {
        std::vector<T> items;
        bool inUse = false;
        Storage() = default;
        Storage(const Storage&) {}
        Storage& operator=(const Storage&) { return *this; }
    };

    WalkCopy(Storage& storage, const std::vector<T>& source) {
        if (storage.inUse) {
            m_own.assign(source.begin(), source.end());
            m_items = &m_own;
            return;
        }
        storage.inUse = true;
        m_storage = &storage;
        storage.items.assign(source.begin(), source.end());
        m_items = &storage.items;
    }
    ~WalkCopy() {
        if (m_storage) {
            m_storage->items.clear();
            m_storage->inUse = false;
        }
    }
    WalkCopy(const WalkCopy&) = delete;
    WalkCopy& operator=(const WalkCopy&) = delete;

    typename std::vector<T>::iterator begin() { return m_items->begin(); }
    typename std::vector<T>::iterator end() { return m_items->end(); }

private:
    Storage* m_storage = nullptr;
    std::vector<T>* m_items = nullptr;
    std::vector<T> m_own;
};

} // namespace Platform::detail
