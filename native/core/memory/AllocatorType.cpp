/*
 * Gives a kind's text for messages; the switch has no default, so a value outside the enumerators
 * reaches the last line, as -1 does, giving "-1".
 */
#include "native/core/memory/AllocatorType.h"

namespace framework::Native::core {

std::string ToString(AllocatorType type) {
    switch (type) {
    case AllocatorType::None:
        return "None";
    case AllocatorType::System:
        return "System";
    case AllocatorType::Persistent:
        return "Persistent";
    case AllocatorType::Temp:
        return "Temp";
    case AllocatorType::Invalidate:
        return "Invalidate";
    }
    return std::to_string(static_cast<std::int32_t>(type));
}

} // namespace framework::Native::core
