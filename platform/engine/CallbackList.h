// platform/engine/CallbackList.h
//
// CallbackList<Args...> — an ordered list of callbacks for engine events (scene loaded, low memory, ...).
// Callbacks run in the order they were added. Add returns an id; Remove(id) takes it out.
// A walk works on the list as it was when Invoke began: a callback added during the walk first runs on the
// next Invoke, a callback removed during the walk is skipped if it has not run yet. A throwing callback is
// logged at exception level and the walk goes on with the next one.
// Threads: main thread only (no locking), like the events it carries.
#pragma once
#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/engine/detail/WalkCopy.h"
#include "platform/log/Log.h"

namespace Platform {

template <class... Args> class CallbackList {
public:
    using Callback = std::function<void(Args...)>;

    // Returns an id (> 0) for Remove. An empty callback is refused with 0.
    int Add(Callback callback) {
        if (!callback)
            return 0;
        int id = m_nextId++;
        m_entries.push_back(std::make_shared<Entry>(Entry{id, std::move(callback), true}));
        return id;
    }

    // Returns false when `id` is not (or no longer) in the list.
    bool Remove(int id) {
        auto it = std::find_if(m_entries.begin(), m_entries.end(), [id](const auto& e) { return e->id == id; });
        if (it == m_entries.end())
            return false;
        (*it)->live = false;
        m_entries.erase(it);
        return true;
    }

    void Invoke(Args... args) {
        detail::WalkCopy<std::shared_ptr<Entry>> walk(m_walk, m_entries); // entries removed meanwhile are marked dead
        for (auto& entry : walk) {
            if (!entry->live)
                continue;
            try {
                entry->callback(args...);
            } catch (const std::exception& e) {
                Log::Exception(e);
            } catch (...) {
                Log::Exception("Unknown exception in an event callback");
            }
        }
    }

    void Clear() {
        for (auto& e : m_entries)
            e->live = false;
        m_entries.clear();
    }

    std::size_t Count() const { return m_entries.size(); }
    bool Empty() const { return m_entries.empty(); }

private:
    struct Entry {
        int id;
        Callback callback;
        bool live;
    };
    std::vector<std::shared_ptr<Entry>> m_entries;
    typename detail::WalkCopy<std::shared_ptr<Entry>>::Storage m_walk;
    int m_nextId = 1;
};

} // namespace Platform
