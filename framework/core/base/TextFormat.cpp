#include "framework/core/base/TextFormat.h"

namespace Vorex::Core {

std::string FormatNumbered(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::string text(pattern);
    std::size_t index = 0;
    for (const std::string_view arg : args) {
        const std::string hole = "{" + std::to_string(index++) + "}";
        if (const auto at = text.find(hole); at != std::string::npos)
            text.replace(at, hole.size(), arg);
    }
    return text;
}

} // namespace Vorex::Core
