// framework/core/base/BridgeSlot.h
//
// BridgeSlot — one delegate slot of a bridge: filled at start-up, read from any thread. Reading takes a copy
// under the slot's lock and the call is made outside it, so a fill while a worker calls is no data race and a
// slow target holds nobody up. An empty slot raises the bridge's exception with its message; what the target
// throws passes through untouched.
// Every slot registers with the process reset under its name, at the layer of the bridge that holds it, so
// FreshProcess() empties it again.
#pragma once
#include <functional>
#include <mutex>
#include <utility>

#include "platform/process/ProcessReset.h"

namespace Vorex::Core {

template <class Signature> class BridgeSlot {
public:
    using Func = std::function<Signature>;

    BridgeSlot(Platform::ProcessReset::Layer layer, const char* name) {
        Platform::ProcessReset::Register(layer, name, [this] { Set(nullptr); });
    }

    void Set(Func func) {
        std::lock_guard lock(m_mutex);
        m_func = std::move(func);
    }

    // A copy of the filled delegate; raises Exception(message) when the slot is empty.
    template <class Exception> Func Take(const char* message) const {
        Func copy;
        {
            std::lock_guard lock(m_mutex);
            copy = m_func;
        }
        if (!copy)
            throw Exception(message);
        return copy;
    }

private:
    mutable std::mutex m_mutex;
    Func m_func; // under m_mutex
};

} // namespace Vorex::Core
