// framework/core/base/TextFormat.h
//
// Message patterns with numbered holes ("{0}", "{1}", ...), as the log and error texts are written.
// Threads: stateless.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/text/FormatText.h"

namespace Vorex::Core {

// The core's name for the platform's one filler (each "{i}" with an i-th argument replaced, in one pass).
inline std::string FormatNumbered(std::string_view pattern, std::initializer_list<std::string_view> args) {
    return Platform::FormatText(pattern, args);
}

} // namespace Vorex::Core
