/*
 * Queues component changes per entity and plays them back later, while flag changes hit the record
 * at once and only queue a refresh. An index maps each entity to its place in _order, whose entry
 * borrows a command list from the pool _lists; the added values lie together in _bytes. Execute,
 * reached through the world's playback hook, walks entities in first-touched order and looks for
 * runs with the same source archetype and the same commands. PlayFirstOfRun must play a run's
 * first entity, since it records the steps and copy plan that PlayRunBatch and PlayInRun replay
 * for the others.
 */
#include "ecs/systems/SystemCommandBuffer.h"

#include <bit>
#include <cstring>
#include <stdexcept>

#include "ecs/AccelHelper.h"
#include "ecs/EntityCache.h"
#include "ecs/TypeUtility.h"
#include "ecs/UnmanagedChunk.h"
#include "ecs/World.h"
#include "native/core/memory/CompositeFormat.h"
#include "native/core/memory/CopySmall.h"

namespace ECS {
namespace NC = framework::Native::core;
namespace {

const char* CommandName(SystemCommandType type) {
    switch (type) {
    case SystemCommandType::AddComponent:
        return "AddComponent";
    case SystemCommandType::RemoveComponent:
        return "RemoveComponent";
    default:
        return "None";
    }
}

} // namespace

// Gives text such as "type=AddComponent component:" followed by the type's name, for logs and
// errors.
std::string UnmanagedComponentCmd::ToString() const {
    return NC::Format("type={0} component:{1}", CommandName(_cmdType), TypeUtility::GetTypeNameByIndex(_type.id));
}

// Throws std::logic_error when the entity's list already holds a command equal to the target.
// Append calls this before it pushes, so a refused command never enters the list. An entry queued
// for flags alone has no list and passes.
void SystemCommandBuffer::Buffer::CheckComponentCommand(const UnmanagedComponentCmd& target) const {
    if (!_unmanagedComponentCmdsPtr)
        return;
    for (const UnmanagedComponentCmd& cmd : *_unmanagedComponentCmdsPtr)
        if (cmd == target)
            throw std::logic_error(NC::Format(kCommandTwice, TypeUtility::GetTypeNameByIndex(target._type.id),
                                              CommandName(target._cmdType)));
}

// Puts a comma after each command, the last one included; an entry without a command list gives an
// empty text.
std::string SystemCommandBuffer::Buffer::ToString() const {
    std::string text;
    if (_unmanagedComponentCmdsPtr)
        for (const UnmanagedComponentCmd& cmd : *_unmanagedComponentCmdsPtr)
            text += cmd.ToString() + ",";
    return text;
}

std::size_t SystemCommandBuffer::PositionIndex::SlotOf(int entity) const {
    // Entities touched in a frame are mostly runs of neighbouring indices: their low bits keep them in
    // neighbouring slots (one pass through the table, not a cache miss each), and the bits above, folded in,
    // spread indices a power of two apart.
    const auto key = static_cast<std::uint32_t>(entity);
    // With 16 slots the shift is 4: entity 16 gives 16 ^ 1 = 17, slot 1, and entity 32 gives 32 ^
    // 2 = 34, slot 2, where the low bits alone would put both in slot 0. The mask works only
    // because the size is a power of two.
    return (key ^ (key >> std::countr_zero(_keys.size()))) & (_keys.size() - 1);
}

// Makes room for count entities at no more than half load and never shrinks. For 20 entities the
// size doubles from 16 to 32 to 64, the first one not below 40.
void SystemCommandBuffer::PositionIndex::Reserve(int count) {
    std::size_t size = 16;
    while (size < 2 * static_cast<std::size_t>(count))
        size *= 2;
    if (size <= _keys.size())
        return;
    std::vector<std::int32_t> keys(size, 0);
    std::vector<std::int32_t> positions(size, -1);
    // After the swaps the locals hold the old table and the members the empty new one. The list of
    // filled slots is swapped out as well, because FindOrInsert records the new slots while it
    // puts the old entries back.
    keys.swap(_keys);
    positions.swap(_positions);
    std::vector<std::uint32_t> filled;
    filled.swap(_filled);
    _filled.reserve(size / 2);
    for (const std::uint32_t old : filled)
        FindOrInsert(keys[old], positions[old]); // keys of a table: never repeated
}

// Returns the position already stored for the entity, or stores the given one and returns -1. A
// caller must therefore append its entry at exactly that position when it gets -1.
int SystemCommandBuffer::PositionIndex::FindOrInsert(int entity, int position) {
    // Growth comes before the slot is computed, since the slot depends on the table size. With 16
    // slots the ninth entity gives 2 * 9 = 18 > 16, so the table goes to 32. At least half of the
    // slots stay free, which is what ends the probe below.
    if (2 * (_filled.size() + 1) > _keys.size())
        Reserve(static_cast<int>(_filled.size()) + 1);
    std::size_t slot = SlotOf(entity);
    while (_positions[slot] >= 0) {
        if (_keys[slot] == entity)
            return _positions[slot];
        slot = (slot + 1) & (_keys.size() - 1);
    }
    _filled.push_back(static_cast<std::uint32_t>(slot));
    _keys[slot] = entity;
    _positions[slot] = position;
    return -1;
}

// Resets just the slots in use, so the cost follows the number of entities and not the table size.
// Old keys may stay behind, because a slot counts as taken only when its position is not negative.
void SystemCommandBuffer::PositionIndex::Clear() {
    for (const std::uint32_t slot : _filled)
        _positions[slot] = -1;
    _filled.clear();
}

SystemCommandBuffer*& SystemCommandBuffer::MainSlot() {
    static SystemCommandBuffer* main = nullptr;
    return main;
}

SystemCommandBuffer::SystemCommandBuffer(World* world, int jobIndex) : _world(world), _jobIndex(jobIndex) {
    _order.reserve(kInitialCapacity);
    _index.Reserve(kInitialCapacity);
}

SystemCommandBuffer::~SystemCommandBuffer() {
    Dispose();
}

// Creates the buffer on first use, and only while there is an active world; without either the
// result is null.
SystemCommandBuffer* SystemCommandBuffer::mainThreadBuffer() {
    if (!MainSlot() && World::Active())
        CreateMainThreadBuffer(World::Active());
    return MainSlot();
}

// An existing main buffer is kept, along with the world it was made for. The playback hook looks
// the buffer up on each call, so it does nothing once DisposeAll has emptied the slot.
void SystemCommandBuffer::CreateMainThreadBuffer(World* world) {
    if (MainSlot())
        return;
    MainSlot() = new SystemCommandBuffer(world, -1);
    World::s_commandPlayback = [] {
        if (SystemCommandBuffer* main = MainSlot())
            main->Execute(nullptr);
    };
    World::s_commandDispose = &SystemCommandBuffer::DisposeAll;
}

void SystemCommandBuffer::DisposeAll() {
    // The slot is emptied before the delete, so nothing that runs during destruction can reach the
    // dying buffer through it.
    SystemCommandBuffer* main = MainSlot();
    MainSlot() = nullptr;
    delete main;
}

void SystemCommandBuffer::Dispose() {
    Clear();
    _tempArchetype.Dispose();
    _world = nullptr;
    if (MainSlot() == this)
        MainSlot() = nullptr;
}

// Drops everything queued without playing it. The command lists are emptied but stay in the pool
// with their capacity, and _listsUsed = 0 makes them available again.
void SystemCommandBuffer::Clear() {
    _order.clear();
    _bytes.clear();
    _index.Clear();
    for (int i = 0; i < _listsUsed; ++i)
        _lists[i]->clear();
    _listsUsed = 0;
}

void SystemCommandBuffer::AddFlag(Entity entity, int flag) {
    SetFlag(entity.TryCorrect(), flag, true);
}

void SystemCommandBuffer::RemoveFlag(Entity entity, int flag) {
    SetFlag(entity.TryCorrect(), flag, false);
}

void SystemCommandBuffer::AddFlag(EntityData entity, int flag) {
    SetFlag(entity, flag, true);
}

void SystemCommandBuffer::RemoveFlag(EntityData entity, int flag) {
    SetFlag(entity, flag, false);
}

// Writes the flag bit straight away and raises the record's flag version. The entity is queued as
// well, so that the playback refreshes it even when it has no component commands. A null record is
// ignored, and the flag index is validated before anything changes.
void SystemCommandBuffer::SetFlag(EntityData data, int flag, bool value) {
    if (data.IsNull())
        return;
    std::uint8_t* flags = UnmanagedChunk::GetflagMap(data.chunkPtr());
    FlagTypeBuffer::IndexValidate(flags, flag);
    // A running matching job reads flag bits and versions: it finishes before they change.
    if (_world)
        _world->CompleteMatchFlagJob(-1);
    FlagTypeBuffer::Set(flags, flag, value);
    data.SetFlagVersion(data.flagVersion() + 1);
    GetOrCreateBuffer(data.Index(), BufferOper::Flagtype);
}

// Finds or makes the entity's single entry in _order. An entity already queued needs nothing more
// for a flag change, so that case returns an empty Buffer, which SetFlag ignores. An entry first
// made for a flag gets its command list here when a component command follows.
SystemCommandBuffer::Buffer SystemCommandBuffer::GetOrCreateBuffer(int entity, BufferOper oper) {
    // One probe: the entity's position, or its new one recorded.
    const int position = _index.FindOrInsert(entity, static_cast<int>(_order.size()));
    if (position >= 0 && oper == BufferOper::Flagtype)
        return Buffer{};
    Buffer* buffer = nullptr;
    if (position >= 0) {
        buffer = &_order[position];
    } else {
        _order.push_back(Buffer{nullptr, entity});
        buffer = &_order.back();
    }
    if (oper == BufferOper::UnmanagedComponent && !buffer->_unmanagedComponentCmdsPtr) {
        // The pool grows only when all its lists are lent out. Entries keep raw pointers to the
        // lists, and these survive growth of _lists because each vector is held by its own
        // unique_ptr.
        if (_listsUsed == static_cast<int>(_lists.size())) {
            _lists.push_back(std::make_unique<std::vector<UnmanagedComponentCmd>>());
            _lists.back()->reserve(kCommandCapacity);
        }
        buffer->_unmanagedComponentCmdsPtr = _lists[_listsUsed++].get();
    }
    return *buffer;
}

void SystemCommandBuffer::Append(int entity, UnmanagedComponentCmd cmd) {
    // The Buffer is a copy, but its pointer leads to the entity's pooled list, so the push reaches
    // the queued entry.
    const Buffer buffer = GetOrCreateBuffer(entity, BufferOper::UnmanagedComponent);
    buffer.CheckComponentCommand(cmd);
    buffer._unmanagedComponentCmdsPtr->push_back(std::move(cmd));
}

void SystemCommandBuffer::AddUnmanagedComponent(int entity, int typeId, int size, const void* data, int tagIndex,
                                                bool needDispose) {
    UnmanagedComponentCmd cmd;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // The value is copied now, so the caller's data need not outlive the call. The command keeps
    // an offset and not a pointer, because later insertions may reallocate _bytes. If 24 bytes are
    // queued, an 8-byte value gets offset 24 and the next one 32.
    cmd._dataOffset = static_cast<std::int32_t>(_bytes.size());
    _bytes.insert(_bytes.end(), bytes, bytes + size);
    cmd._type.id = static_cast<std::uint16_t>(typeId);
    cmd._type.size = static_cast<std::uint16_t>(size);
    cmd._type.tagIndex = static_cast<std::int8_t>(tagIndex);
    cmd._type.needDispose = needDispose;
    cmd._cmdType = SystemCommandType::AddComponent;
    Append(entity, std::move(cmd));
}

void SystemCommandBuffer::RemoveUnmanagedComponent(int entity, int typeId) {
    UnmanagedComponentCmd cmd;
    cmd._type.id = static_cast<std::uint16_t>(typeId);
    cmd._cmdType = SystemCommandType::RemoveComponent;
    Append(entity, std::move(cmd));
}

// Decides whether two entities can share a run: same commands, in the same order, on the same
// types. The component values are not compared, so two entities that add one type with different
// data still match, and each must later read its own bytes.
bool SystemCommandBuffer::SameCommands(const std::vector<UnmanagedComponentCmd>& a,
                                       const std::vector<UnmanagedComponentCmd>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const ComponentType& x = a[i]._type;
        const ComponentType& y = b[i]._type;
        if (a[i]._cmdType != b[i]._cmdType || x.id != y.id || x.size != y.size || x.tagIndex != y.tagIndex ||
            x.needDispose != y.needDispose)
            return false;
    }
    return true;
}

