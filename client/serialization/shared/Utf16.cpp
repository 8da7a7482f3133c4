/*
 * Converts text between UTF-8 and UTF-16 by handing both directions to the platform's converters,
 * keeping no state.
 */
#include "client/serialization/shared/Utf16.h"

#include "platform/text/Utf.h"

namespace Kavo::Shared::Util {

std::u16string ToUtf16(std::string_view utf8) {
    return Platform::Utf::ToUtf16(utf8);
}

std::string ToUtf8(std::u16string_view utf16) {
    return Platform::Utf::ToUtf8(utf16);
}

} // namespace Kavo::Shared::Util
