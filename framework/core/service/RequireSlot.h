// framework/core/service/RequireSlot.h
#pragma once
#include <stdexcept>

namespace Vorex::Core::Service {

// The registries' rule for an unfilled slot: raise a general error with the slot's fixed message.
template <class T> const T& RequireSlot(const T& slot, const char* message) {
    if (!slot)
        throw std::runtime_error(message);
    return slot;
}

} // namespace Vorex::Core::Service
