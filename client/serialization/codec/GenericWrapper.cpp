/*
 * Fills a message template: the first {0} gives way to the value, and a template without one comes
 * back unchanged.
 */
#include "client/serialization/codec/GenericWrapper.h"

namespace Kavo::Serialization::detail {

std::string FillFormat(const char* format, const std::string& value) {
    std::string text = format;
    static constexpr std::string_view kPlace = "{0}";
    if (const std::size_t at = text.find(kPlace); at != std::string::npos)
        text.replace(at, kPlace.size(), value);
    return text;
}

} // namespace Kavo::Serialization::detail
