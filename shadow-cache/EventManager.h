// shadow-cache/EventManager.h
//
// EventManager — the shadow cache's synchronous publish-and-subscribe hub. Callbacks come in three shapes (no
// argument, one int, two ints), each a separate list per event type; a push runs the callbacks of its own shape
// in registration order, on the pushing thread, before it returns. A callback is identified by its function and
// its target together (EventHandler): the same function on the same target registers once, while any two
// different callbacks are kept apart even when a hash of them would collide. After OnDisable the cleared manager
// neither registers nor dispatches; the next Instance() is a fresh one.
// Threads: main thread only.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "shadow-cache/MemoryManager.h"
#include "shadow-cache/Singleton.h"

namespace ShadowCache {

enum class EEventType : std::int32_t {
    None = -1,
    SunDurationFinish = 0,
    SunDurationChanged = 1,
    TileIntervalFInish = 2,
    PlayerOutOfTile = 3,
    ReadyToRender = 4,
};

// What makes two callbacks the same: the target object and the function's own bytes.
struct CallbackIdentity {
    const void* target = nullptr;
    std::array<unsigned char, 2 * sizeof(void*)> function{};
    auto operator<=>(const CallbackIdentity&) const = default;
};

// A callback with its identity. Bind(target, &Type::Method) or Bind(&freeFunction) fill both.
template <class... Args> struct EventHandler {
    CallbackIdentity identity;
    std::function<void(Args...)> invoke;

    explicit operator bool() const { return static_cast<bool>(invoke); }

    template <class T, class M> static EventHandler Bind(T* target, M T::*method) {
        EventHandler handler;
        if (!target || !method)
            return handler;
        handler.identity.target = target;
        static_assert(sizeof(method) <= sizeof(handler.identity.function));
        std::memcpy(handler.identity.function.data(), &method, sizeof(method));
        handler.invoke = [target, method](Args... args) { (target->*method)(args...); };
        return handler;
    }
    static EventHandler Bind(void (*function)(Args...)) {
        EventHandler handler;
        if (!function)
            return handler;
        std::memcpy(handler.identity.function.data(), &function, sizeof(function));
        handler.invoke = function;
        return handler;
    }
};

template <class... Args> class EventCallback : public IRelease {
public:
    void AddCallback(const EventHandler<Args...>& callback) {
        if (!callback || !m_callbackDic || !m_idList)
            return;
        if (m_callbackDic->contains(callback.identity))
            return;
        m_callbackDic->emplace(callback.identity,
                               std::make_shared<const std::function<void(Args...)>>(callback.invoke));
        m_idList->push_back(callback.identity);
    }

    void RemoveCallback(const EventHandler<Args...>& callback) {
        if (!callback || !m_callbackDic || !m_idList)
            return;
        if (m_callbackDic->erase(callback.identity) == 0)
            return;
        auto it = std::find(m_idList->begin(), m_idList->end(), callback.identity);
        if (it != m_idList->end())
            m_idList->erase(it);
    }

    // The list is read again at each step, so a callback added during dispatch runs in the same dispatch.
    void Trigger(Args... args) {
        for (std::size_t index = 0; m_idList && index < m_idList->size(); ++index) {
            if (!m_callbackDic)
                return;
            auto it = m_callbackDic->find((*m_idList)[index]);
            if (it != m_callbackDic->end() && it->second && *it->second) {
                const auto invoke = it->second; // held: a callback may remove itself while it runs
                (*invoke)(args...);
            }
        }
    }

    void Release() override {
        MemoryManager::ReleaseList(m_idList);
        if (m_callbackDic)
            m_callbackDic->clear();
        m_callbackDic.reset();
    }

    std::size_t Count() const { return m_idList ? m_idList->size() : 0; }

private:
    std::shared_ptr<std::vector<CallbackIdentity>> m_idList = std::make_shared<std::vector<CallbackIdentity>>();
    using Invoke = std::shared_ptr<const std::function<void(Args...)>>;
    std::unique_ptr<std::map<CallbackIdentity, Invoke>> m_callbackDic =
        std::make_unique<std::map<CallbackIdentity, Invoke>>();
};

class EventManager : public Singleton<EventManager> {
public:
    using Callback0 = EventHandler<>;
    using Callback1 = EventHandler<int>;
    using Callback2 = EventHandler<int, int>;

    void RegisterEvent(EEventType type, const Callback0& callback) { Register(m_callbackDic, type, callback); }
    void RegisterEvent(EEventType type, const Callback1& callback) { Register(m_callbackDic1, type, callback); }
    void RegisterEvent(EEventType type, const Callback2& callback) { Register(m_callbackDic2, type, callback); }
    void UnregisterEvent(EEventType type, const Callback0& callback) { Unregister(m_callbackDic, type, callback); }
    void UnregisterEvent(EEventType type, const Callback1& callback) { Unregister(m_callbackDic1, type, callback); }
    void UnregisterEvent(EEventType type, const Callback2& callback) { Unregister(m_callbackDic2, type, callback); }

    void PushEvent(EEventType type) { Push(m_callbackDic, type); }
    void PushEvent(EEventType type, int a) { Push(m_callbackDic1, type, a); }
    void PushEvent(EEventType type, int a, int b) { Push(m_callbackDic2, type, a, b); }

    void OnDisable() override {
        Singleton::OnDisable();
        MemoryManager::ReleaseDic_IRel(m_callbackDic);
        MemoryManager::ReleaseDic_IRel(m_callbackDic1);
        MemoryManager::ReleaseDic_IRel(m_callbackDic2);
    }

private:
    template <class... A>
    using Dic = std::shared_ptr<std::unordered_map<EEventType, std::shared_ptr<EventCallback<A...>>>>;

    template <class... A> static void Register(Dic<A...>& dic, EEventType type, const EventHandler<A...>& callback) {
        if (!callback || !dic)
            return;
        auto& entry = (*dic)[type];
        if (!entry)
            entry = std::make_shared<EventCallback<A...>>();
        entry->AddCallback(callback);
    }
    template <class... A> static void Unregister(Dic<A...>& dic, EEventType type, const EventHandler<A...>& callback) {
        if (!callback || !dic)
            return;
        auto it = dic->find(type);
        if (it != dic->end() && it->second)
            it->second->RemoveCallback(callback);
    }
    template <class... A, class... V> static void Push(Dic<A...>& dic, EEventType type, V... args) {
        if (!dic)
            return;
        auto it = dic->find(type);
        if (it == dic->end() || !it->second)
            return;
        auto entry = it->second; // kept while its callbacks run, whatever they register
        entry->Trigger(args...);
    }

    Dic<> m_callbackDic = std::make_shared<std::unordered_map<EEventType, std::shared_ptr<EventCallback<>>>>();
    Dic<int> m_callbackDic1 = std::make_shared<std::unordered_map<EEventType, std::shared_ptr<EventCallback<int>>>>();
    Dic<int, int> m_callbackDic2 =
        std::make_shared<std::unordered_map<EEventType, std::shared_ptr<EventCallback<int, int>>>>();
};

} // namespace ShadowCache
