// platform/ui/UIEvent.h
//
// UIEvent<Args...> — the engine's persistent event with 0 or 1 argument, as UI components expose them
// (a button's click, a slider's value change). Listeners run in the order they were added; AddListener
// returns an id for RemoveListener. The walk rules are those of CallbackList (platform/engine/CallbackList.h):
// a listener added during Invoke first runs on the next one, one removed during it is skipped, a throwing one
// is logged and the others still run.
// Threads: main thread only.
#pragma once
#include <functional>

#include "platform/engine/CallbackList.h"

namespace Platform {

template <class... Args>
requires(sizeof...(Args) <= 1) class UIEvent {
public:
    using Listener = std::function<void(Args...)>;

    int AddListener(Listener listener) { return m_listeners.Add(std::move(listener)); }
    bool RemoveListener(int id) { return m_listeners.Remove(id); }
    void RemoveAllListeners() { m_listeners.Clear(); }
    std::size_t ListenerCount() const { return m_listeners.Count(); }
    void Invoke(Args... args) { m_listeners.Invoke(args...); }

private:
    CallbackList<Args...> m_listeners;
};

} // namespace Platform
