#include "client/serialization/shared/Hash.h"

#include "client/serialization/shared/Exceptions.h"
#include "client/serialization/shared/Utf16.h"

namespace Kavo::Shared::Util {

std::int32_t Hash::GetStringHashCode(std::u16string_view key) {
    auto h = static_cast<std::uint32_t>(Seed);
    for (char16_t c : key) {
        const auto shifted = static_cast<std::uint32_t>(static_cast<std::int32_t>(h) >> 2);
        h ^= shifted + (h << 5) + c;
    }
    return static_cast<std::int32_t>(h);
}

std::int32_t Hash::GetStringHashCode(std::string_view key) {
    return GetStringHashCode(ToUtf16(key));
}

} // namespace Kavo::Shared::Util
