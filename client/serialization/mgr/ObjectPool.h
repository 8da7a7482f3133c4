// client/serialization/mgr/ObjectPool.h
//
// ObjectPool<T> — one process-wide stack of idle T objects per T (writers, readers, their byte buffers, the integer
// buffers of string splitting). Request pops the top object or makes a new T; Return pushes, with no size limit.
// A pooled object keeps its state (a buffer keeps its block and capacity).
// Threads: any thread; every call holds the pool's own (re-entrant) lock for a few instructions, so an object is
// handed to one caller at a time. A T whose constructor throws leaves the lock released.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>

#include "client/serialization/shared/UncheckedStack.h"
#include "platform/process/ProcessReset.h"

namespace Kavo::Shared::Mgr {

template <class T> class ObjectPool {
public:
    static std::unique_ptr<T> Request() {
        State& state = Shared();
        std::lock_guard lock(state.Lock);
        if (state.Pool.Count() > 0)
            return state.Pool.Pop();
        return std::make_unique<T>();
    }
    // The top object, still pooled, or null when the pool is empty (nothing is made).
    static T* Peak() {
        State& state = Shared();
        std::lock_guard lock(state.Lock);
        return state.Pool.Count() > 0 ? state.Pool.Peek().get() : nullptr;
    }
    // A null `obj` is dropped: pooling it would hand a later caller nothing.
    static void Return(std::unique_ptr<T> obj) {
        if (!obj)
            return;
        State& state = Shared();
        std::lock_guard lock(state.Lock);
        state.Pool.Push(std::move(obj));
    }
    static std::int32_t Count() {
        State& state = Shared();
        std::lock_guard lock(state.Lock);
        return state.Pool.Count();
    }

private:
    struct State {
        std::recursive_mutex Lock;
        UncheckedStack<std::unique_ptr<T>> Pool{3}; // under Lock
    };
    static State& Shared() {
        static State state;
        [[maybe_unused]] static const bool registered =
            Platform::ProcessReset::Register(Platform::ProcessReset::Layer::ClientSerialization, "ObjectPool", [] {
                std::lock_guard lock(state.Lock);
                state.Pool.Clear();
            });
        return state;
    }
};

} // namespace Kavo::Shared::Mgr
