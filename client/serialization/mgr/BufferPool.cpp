/*
 * Lends idle byte arrays from a single process-wide stack, handing ownership to the caller by move
 * and taking it back through ReturnBuffer. The copying overloads both draw on RequestBuffer(size)
 * and then fill the front of what they get.
 */
#include "client/serialization/mgr/BufferPool.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "client/serialization/shared/UncheckedStack.h"
#include "platform/process/ProcessReset.h"

namespace Kavo::Shared::Mgr {
namespace {

struct State {
    std::recursive_mutex lock;
    UncheckedStack<std::vector<std::uint8_t>> Buffers{3}; // under lock
};

// A function-local static is built on first use, so callers running during static initialisation
// find it ready.
State& Shared() {
    static State state;
    return state;
}

[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::ClientSerialization, "BufferPool", [] {
        // Frees the idle arrays only; those on loan belong to their holders.
        std::lock_guard lock(Shared().lock);
        Shared().Buffers.Clear();
    });

} // namespace

std::vector<std::uint8_t> BufferPool::RequestBuffer(std::int32_t size) {
    {
        State& state = Shared();
        std::lock_guard lock(state.lock);
        // Peek and Pop share one lock hold, so the array measured is the one taken. With 64 bytes
        // on top, a request for 100 allocates, even if a longer array lies beneath.
        if (state.Buffers.Count() > 0 && static_cast<std::int64_t>(state.Buffers.Peek().size()) >= size)
            return state.Buffers.Pop();
    }
    return std::vector<std::uint8_t>(static_cast<std::size_t>(size));
}

std::vector<std::uint8_t> BufferPool::RequestBuffer(std::span<const std::uint8_t> original) {
    std::vector<std::uint8_t> buffer = RequestBuffer(static_cast<std::int32_t>(original.size()));
    std::copy(original.begin(), original.end(), buffer.begin());
    return buffer;
}

std::vector<std::uint8_t> BufferPool::RequestBuffer(std::int32_t len, std::span<const std::uint8_t> original) {
    std::vector<std::uint8_t> buffer = RequestBuffer(len);
    // An original of 10 with len 4 copies 4 bytes; one of 4 with len 10 also copies 4, and the
    // rest is not cleared.
    const std::size_t count = std::min(original.size(), static_cast<std::size_t>(std::max(len, 0)));
    std::copy_n(original.begin(), count, buffer.begin());
    return buffer;
}

void BufferPool::ReturnBuffer(std::vector<std::uint8_t> buffer) {
    State& state = Shared();
    std::lock_guard lock(state.lock);
    state.Buffers.Push(std::move(buffer));
}

} // namespace Kavo::Shared::Mgr
