// ecs/Entity.h
//
// Entity — the 8-byte handle of an entity: its index (> 0; 0 is no entity) and a version that the system
// always sets to -1 and that takes no part in equality or lookup. Every access locates the record through
// EntityCache, whose hits are verified against the record's first int32, so a stale slot is never trusted.
// EntityData — a located record: the record pointer and its archetype; Null when none. Values handed out are
// valid until the next chunk operation on the main thread (a removal may move a record, a merge moves the
// delayed ones).
// `entity == nullptr` is true when the entity is not alive; for EntityData it compares null-ness.
#pragma once
#include <cstddef>
#include <cstdint>

#include "ecs/ArchetypeChunk.h"
#include "ecs/FlagType.h"

namespace ECS {

struct Entity {
    static const Entity Null;

    std::int32_t Index = 0;
    std::int32_t version = -1;

    constexpr Entity() = default;
    constexpr explicit Entity(std::int32_t index) : Index(index), version(-1) {}
    constexpr Entity(std::int32_t index, std::int32_t v) : Index(index), version(v) {}

    EntityData TryCorrect() const;
    EntityData TryCorrect(int& offset) const;
    // Not alive.
    bool IsNull() const;
    operator EntityData() const;
    explicit operator std::int32_t() const { return Index; }

    bool Equals(const Entity& other) const { return Index == other.Index; }
    friend bool operator==(const Entity& a, const Entity& b) { return a.Index == b.Index; }
    std::int32_t GetHashCode() const { return Index; }
    friend bool operator==(const Entity& a, std::nullptr_t) { return a.IsNull(); }
};

inline constexpr Entity Entity::Null{0, -1};

struct EntityData {
    static const EntityData Null;

    std::uint8_t* _unmanagedChunk = nullptr;
    ArchetypeChunk _archetype;

    constexpr EntityData() = default;
    constexpr EntityData(std::uint8_t* record, ArchetypeChunk archetype)
        : _unmanagedChunk(record), _archetype(archetype) {}

    bool IsNull() const { return _unmanagedChunk == nullptr; }
    explicit operator bool() const { return !IsNull(); }
    // The entity of the record, Entity::Null for a null record.
    Entity ToEntity() const { return IsNull() ? Entity::Null : Entity(Index()); }

    std::int32_t Index() const;
    std::int32_t flagVersion() const;
    void SetFlagVersion(std::int32_t version) const;
    bool validate() const;
    ECS::FlagType GetFlagType() const;
    std::uint8_t* chunkPtr() const { return _unmanagedChunk; }
    ArchetypeChunk Archetype() const { return _archetype; }

    // The type id in the header of the block at `offset` of the component area.
    std::uint16_t GetUnmanagedComponentType(int offset) const;
    bool HasComponent(int typeId) const;
    // The flag's bit; FlagTypeBuffer's out-of-range error for an index outside the 128 flags.
    bool HasFlag(int flag) const;
    // The data of the component of `typeId` (behind its block header), or null when the archetype lacks it.
    std::uint8_t* GetComponentPtr(int typeId) const;

    friend bool operator==(const EntityData& a, const EntityData& b) { return a._unmanagedChunk == b._unmanagedChunk; }
    friend bool operator==(const EntityData& a, std::nullptr_t) { return a.IsNull(); }
};

inline constexpr EntityData EntityData::Null{};

inline EntityData ArchetypeChunk::GetArchetypeChunkData(int chunkOffset) const {
    return EntityData(RecordAt(chunkOffset), *this);
}

} // namespace ECS
