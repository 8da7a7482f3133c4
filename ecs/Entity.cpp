/*
 * Resolves an entity index to its record and reads that record. Entity holds no pointer, so each
 * null test or conversion runs the EntityCache lookup again; EntityData keeps the record and
 * archetype that were found, and its accessors use them without another lookup.
 */
#include "ecs/Entity.h"

#include <cstring>

#include "ecs/EntityCache.h"
#include "ecs/UnmanagedChunk.h"

namespace ECS {

EntityData Entity::TryCorrect() const {
    int offset = -1;
    return TryCorrect(offset);
}

EntityData Entity::TryCorrect(int& offset) const {
    // Set before the early return, so index 0 yields -1 and not the caller's old value.
    offset = -1;
    if (Index == 0)
        return EntityData::Null;
    return EntityCache::FindEntityData(Index, offset);
}

bool Entity::IsNull() const {
    return TryCorrect().IsNull();
}

Entity::operator EntityData() const {
    return TryCorrect();
}

std::int32_t EntityData::Index() const {
    return UnmanagedChunk::Index(_unmanagedChunk);
}

std::int32_t EntityData::flagVersion() const {
    return UnmanagedChunk::FlagVersion(_unmanagedChunk);
}

void EntityData::SetFlagVersion(std::int32_t version) const {
    UnmanagedChunk::SetFlagVersion(_unmanagedChunk, version);
}

bool EntityData::validate() const {
    return UnmanagedChunk::Validate(_unmanagedChunk);
}

ECS::FlagType EntityData::GetFlagType() const {
    return ECS::FlagType(UnmanagedChunk::GetflagMap(_unmanagedChunk));
}

std::uint16_t EntityData::GetUnmanagedComponentType(int offset) const {
    return ComponentBlock::Type(UnmanagedChunk::ReadBlock(_unmanagedChunk, offset));
}

bool EntityData::HasComponent(int typeId) const {
    return !IsNull() && _archetype.HasComponent(typeId);
}

bool EntityData::HasFlag(int flag) const {
    // A null record answers false before the flag index is checked, so a bad index raises only on
    // a located entity.
    if (IsNull())
        return false;
    const std::uint8_t* flags = UnmanagedChunk::GetflagMap(_unmanagedChunk);
    FlagTypeBuffer::IndexValidate(flags, flag);
    return FlagTypeBuffer::Get(flags, flag);
}

std::uint8_t* EntityData::GetComponentPtr(int typeId) const {
    if (IsNull())
        return nullptr;
    const int offset = _archetype.GetComponentOffset(typeId);
    // A negative offset means the archetype lacks the type and must not reach the record read.
    return offset < 0 ? nullptr : UnmanagedChunk::ReadComponentPtr(_unmanagedChunk, offset);
}

} // namespace ECS
