// shadow-cache/Singleton.h
//
// Singleton — the resettable base of every shadow-cache manager: Instance() makes T on first access and returns
// the same object until OnDisable() clears the slot; the next Instance() is then a fresh T. A manager's own
// OnDisable calls this one first and then drops what it holds; the cleared object is kept alive until the next
// reset of the same slot, so a manager may finish its own OnDisable after clearing its slot.
// Threads: main thread only (nothing is locked).
#pragma once
#include <memory>

namespace ShadowCache {

template <class T> class Singleton {
public:
    virtual ~Singleton() = default;

    static T& Instance() {
        if (!m_instance)
            m_instance = std::make_unique<T>();
        return *m_instance;
    }
    // Whether a live instance is in the slot (does not create one).
    static bool HasInstance() { return m_instance != nullptr; }

    virtual void OnDisable() {
        if (m_instance.get() == this)
            m_retired = std::move(m_instance);
    }

protected:
    Singleton() = default;

private:
    static inline std::unique_ptr<T> m_instance;
    static inline std::unique_ptr<T> m_retired; // the last cleared instance, alive while its OnDisable finishes
};

} // namespace ShadowCache
