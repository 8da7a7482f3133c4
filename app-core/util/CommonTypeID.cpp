/*
 * Narrows the ids of one process-wide provider to 16 bits, and turns a type's ancestry into a bit
 * table indexed by those ids, which CommonTypeIDOf tests against.
 */
#include "app-core/util/CommonTypeID.h"

#include <algorithm>
#include <stdexcept>

namespace OrbCore {

TypeIDProvider& CommonTypeIDProvider::provider() {
    static TypeIDProvider common;
    return common;
}

std::uint16_t CommonTypeID::GetTypeID(const Platform::Reflection::Type& type) {
    const std::int32_t id = CommonTypeIDProvider::provider().GetTypeID(type);
    if (id < 0 || id > 0xFFFF)
        throw std::overflow_error(kOverflow);
    return static_cast<std::uint16_t>(id);
}

std::vector<bool> CommonTypeID::BaseTypeBits(const Platform::Reflection::Type& type) {
    TypeIDProvider& common = CommonTypeIDProvider::provider();
    std::vector<std::int32_t> ids{common.GetTypeID(type)};
    for (const Platform::Reflection::Type* contract : type.GetInterfaces())
        ids.push_back(common.GetTypeID(*contract));
    for (const Platform::Reflection::Type* base = type.BaseType(); base != nullptr; base = base->BaseType())
        ids.push_back(common.GetTypeID(*base));
    // The list holds at least the type's own id, so max_element has an element to point at. Ids 3,
    // 7 and 1 give 8 bits, with 1, 3 and 7 set.
    std::vector<bool> bits(static_cast<std::size_t>(*std::max_element(ids.begin(), ids.end())) + 1, false);
    for (std::int32_t id : ids)
        bits[static_cast<std::size_t>(id)] = true;
    return bits;
}

} // namespace OrbCore
