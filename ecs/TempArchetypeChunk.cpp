/*
 * Builds an entity's record in a reusable scratch block before it goes into an archetype. A start
 * call resets the scratch and, for an existing entity, loads its current record; components and
 * flags are edited there, and the end call settles which record the entity gets and copies the
 * scratch into it. The feature bits, the sort list and the component blocks describe the same
 * components and have to change together. A removed component's block stays in place, marked as
 * cleared, so the offsets of the other blocks hold.
 */
#include "ecs/TempArchetypeChunk.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "ecs/AccelHelper.h"
#include "ecs/ArchetypeChunk.h"
#include "ecs/Entity.h"
#include "ecs/EntityCache.h"
#include "ecs/FlagType.h"
#include "ecs/TypeUtility.h"
#include "ecs/UnmanagedChunk.h"
#include "native/core/memory/AllocatorManager.h"
#include "native/core/memory/CompositeFormat.h"

namespace ECS {
namespace NC = framework::Native::core;
namespace {

std::uint8_t* AllocScratch(int size) {
    return NC::AllocatorManager::Alloc(size, NC::AllocatorType::System, true).ToPointer();
}

} // namespace

// The write position starts just past the record header, so the first component gets offset 0.
TempArchetypeChunk::TempArchetypeChunk()
    : _feature(NC::AllocatorType::System), _sortTypes(kSortTypesLength),
      _unmanagedChunk(AllocScratch(kInitialCapacity)), _unmanagedComponentPosition(UnmanagedChunk::COMPONENT_HEADER) {
    UnmanagedChunk::ResetFlagMap(_unmanagedChunk);
}

TempArchetypeChunk::~TempArchetypeChunk() {
    Dispose();
}

void TempArchetypeChunk::Dispose() {
    // The scratch pointer doubles as the disposed mark, so the destructor does nothing after an
    // explicit Dispose.
    if (!_unmanagedChunk)
        return;
    // After the allocator manager is gone (a process ending out of order) there is nothing left to free.
    if (NC::AllocatorManager::IsInitialised()) {
        _feature.Dispose();
        NC::AllocatorManager::Free(_unmanagedChunk);
    }
    _unmanagedChunk = nullptr;
    _sortTypes.clear();
}

// Zeroes only up to the write position, since nothing is written beyond it; the position may
// therefore be set back only after the memset.
void TempArchetypeChunk::Reset() {
    // Always, not only with components: flags set on a scratch whose creation was refused must not reach the
    // next entity.
    std::memset(_unmanagedChunk, 0, static_cast<std::size_t>(_unmanagedComponentPosition));
    // The memset wiped the flag buffer's header too, and AddFlag checks its index against the
    // length kept there.
    UnmanagedChunk::ResetFlagMap(_unmanagedChunk);
    _unmanagedComponentPosition = UnmanagedChunk::COMPONENT_HEADER;
    // By the ids the sort list holds (the feature's bits, kept in step): cheaper than a pass over all ten words.
    const int count = _feature.Count();
    // The count is taken before the loop because each removal lowers Count.
    for (int i = 0; i < count; ++i)
        _feature.RemoveComponentType(_sortTypes[static_cast<std::size_t>(i)].id);
    // Catches bits that had no matching entry in the sort list.
    if (_feature.Count() != 0)
        _feature.Clear();
    _bindEntity = 0;
    _mayHaveClearedBlock = false;
}

void TempArchetypeChunk::StartCreateEntity(Entity entity) {
    Reset();
    _bindEntity = entity.Index;
}

// The scratch keeps its contents after the copy; the next start call clears them.
EntityData TempArchetypeChunk::CreateEnd(Entity entity, ArchetypeChunk archetype, int& entityOffset) {
    _bindEntity = 0;
    const EntityData data = ArchetypeChunk::AddEntity(entity, archetype, entityOffset);
    SyncData(data);
    return data;
}

void TempArchetypeChunk::StartRefreshEntity(EntityData data) {
    Reset();
    const ArchetypeChunk archetype = data.Archetype();
    _bindEntity = data.Index();
    _feature.CopyFrom(archetype.feature());
    const int count = archetype.feature().Count();
    // The list must be large enough first, as std::copy does not extend a vector.
    AllocMoreSortedTypes(count);
    std::copy(archetype.sortTypes(), archetype.sortTypes() + count, _sortTypes.begin());
    _unmanagedComponentPosition = archetype.unmanagedChunkSize();
    // The copied sort types carry offsets into the record, and copying the record whole keeps
    // those offsets valid in the scratch.
    AllocUnmanagedChunk(_unmanagedComponentPosition);
    std::memcpy(_unmanagedChunk, data.chunkPtr(), static_cast<std::size_t>(archetype.unmanagedChunkSize()));
    _mayHaveClearedBlock = true; // the record's blocks are not looked at here
}

EntityData TempArchetypeChunk::RefreshEnd(Entity entity, ArchetypeChunk archetype, int& newOffset,
                                          ArchetypeChunk& oldArchetype) {
    // The record is looked up at this point, not remembered from StartRefreshEntity.
    int offset = -1;
    const EntityData current = EntityCache::FindEntityData(entity.Index, offset);
    return RefreshEnd(entity, current, offset, archetype, newOffset, oldArchetype);
}

EntityData TempArchetypeChunk::RefreshEnd(Entity entity, EntityData current, int offset, ArchetypeChunk archetype,
                                          int& newOffset, ArchetypeChunk& oldArchetype) {
    _bindEntity = 0;
    // Stays Null unless the entity leaves an archetype, so the caller can tell a move from an
    // update in place or a first insertion.
    oldArchetype = ArchetypeChunk::Null;
    newOffset = -1;
    if (!current.IsNull()) {
        // Same archetype: the record is overwritten where it stands and its offset does not
        // change.
        if (current.Archetype() == archetype) {
            SyncData(current);
            newOffset = offset;
            return current;
        }
        oldArchetype = current.Archetype();
        // Without dispose: the component values travel with the scratch.
        ArchetypeChunk::RemoveEneityWithOffset(entity, offset, oldArchetype, false);
    }
    const EntityData data = ArchetypeChunk::AddEntity(entity, archetype, newOffset);
    SyncData(data);
    return data;
}

// Walks the blocks from the front, stepping over each block's header and data; after a first block
// with 8 data bytes the second is at offset ComponentBlock::HEADER + 8. Type and size must both
// match, since a different size would break the steps to the blocks behind it. The result counts
// from COMPONENT_HEADER, as chunkOffset does, and is -1 when nothing fits.
int TempArchetypeChunk::FindClearedBlock(int typeId, int size) const {
    const int count = UnmanagedChunk::ComponentCount(_unmanagedChunk);
    int pos = UnmanagedChunk::COMPONENT_HEADER;
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* block = _unmanagedChunk + pos;
        const int blockSize = ComponentBlock::Size(block);
        if (ComponentBlock::Type(block) == typeId && blockSize == size && ComponentBlock::Cleared(block))
            return pos - UnmanagedChunk::COMPONENT_HEADER;
        pos += ComponentBlock::HEADER + blockSize;
    }
    return -1;
}

