// framework/hotfix/service/HotfixEvent.h
//
// HotfixEvent — one lifecycle event of the update service: a multicast list of handlers with add, remove (the most
// recent equal one) and invoke. Invoke calls every handler in the order added and swallows what a handler throws,
// so the pipeline goes on whatever a listener does.
// Threads: main thread.
#pragma once
#include <algorithm>
#include <exception>
#include <vector>

#include "framework/core/base/Delegate.h"
#include "platform/log/Log.h"

namespace Vorex::Framework::Hotfix {

template <class... Args> class HotfixEvent {
public:
    using Handler = Core::Delegate<void(Args...)>;

    void Regist(const Handler& handler) { m_handlers.push_back(handler); }
    void Unregist(const Handler& handler) {
        const auto it = std::find(m_handlers.rbegin(), m_handlers.rend(), handler);
        if (it != m_handlers.rend())
            m_handlers.erase(std::next(it).base());
    }
    bool Empty() const { return m_handlers.empty(); }
    void Invoke(Args... args) const {
        const std::vector<Handler> handlers = m_handlers; // a handler may change the list
        for (const Handler& handler : handlers) {
            try {
                handler(args...);
            } catch (const std::exception& e) {
                Platform::Log::Exception(e);
            } catch (...) {
            }
        }
    }

private:
    std::vector<Handler> m_handlers;
};

} // namespace Vorex::Framework::Hotfix
