/*
 * Builds component type descriptions and raises the errors for ids and tags out of range. Both
 * factories validate before filling in a description, and type names are looked up through
 * TypeUtility by id on each call.
 */
#include "ecs/ComponentType.h"

#include <stdexcept>

#include "ecs/TypeUtility.h"
#include "native/core/memory/CompositeFormat.h"

namespace ECS {

void ComponentType::RaiseIdOutOfRange(int typeId) {
    throw std::out_of_range(framework::Native::core::Format(kTypeIdOutOfRange, typeId));
}

void ComponentType::RaiseTagOutOfRange(int tagIndex) {
    throw std::out_of_range(framework::Native::core::Format(kTagOutOfRange, tagIndex));
}

ComponentType ComponentType::Create(std::uint16_t typeId, std::uint16_t size, int offset, std::int8_t tag) {
    ValidateId(typeId);
    ValidateTag(tag);
    ComponentType type;
    type.id = typeId;
    type.size = size;
    type.chunkOffset = offset;
    type.tagIndex = tag;
    type.needDispose = !TypeUtility::GetDisposeAction(typeId).IsNull();
    return type;
}

// Size, offset and tag keep their defaults. The result never equals one from Create with the same
// id, because the access mode takes part in equality.
ComponentType ComponentType::Subtractive(std::uint16_t typeId) {
    ValidateId(typeId);
    ComponentType type;
    type.id = typeId;
    type.AccessModeType = AccessMode::Subtractive;
    return type;
}

std::string ComponentType::ToString() const {
    return framework::Native::core::Format(kToString, id, GetManagedTypeName());
}

const Platform::Reflection::Type* ComponentType::GetManagedType() const {
    return TypeUtility::GetTypeInfo(id);
}

std::string ComponentType::GetManagedTypeName() const {
    return TypeUtility::GetTypeNameByIndex(id);
}

} // namespace ECS