void TempArchetypeChunk::AddUnmanagedComponent(const std::uint8_t* block, int tagIndex, bool needDispose) {
    AddComponent(ComponentBlock::Type(block), ComponentBlock::Size(block), block + ComponentBlock::HEADER, tagIndex,
                 needDispose);
}

// data must not point into this scratch: growing it frees the old block before the bytes are
// copied.
void TempArchetypeChunk::AddComponent(int typeId, int size, const void* data, int tagIndex, bool needDispose) {
    ComponentType::ValidateId(typeId);
    ComponentType::ValidateTag(tagIndex);
    // ComponentType keeps the size in 16 bits, where 65536 would turn into 0.
    if (size < 0 || size > 0xFFFF)
        throw std::length_error(NC::Format(ArchetypeChunk::kRecordLimit, size));
    // A type that is already present keeps its old value; the new data is ignored.
    if (_feature.HasComponentType(typeId))
        return;
    const int reuse = _mayHaveClearedBlock ? FindClearedBlock(typeId, size) : -1;
    const int blocks = UnmanagedChunk::ComponentCount(_unmanagedChunk);
    // blocks includes the cleared ones, so they use up the limit too. Reusing one adds no block
    // and is exempt.
    if (reuse < 0 && blocks >= ArchetypeChunk::kMaxComponentTypes)
        throw std::length_error(NC::Format(ArchetypeChunk::kTypeLimit, blocks + 1));
    // A new block goes at the end: a first component of 12 bytes gets offset 0, the next one 12 +
    // ComponentBlock::HEADER.
    const int offset = reuse >= 0 ? reuse : _unmanagedComponentPosition - UnmanagedChunk::COMPONENT_HEADER;
    if (reuse < 0)
        AllocUnmanagedChunk(_unmanagedComponentPosition + size + ComponentBlock::HEADER);
    // The caller says whether the type needs disposal, so the registry is not asked per component.
    ComponentType ct;
    ct.id = static_cast<std::uint16_t>(typeId);
    ct.size = static_cast<std::uint16_t>(size);
    ct.chunkOffset = offset;
    ct.tagIndex = static_cast<std::int8_t>(tagIndex);
    ct.needDispose = needDispose;
    _feature.AddComponentType(typeId);
    // Count already includes the new type, so Count - 1 is the number of entries the sort list
    // held before.
    AddSortType(ct, _feature.Count() - 1);
    // A block removed earlier in this scratch is written in place with its clear byte back to 0.
    UnmanagedChunk::WriteComponent(_unmanagedChunk, offset, size, typeId);
    if (size > 0)
        std::memcpy(UnmanagedChunk::ReadComponentPtr(_unmanagedChunk, offset), data, static_cast<std::size_t>(size));
    // A reused block already lies within the counted range, so the position and the count move
    // only for an appended one.
    if (reuse < 0) {
        _unmanagedComponentPosition += size + ComponentBlock::HEADER;
        UnmanagedChunk::SetComponentCount(_unmanagedChunk, blocks + 1);
    }
}

