// platform/bundles/detail/FormatText.h
//
// Fills "{0}", "{1}", ... of a message constant, each once, in order.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

namespace Platform::detail {

inline std::string FormatText(std::string text, std::initializer_list<std::string_view> values) {
    std::size_t i = 0;
    for (auto value : values) {
        const std::string token = "{" + std::to_string(i++) + "}";
        if (auto at = text.find(token); at != std::string::npos)
            text.replace(at, token.size(), value);
    }
    return text;
}

} // namespace Platform::detail
