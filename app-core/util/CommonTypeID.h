// app-core/util/CommonTypeID.h
//
// CommonTypeID — the common space of type ids, as unsigned 16-bit values: one TypeIDProvider for the process
// (CommonTypeIDProvider, made when first used). An id of 65,536 or more raises std::overflow_error (kOverflow)
// instead of being cut to 16 bits; that type keeps its id in the provider, so asking again fails again.
// CommonTypeIDOf<T> — T's common id, taken when first asked for, and the subtype test: whether the type with
// common id t2 is T itself, one of its interfaces (inherited ones too) or one of its base classes, the root
// included, as the type registry describes T. The bases' and interfaces' ids come from the common provider
// without the 16-bit check. The bit table is built once, on the first test.
// Threads: any thread.
#pragma once
#include <cstdint>
#include <vector>

#include "app-core/util/TypeIDProvider.h"

namespace OrbCore {

class CommonTypeIDProvider {
public:
    static TypeIDProvider& provider();
};

class CommonTypeID {
public:
    static constexpr const char* kOverflow = "common type id overflows 16 bits";

    static std::uint16_t GetTypeID(const Platform::Reflection::Type& type);
    template <class T> static std::uint16_t GetTypeID() { return GetTypeID(Platform::Reflection::TypeOf<T>()); }

    // The bits of the common ids of `type`, its interfaces and its base classes; (largest id + 1) bits.
    static std::vector<bool> BaseTypeBits(const Platform::Reflection::Type& type);
};

template <class T> class CommonTypeIDOf {
public:
    static std::uint16_t id() {
        static const std::uint16_t value = CommonTypeID::GetTypeID<T>();
        return value;
    }

    static bool S_IsSubTypeOf(int t2) {
        static const std::vector<bool> baseTypes =
            (id(), CommonTypeID::BaseTypeBits(Platform::Reflection::TypeOf<T>()));
        return t2 >= 0 && static_cast<std::size_t>(t2) < baseTypes.size() && baseTypes[static_cast<std::size_t>(t2)];
    }
};

} // namespace OrbCore