// Plays one entity through the scratch archetype and notes where each command took effect, so that
// followers need no type search. Returns false with an empty run when the commands would leave no
// component; the refresh that would move the entity is then skipped.
bool SystemCommandBuffer::PlayFirstOfRun(const Buffer& buffer, EntityData current, int offset, Run& run) {
    const ArchetypeChunk source = current.Archetype();
    _world->RefreshEntityBegin(_tempArchetype, current, true);
    _runSteps.clear();
    const std::vector<UnmanagedComponentCmd>& commands = *buffer._unmanagedComponentCmdsPtr;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const UnmanagedComponentCmd& cmd = commands[i];
        const ArchetypeFeature& feature = _tempArchetype.feature();
        if (cmd._cmdType == SystemCommandType::AddComponent) {
            // Tested before the addition, which would make it true in any case. Adding a type
            // already present leaves no step, so followers keep that component's bytes. A new type
            // is the last in sortTypes, hence index Count() - 1.
            const bool adds = !feature.HasComponentType(cmd._type.id);
            _tempArchetype.AddComponent(cmd._type.id, cmd._type.size, _bytes.data() + cmd._dataOffset,
                                        cmd._type.tagIndex, cmd._type.needDispose);
            if (adds)
                _runSteps.push_back({static_cast<int>(i), _tempArchetype.sortTypes()[feature.Count() - 1].chunkOffset});
        } else if (cmd._cmdType == SystemCommandType::RemoveComponent) {
            // The offset and dispose mark are read before RemoveComponent changes the type list
            // they come from.
            for (int t = 0; t < feature.Count(); ++t) {
                const ComponentType& present = _tempArchetype.sortTypes()[t];
                if (present.id == cmd._type.id)
                    _runSteps.push_back({static_cast<int>(i), present.chunkOffset, present.needDispose});
            }
            _tempArchetype.RemoveComponent(cmd._type);
        }
    }
    if (_tempArchetype.feature().Count() == 0) {
        _tempArchetype.Reset();
        run = Run{};
        return false;
    }
    _world->RefreshEntityEnd(_tempArchetype, current, offset, true);
    // The entity has moved, so it is looked up again to learn the run's target archetype.
    int newOffset = -1;
    run = Run{source, EntityCache::FindEntityData(buffer._entity, newOffset).Archetype(), &commands,
              UnmanagedChunk::ComponentCount(_tempArchetype.unmanagedChunk())};
    run.planned = PlanRunCopies(run);
    return true;
}

