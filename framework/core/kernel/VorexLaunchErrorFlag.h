// framework/core/kernel/VorexLaunchErrorFlag.h
#pragma once
#include <cstdint>
#include <string>

namespace Vorex::Framework {

// Launch-error bits; launchers return a combination and the framework ORs them. 0 means success.
enum class VorexLaunchErrorFlag : std::int32_t {
    None = 0,
    CLEAR_OUTPACKAGE_ERROR = 1,
    COVERLY_INSTALLATION_ERROR = 2,
    COPY_FILE_INNER_TO_OUTER_ERROR = 4,
};

constexpr VorexLaunchErrorFlag operator|(VorexLaunchErrorFlag a, VorexLaunchErrorFlag b) {
    return static_cast<VorexLaunchErrorFlag>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}
constexpr VorexLaunchErrorFlag& operator|=(VorexLaunchErrorFlag& a, VorexLaunchErrorFlag b) {
    return a = a | b;
}
constexpr bool HasFlag(VorexLaunchErrorFlag value, VorexLaunchErrorFlag bit) {
    return (static_cast<std::int32_t>(value) & static_cast<std::int32_t>(bit)) != 0;
}

// The names of the set members in ascending order of value, joined by ", "; "None" for 0.
// Bits without a name are written as their number.
std::string ToString(VorexLaunchErrorFlag value);

} // namespace Vorex::Framework
