/*
 * Reduces an error word to its highest flag, or spells it out as text for logs, with no state kept
 * between calls.
 */
#include "framework/hotfix/unzip/IUnzipWorker.h"

#include <array>

namespace Vorex::Framework::Hotfix {

UnzipErrorFlags TopPriorityOf(UnzipErrorFlags flags) {
    auto value = static_cast<std::uint32_t>(flags);
    if (value == 0)
        return UnzipErrorFlags::None;
    int halvings = 0;
    // Each halving drops the lowest bit, so the count is the position of the highest one: 6 halves
    // to 3, then 1, and 1 << 2 gives 4, WrongArchive.
    while (value > 1) {
        value >>= 1;
        ++halvings;
    }
    return static_cast<UnzipErrorFlags>(1 << halvings);
}

std::string UnzipErrorFlagsName(UnzipErrorFlags flags) {
    static constexpr std::array<std::pair<std::int32_t, const char*>, 4> kNames = {
        {{1, "IOError"}, {2, "HardDiskFull"}, {4, "WrongArchive"}, {8, "ArchiveNotExist"}}};
    const auto value = static_cast<std::int32_t>(flags);
    if (value == 0)
        return "None";
    std::string text;
    std::int32_t named = 0;
    // 17 matches just bit 1, so named stays 1 and the result is "17".
    for (const auto& [bit, name] : kNames) {
        if (value & bit) {
            text += (text.empty() ? "" : ", ") + std::string(name);
            named |= bit;
        }
    }
    // Bits outside the enumeration print as the number, as a cast value does.
    return named == value ? text : std::to_string(value);
}

} // namespace Vorex::Framework::Hotfix