// Turns the recorded steps into a short list of byte copies from a source record to a target
// record. False means that the run has no plan, as when source and target are the same archetype,
// and Execute then sends followers to PlayInRun.
bool SystemCommandBuffer::PlanRunCopies(const Run& run) {
    _runCopies.clear();
    if (run.target == run.source || run.target.IsNull())
        return false;
    // SyncData's pick for each target block: the first live scratch block of its type. The scratch is the
    // source record edited by the steps, so that block holds either the source's bytes at the same place or
    // the data of the last addition written there.
    const std::uint8_t* scratch = _tempArchetype.unmanagedChunk();
    const std::uint8_t* layout = run.target.chunkFormater();
    const int sourceSize = run.source.unmanagedChunkSize();
    const int scratchCount = UnmanagedChunk::ComponentCount(scratch);
    const int targetCount = UnmanagedChunk::ComponentCount(layout);
    int to = UnmanagedChunk::COMPONENT_HEADER;
    for (int t = 0; t < targetCount; ++t) {
        const int type = ComponentBlock::Type(layout + to);
        const int length = ComponentBlock::HEADER + ComponentBlock::Size(layout + to);
        int from = UnmanagedChunk::COMPONENT_HEADER;
        int found = -1;
        for (int b = 0; b < scratchCount && found < 0; ++b) {
            const std::uint8_t* block = scratch + from;
            if (ComponentBlock::Type(block) == type && !ComponentBlock::Cleared(block))
                found = from;
            else
                from += ComponentBlock::HEADER + ComponentBlock::Size(block);
        }
        if (found >= 0) {
            int command = -1;
            // Step offsets count from the end of the record header while found counts from the
            // record start, hence the added COMPONENT_HEADER. Later steps overwrite earlier ones,
            // so the last command at that place decides. -1 means that the bytes come from the
            // source record.
            for (const RunStep& step : _runSteps)
                if (step.offset + UnmanagedChunk::COMPONENT_HEADER == found)
                    command = (*run.commands)[static_cast<std::size_t>(step.command)]._cmdType ==
                                      SystemCommandType::AddComponent
                                  ? step.command
                                  : -1;
            // Without an addition behind it, the block must lie wholly inside the source record;
            // otherwise the copy would read past its end.
            if (command < 0 && found + length > sourceSize)
                return false;
            RunCopy* last = _runCopies.empty() ? nullptr : &_runCopies.back();
            // Source blocks adjacent on both sides merge into one copy: 12 bytes from 40 to 40,
            // then 20 bytes from 52 to 52, become 32 bytes from 40. Blocks filled by a command
            // stay separate, as their data is in _bytes.
            if (command < 0 && last && last->command < 0 && last->to + last->length == to &&
                last->from + last->length == found)
                last->length += length;
            else
                _runCopies.push_back({to, found, length, command});
        }
        to += length;
    }
    return true;
}

