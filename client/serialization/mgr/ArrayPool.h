// client/serialization/mgr/ArrayPool.h
//
// ArrayPool<T> — one process-wide pool of idle arrays of T per T, kept by exact length. Request(size) pops an array
// filed under `size` (resized to `size` when it was filed under another length) or makes a new one; Return files
// an array under a length, by default its own.
// Threads: any thread; every call holds the pool's own (re-entrant) lock.
#pragma once
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "client/serialization/shared/UncheckedStack.h"
#include "platform/process/ProcessReset.h"

namespace Kavo::Shared::Mgr {

template <class T> class ArrayPool {
public:
    static void CheckPool(std::int32_t size) {
        State& state = Shared();
        std::lock_guard lock(state.Lock);
        state.Pool.try_emplace(size);
    }
    // Contents of a reused array are what its last user left.
    static std::vector<T> Request(std::int32_t size) {
        State& state = Shared();
        std::lock_guard lock(state.Lock);
        auto& stack = state.Pool[size];
        if (stack.Count() > 0) {
            std::vector<T> array = stack.Pop();
            if (array.size() != static_cast<std::size_t>(size))
                array.resize(static_cast<std::size_t>(size));
            return array;
        }
        return std::vector<T>(static_cast<std::size_t>(size));
    }
    static void Return(std::int32_t size, std::vector<T> arr) {
        State& state = Shared();
        std::lock_guard lock(state.Lock);
        state.Pool[size].Push(std::move(arr));
    }
    static void Return(std::vector<T> arr) {
        const auto size = static_cast<std::int32_t>(arr.size());
        Return(size, std::move(arr));
    }

private:
    struct State {
        std::recursive_mutex Lock;
        std::unordered_map<std::int32_t, UncheckedStack<std::vector<T>>> Pool{3}; // under Lock
    };
    static State& Shared() {
        static State state;
        [[maybe_unused]] static const bool registered =
            Platform::ProcessReset::Register(Platform::ProcessReset::Layer::ClientSerialization, "ArrayPool", [] {
                std::lock_guard lock(state.Lock);
                state.Pool.clear();
            });
        return state;
    }
};

} // namespace Kavo::Shared::Mgr