void TempArchetypeChunk::RemoveComponent(const ComponentType& componentType) {
    if (!_feature.HasComponentType(componentType.id))
        return;
    // Taken before the feature bit is cleared, while it still equals the number of sort entries.
    const int len = _feature.Count();
    // Looked up before RemoveSortType, which overwrites the entry.
    bool needDispose = false;
    for (int i = 0; i < len; ++i) {
        if (_sortTypes[i].id == componentType.id)
            needDispose = _sortTypes[i].needDispose;
    }
    // Throws when the type has no usable entry, at which point the feature bits and the block are
    // still untouched.
    const int offset = RemoveSortType(componentType.id, len);
    _feature.RemoveComponentType(componentType.id);
    // The dispose action needs the component's bytes, so it runs before the block is cleared.
    if (needDispose) {
        if (auto action = TypeUtility::ResolveDispose(TypeUtility::GetDisposeAction(componentType.id)))
            action->Dispose(NC::NativePtr(UnmanagedChunk::ReadComponentPtr(_unmanagedChunk, offset)));
    }
    // The write position and block count are not lowered; adding the same type and size again can
    // take this block back.
    UnmanagedChunk::ClearComponent(_unmanagedChunk, offset);
    _mayHaveClearedBlock = true;
}

void TempArchetypeChunk::AddFlag(int flag) {
    std::uint8_t* flags = UnmanagedChunk::GetflagMap(_unmanagedChunk);
    FlagTypeBuffer::IndexValidate(flags, flag);
    FlagTypeBuffer::Set(flags, flag, true);
    // The version goes up even when the flag was already set, so it counts calls, not changes.
    // SyncData carries it to the record.
    UnmanagedChunk::SetFlagVersion(_unmanagedChunk, UnmanagedChunk::FlagVersion(_unmanagedChunk) + 1);
}

void TempArchetypeChunk::RemoveFlag(int flag) {
    std::uint8_t* flags = UnmanagedChunk::GetflagMap(_unmanagedChunk);
    FlagTypeBuffer::IndexValidate(flags, flag);
    FlagTypeBuffer::Set(flags, flag, false);
    UnmanagedChunk::SetFlagVersion(_unmanagedChunk, UnmanagedChunk::FlagVersion(_unmanagedChunk) + 1);
}

void TempArchetypeChunk::SyncData(EntityData data) {
    std::uint8_t* target = data.chunkPtr();
    // The flag buffer is copied with its hash, so nothing has to be recomputed in the target.
    FlagTypeBuffer::CopyTo(UnmanagedChunk::GetflagMap(_unmanagedChunk), UnmanagedChunk::GetflagMap(target));
    UnmanagedChunk::SetFlagVersion(target, UnmanagedChunk::FlagVersion(_unmanagedChunk));
    AccelHelper::UnmanagedComponentCopy(_unmanagedChunk, target);
}

void TempArchetypeChunk::AllocUnmanagedChunk(int size) {
    if (_unmanagedChunkCapacity >= size)
        return;
    // Grows by at least kGrowStep, so a run of small components does not reallocate each time.
    // Pointers taken into the scratch before this call are no longer valid after it.
    const int capacity = std::max(size, _unmanagedChunkCapacity + kGrowStep);
    std::uint8_t* grown = AllocScratch(capacity);
    std::memcpy(grown, _unmanagedChunk, static_cast<std::size_t>(_unmanagedChunkCapacity));
    NC::AllocatorManager::Free(_unmanagedChunk);
    _unmanagedChunk = grown;
    _unmanagedChunkCapacity = capacity;
}

void TempArchetypeChunk::AllocMoreSortedTypes(int typeCount) {
    // At least doubles: 8 entries asked for 9 become 16, asked for 20 become 20.
    if (static_cast<int>(_sortTypes.size()) < typeCount)
        _sortTypes.resize(std::max<std::size_t>(static_cast<std::size_t>(typeCount), _sortTypes.size() * 2));
}

int TempArchetypeChunk::RemoveSortType(int typeId, int len) {
    for (int i = 0; i < len; ++i) {
        if (_sortTypes[i].id == typeId) {
            const int offset = _sortTypes[i].chunkOffset;
            // A negative offset is treated like a missing entry and ends in the throw below.
            if (offset < 0)
                break;
            // The last entry fills the hole, so the first len - 1 entries stay in use without a
            // gap: removing 3 from 3, 5, 9 leaves 9, 5.
            _sortTypes[i] = _sortTypes[len - 1];
            return offset;
        }
    }
    throw std::runtime_error(NC::Format(kRemoveSortTypeMissing, typeId));
}

} // namespace ECS