// Moves a stretch of the run in one go and returns the last position in order that it consumed,
// skipped entities included; the loop in Execute continues after it. The caller must have checked
// that the target has room for at least one record.
std::size_t SystemCommandBuffer::PlayRunBatch(const std::vector<Buffer>& order, std::size_t first, int offset,
                                              const Run& run) {
    _batch.clear();
    _batch.push_back({order[first]._entity, offset, order[first]._unmanagedComponentCmdsPtr});
    // The first entity counts against the room: with 3 free records the batch takes it and at most
    // two more.
    const int room = ArchetypeChunk::kMaxEntities - run.target.entityCount();
    std::size_t last = first;
    // Entities gone before playback are passed over, as a playback of each alone drops them.
    for (std::size_t i = first + 1; i < order.size() && static_cast<int>(_batch.size()) < room; ++i) {
        const Buffer& buffer = order[i];
        if (!buffer._unmanagedComponentCmdsPtr || buffer._unmanagedComponentCmdsPtr->empty())
            break;
        // Entities touched in a row mostly sit in neighbouring slots: the slot after the last one is tried first.
        int at = _batch.back().offset + 1;
        const EntityData current = buffer._entity != 0 ? run.source.FindNear(buffer._entity, at) : EntityData::Null;
        if (!current.IsNull()) {
            // The batch ends at the first entity that differs, instead of searching beyond it, so
            // entities are still played in the order they were touched.
            if (current.Archetype() != run.source || !SameCommands(*run.commands, *buffer._unmanagedComponentCmdsPtr))
                break;
            _batch.push_back({buffer._entity, at, buffer._unmanagedComponentCmdsPtr});
        }
        last = i;
    }
    _world->CompleteMatchFlagJob(-1);
    ArchetypeChunk source = run.source;
    ArchetypeChunk target = run.target;
    // The new records are consecutive: batch entry i goes to start + i, both in the copy loop and
    // in the matching below.
    const int start = target.AppendRecords(static_cast<int>(_batch.size()));
    _batchOffsets.clear();
    for (std::size_t i = 0; i < _batch.size(); ++i) {
        const RunEntity& entity = _batch[i];
        const std::vector<UnmanagedComponentCmd>& commands = *entity.commands;
        std::uint8_t* from = source.RecordAt(entity.offset);
        // Removals dispose in the order a playback of the entity alone runs them.
        for (const RunStep& step : _runSteps) {
            const UnmanagedComponentCmd& cmd = commands[static_cast<std::size_t>(step.command)];
            if (step.dispose && cmd._cmdType == SystemCommandType::RemoveComponent)
                if (auto action = TypeUtility::ResolveDispose(TypeUtility::GetDisposeAction(cmd._type.id)))
                    action->Dispose(NC::NativePtr(UnmanagedChunk::ReadComponentPtr(from, step.offset)));
        }
        const int at = start + static_cast<int>(i);
        std::uint8_t* to = target.RecordAt(at);
        UnmanagedChunk::SetIndex(to, entity.entity);
        UnmanagedChunk::SetFlagVersion(to, UnmanagedChunk::FlagVersion(from));
        FlagTypeBuffer::CopyTo(UnmanagedChunk::GetflagMap(from), UnmanagedChunk::GetflagMap(to));
        for (const RunCopy& copy : _runCopies) {
            if (copy.command < 0) {
                NC::CopySmall(to + copy.to, from + copy.from, static_cast<std::size_t>(copy.length));
                continue;
            }
            // The plan is shared but the value is not: the command is taken from this entity's own
            // list, so its own data is copied, placed after the block header.
            const UnmanagedComponentCmd& cmd = commands[static_cast<std::size_t>(copy.command)];
            if (cmd._type.size > 0)
                NC::CopySmall(to + copy.to + ComponentBlock::HEADER, _bytes.data() + cmd._dataOffset, cmd._type.size);
        }
        // Both lookups must point to the new record before the old one is removed.
        EntityCache::AddEntityToCache(entity.entity, target, at);
        ArchetypeChunk::SetLookup(entity.entity, target, at);
        _batchOffsets.push_back(entity.offset);
    }
    // Source records go only after the whole batch is copied, so the offsets collected earlier
    // stay valid throughout the loop.
    source.RemoveRecords(_batchOffsets.data(), static_cast<int>(_batchOffsets.size()));
    _world->DoRemoveEmtpyArchetypeJob(source);
    // Matching is per entity, so it is skipped as a whole when no group uses the target archetype.
    if (_world->GroupsOfArchetype(target.id()))
        for (std::size_t i = 0; i < _batch.size(); ++i)
            _world->AddMatchingData(EntityData(target.RecordAt(start + static_cast<int>(i)), target));
    return last;
}

