// framework/core/base/Singleton.h
//
// Singleton<T> — base of process-wide single instances: class Timers : public Vorex::Singleton<Timers>.
// Instance() makes the instance with T's default constructor on first use, exactly once even when first
// called from several threads, and keeps it for the process (never destroyed, so it outlives static teardown).
// Constructing another T once the instance exists raises VorexException with kRepeatedCreationMessage.
// Existing() gives the instance once made, else null, without making it (for resets of process-wide state).
// Threads: Instance() from any thread; what T does with itself is T's business.
#pragma once
#include <atomic>

#include "framework/core/base/VorexException.h"

namespace Vorex {

inline constexpr const char* kSingletonRepeatedCreationMessage =
    "You have tried to create a new singleton class where you should have instanced it. Replace your \"new "
    "class()\" with \"class.Instance\"";

template <class T> class Singleton {
public:
    static T& Instance() {
        // A function-local static is initialised once, thread-safely.
        static T* instance = [] {
            T* made = new T();
            s_instance.store(made, std::memory_order_release);
            return made;
        }();
        return *instance;
    }

    static T* Existing() { return s_instance.load(std::memory_order_acquire); }

    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

protected:
    Singleton() {
        if (s_instance.load(std::memory_order_acquire) != nullptr)
            throw VorexException(kSingletonRepeatedCreationMessage);
    }
    ~Singleton() = default;

private:
    inline static std::atomic<T*> s_instance{nullptr};
};

} // namespace Vorex
