// client/serialization/shared/Utf16.h
//
// The bridge between the project's UTF-8 strings and the UTF-16 code units that the stored format holds. Text the
// two forms cannot share is replaced, never dropped: each byte of a malformed UTF-8 sequence becomes U+FFFD, and so
// does each unpaired surrogate of UTF-16 text.
#pragma once
#include <string>
#include <string_view>

namespace Kavo::Shared::Util {

std::u16string ToUtf16(std::string_view utf8);
std::string ToUtf8(std::u16string_view utf16);

} // namespace Kavo::Shared::Util