// Replays the recorded steps for a single entity, for when the batch cannot be used: no copy plan,
// delayed records in the source, or a full target.
void SystemCommandBuffer::PlayInRun(const Buffer& buffer, EntityData current, int offset, const Run& run) {
    _world->CompleteMatchFlagJob(-1);
    // The same archetype and commands give the first one's layout: its record, then its edits at its offsets.
    std::uint8_t* scratch = _tempArchetype.unmanagedChunk();
    std::memcpy(scratch, current.chunkPtr(), static_cast<std::size_t>(run.source.unmanagedChunkSize()));
    const std::vector<UnmanagedComponentCmd>& commands = *buffer._unmanagedComponentCmdsPtr;
    for (const RunStep& step : _runSteps) {
        const UnmanagedComponentCmd& cmd = commands[static_cast<std::size_t>(step.command)];
        std::uint8_t* data = UnmanagedChunk::ReadComponentPtr(scratch, step.offset);
        if (cmd._cmdType == SystemCommandType::AddComponent) {
            UnmanagedChunk::WriteComponent(scratch, step.offset, cmd._type.size, cmd._type.id);
            if (cmd._type.size > 0)
                std::memcpy(data, _bytes.data() + cmd._dataOffset, cmd._type.size);
            continue;
        }
        // Disposal reads the component's data, so it has to come before the block is cleared.
        if (step.dispose)
            if (auto action = TypeUtility::ResolveDispose(TypeUtility::GetDisposeAction(cmd._type.id)))
                action->Dispose(NC::NativePtr(data));
        UnmanagedChunk::ClearComponent(scratch, step.offset);
    }
    // The memcpy brought in the source's block count, which leaves out blocks added by the steps;
    // the count seen on the first entity replaces it.
    UnmanagedChunk::SetComponentCount(scratch, run.blocks);
    int newOffset = -1;
    ArchetypeChunk old;
    const EntityData moved =
        _tempArchetype.RefreshEnd(Entity(buffer._entity), current, offset, run.target, newOffset, old);
    if (!old.IsNull())
        _world->DoRemoveEmtpyArchetypeJob(old);
    _world->AddMatchingData(moved);
}

