/*
 * Turns a combination of flag bits into text by walking a fixed name table, gathering both the
 * joined names and the bits they cover. The names are returned only if they account for the whole
 * value.
 */
#include "framework/core/kernel/VorexLaunchErrorFlag.h"

namespace Vorex::Framework {

std::string ToString(VorexLaunchErrorFlag value) {
    static constexpr struct {
        VorexLaunchErrorFlag bit;
        const char* name;
    } kNames[] = {
        {VorexLaunchErrorFlag::CLEAR_OUTPACKAGE_ERROR, "CLEAR_OUTPACKAGE_ERROR"},
        {VorexLaunchErrorFlag::COVERLY_INSTALLATION_ERROR, "COVERLY_INSTALLATION_ERROR"},
        {VorexLaunchErrorFlag::COPY_FILE_INNER_TO_OUTER_ERROR, "COPY_FILE_INNER_TO_OUTER_ERROR"},
    };
    auto bits = static_cast<std::int32_t>(value);
    if (bits == 0)
        return "None";
    std::string text;
    std::int32_t named = 0;
    for (auto& entry : kNames) {
        if (HasFlag(value, entry.bit)) {
            if (!text.empty())
                text += ", ";
            text += entry.name;
            // For 5 this ends as 1 | 4 and both names are returned; for 9 it stays at 1, so the
            // collected text is dropped in favour of "9".
            named |= static_cast<std::int32_t>(entry.bit);
        }
    }
    // A value with bits outside the named ones is written as a number, as enumerations format.
    if (named != bits)
        return std::to_string(bits);
    return text;
}

} // namespace Vorex::Framework
