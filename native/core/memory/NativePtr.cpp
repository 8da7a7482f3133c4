#include "native/core/memory/NativePtr.h"

#include <cinttypes>
#include <cstdio>

namespace framework::Native::core {

std::string NativePtr::ToString() const {
    char text[24];
    std::snprintf(text, sizeof text, "%" PRIX64, static_cast<std::uint64_t>(ToInt64()));
    return text;
}

} // namespace framework::Native::core
