// client/serialization/shared/Hash.h
//
// The serializer's 32-bit string hash: it keys the type registries and, applied to a type's full name ("System.Int32"),
// is the type hash code written before each element of a reflected collection. The value is part of the stored
// format, so it must never change: start 1315423911 and, per UTF-16 code unit c, h ^= (h >> 2) + (h << 5) + c, the
// right shift arithmetic, all in 32 bits with wrap-around.
#pragma once
#include <cstdint>
#include <string_view>

#include "client/serialization/SerializationFwd.h"

namespace Kavo::Shared::Util {

class Hash {
public:
    static constexpr std::int32_t Seed = 1315423911;

    static std::int32_t GetStringHashCode(std::u16string_view key);
    // The hash of the UTF-16 code units of the UTF-8 text `key` (see Utf16.h for how bad bytes are read).
    static std::int32_t GetStringHashCode(std::string_view key);
    // The type hash code: GetStringHashCode of the type's full name. A null type raises NullReferenceException.
    // Defined with the type descriptor (model/TypeDescriptor.cpp), which keeps the hash: the helpers here stand
    // below the type model.
    static std::int32_t GetTypeHashCode(Serialization::Type type);
};

} // namespace Kavo::Shared::Util
