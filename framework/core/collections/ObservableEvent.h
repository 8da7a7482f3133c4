// framework/core/collections/ObservableEvent.h
//
// ObservableEvent<Owner, Args...> — an event that only its Owner raises. Handlers are Delegates, so a handler
// is removed by value: Remove takes out the last equal one (a handler added twice runs twice and must be
// removed twice); removing an absent handler does nothing.
// Threads: Add and Remove may come from any thread; each replaces the whole handler list at once. Raising
// calls the handlers of the list as it was when the raise began, in the order they were added, on the
// raising thread. A throwing handler ends the raise; the error reaches the raiser.
#pragma once
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "framework/core/base/Delegate.h"

namespace Vorex::Core::Collections {

template <class Owner, class... Args> class ObservableEvent {
public:
    using Handler = Delegate<void(Args...)>;

    void Add(const Handler& handler) {
        std::lock_guard lock(m_mutex);
        auto next =
            m_handlers ? std::make_shared<std::vector<Handler>>(*m_handlers) : std::make_shared<std::vector<Handler>>();
        next->push_back(handler);
        m_handlers = std::move(next);
    }

    void Remove(const Handler& handler) {
        std::lock_guard lock(m_mutex);
        if (!m_handlers)
            return;
        for (std::size_t i = m_handlers->size(); i-- > 0;) {
            if ((*m_handlers)[i] == handler) {
                auto next = std::make_shared<std::vector<Handler>>(*m_handlers);
                next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
                m_handlers = next->empty() ? nullptr : std::move(next);
                return;
            }
        }
    }

private:
    friend Owner;

    // Drops every handler (the owner's reset).
    void Clear() {
        std::lock_guard lock(m_mutex);
        m_handlers = nullptr;
    }

    void Raise(Args... args) const {
        std::shared_ptr<const std::vector<Handler>> handlers;
        {
            std::lock_guard lock(m_mutex);
            handlers = m_handlers;
        }
        if (!handlers)
            return;
        for (const Handler& handler : *handlers)
            handler(args...);
    }

    mutable std::mutex m_mutex;
    std::shared_ptr<const std::vector<Handler>> m_handlers; // replaced, never changed in place
};

} // namespace Vorex::Core::Collections
