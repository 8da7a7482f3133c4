// framework/core/pool/ObjectPool.h
//
// ObjectPool<T> — a stack of reusable elements with optional get and release hooks. Get pops the top element
// (or makes one with T's default constructor); Release pushes an element back. Only the top of the stack is
// checked for a repeated release, so an element released twice with others in between is pooled twice.
// Threads: one thread; ThreadSafeObjectPool is the locked form.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/log/Log.h"

namespace Vorex::Core {

inline constexpr const char* kObjectPoolReleasedTwiceMessage =
    "Internal error. Trying to destroy object that is already released to pool.";
inline constexpr const char* kObjectPoolNullReleaseMessage = "ObjectPool: cannot release a null element";

template <class T> class ObjectPool {
public:
    using Hook = std::function<void(const std::shared_ptr<T>&)>;

    explicit ObjectPool(Hook actionOnGet = {}, Hook actionOnRelease = {})
        : m_actionOnGet(std::move(actionOnGet)), m_actionOnRelease(std::move(actionOnRelease)) {}

    // The top element, or a new one (countAll + 1); the get hook runs on it.
    std::shared_ptr<T> Get() {
        std::shared_ptr<T> element;
        if (m_stack.empty()) {
            element = std::make_shared<T>();
            ++m_countAll;
        } else {
            element = std::move(m_stack.back());
            m_stack.pop_back();
        }
        if (m_actionOnGet)
            m_actionOnGet(element);
        return element;
    }

    // Logs an error when `element` is already the top of the stack, then runs the release hook and pushes it
    // in every case. A null element is refused with an error and not pooled (Get would hand it out).
    void Release(std::shared_ptr<T> element) {
        if (!element) {
            Platform::Log::Error(kObjectPoolNullReleaseMessage);
            return;
        }
        if (!m_stack.empty() && m_stack.back() == element)
            Platform::Log::Error(kObjectPoolReleasedTwiceMessage);
        if (m_actionOnRelease)
            m_actionOnRelease(element);
        m_stack.push_back(std::move(element));
    }

    int countAll() const { return m_countAll; }
    int countActive() const { return m_countAll - countInactive(); }
    int countInactive() const { return static_cast<int>(m_stack.size()); }

private:
    std::vector<std::shared_ptr<T>> m_stack;
    Hook m_actionOnGet;
    Hook m_actionOnRelease;
    int m_countAll = 0;
};

} // namespace Vorex::Core