void SystemCommandBuffer::Execute(SystemBase* /*sys*/) {
    if (_order.empty() || !_world)
        return;
    // Keeps the first entity whose commands would leave it without components. The error is thrown
    // only after the walk and the cleanup, so one bad entity neither stops the others nor leaves
    // its commands queued.
    int refused = 0;
    // Entities are touched in order; the list is taken first so that a playback started from a hook
    // (a refresh may run matching) cannot grow it under the walk.
    std::vector<Buffer> order;
    order.swap(_order);
    // Points into the first entity's command list, so the lists are emptied only after the walk.
    Run run;
    for (std::size_t position = 0; position < order.size(); ++position) {
        const Buffer& buffer = order[position];
        const bool archetypeChanged = buffer._unmanagedComponentCmdsPtr && !buffer._unmanagedComponentCmdsPtr->empty();
        // Gone before playback: its commands are dropped, never applied to another record. Located once: nothing
        // moves it until its own refresh.
        int offset = -1;
        const EntityData current =
            buffer._entity == 0 ? EntityData::Null : EntityCache::FindEntityData(buffer._entity, offset);
        if (current.IsNull())
            continue;
        // Only flags changed: the entity keeps its archetype and just goes through the refresh.
        if (!archetypeChanged) {
            _world->RefreshEntityBegin(_tempArchetype, current, false);
            _world->RefreshEntityEnd(_tempArchetype, current, offset, false);
        } else if (run.commands && current.Archetype() == run.source &&
                   SameCommands(*run.commands, *buffer._unmanagedComponentCmdsPtr)) {
            // The batch needs a copy plan, a source without delayed records and at least one free
            // target record. Its result replaces position, and the loop's increment then steps to
            // the first entity not yet played.
            if (run.planned && !run.source.hasDelayedRecords() &&
                run.target.entityCount() < ArchetypeChunk::kMaxEntities)
                position = PlayRunBatch(order, position, offset, run);
            else
                PlayInRun(buffer, current, offset, run);
        } else if (!PlayFirstOfRun(buffer, current, offset, run) && refused == 0) {
            refused = buffer._entity;
        }
    }
    order.clear();
    _bytes.clear();
    _index.Clear();
    if (_order.empty())
        _order.swap(order); // keeps the capacity
    for (std::size_t i = 0; i < _order.size(); ++i)
        _index.FindOrInsert(_order[i]._entity, static_cast<int>(i)); // one entry an entity
    for (int i = 0; i < _listsUsed; ++i)
        _lists[i]->clear();
    _listsUsed = 0;
    if (refused != 0)
        throw std::logic_error(NC::Format(kNoComponentLeft, refused));
}

} // namespace ECS
