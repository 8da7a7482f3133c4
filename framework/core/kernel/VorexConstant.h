// framework/core/kernel/VorexConstant.h
#pragma once
#include <cstdint>

namespace Vorex::Core {

// Holds binary byte sizes as signed 32-bit values, where GB is 2^30 and 2 * GB no longer fits,
// plus two name suffixes.
struct VorexConstant {
    static constexpr std::int32_t KB = 1024;
    static constexpr std::int32_t MB = 1048576;
    static constexpr std::int32_t GB = 1073741824;
    static constexpr const char* LuaByte64Extension = ".64bytes";
    static constexpr const char* LuaByte32Extension = ".32bytes";
};

} // namespace Vorex::Core
