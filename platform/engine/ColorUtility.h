// platform/engine/ColorUtility.h
//
// ColorUtility — the engine's HTML colour strings: '#' followed by 3, 4, 6 or 8 hexadecimal digits (RGB, RGBA,
// RRGGBB, RRGGBBAA), or one of the engine's colour names (case-insensitive).
// Threads: any.
#pragma once
#include <optional>
#include <string_view>

#include "platform/engine/Math.h"

namespace Platform {

class ColorUtility {
public:
    // None when the text is no colour string.
    static std::optional<Color> TryParseHtmlString(std::string_view text);
};

} // namespace Platform
