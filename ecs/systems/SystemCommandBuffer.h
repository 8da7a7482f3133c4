// ecs/systems/SystemCommandBuffer.h
//
// SystemCommandBuffer — the changes systems may not make while they walk chunks, recorded per entity and
// played back in one pass: at the end of every system update and in the world's LoopEnd. A flag change is
// applied at once (bit and flag version) and only lists the entity, so that playback re-queues it for flag
// matching; component additions and removals are recorded in order and move the entity to its new archetype
// at playback. One buffer per entity between two playbacks, in the order entities were first touched.
// Playback drops the commands of an entity no longer alive. A playback that would leave an entity without any
// component refuses that entity (unchanged), plays back the others and then raises kNoComponentLeft naming it.
// Runs of entities of one archetype with the same commands (types and kinds) are played back in a batch: the
// first one assembles the new component set, the others repeat its record edits at the same offsets and move to
// the same archetype, with the end state of playing each back on its own.
// One main-thread buffer per world (made by its constructor, disposed by DisposeAll); none for jobs.
// Threads: main thread.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ecs/ArchetypeChunk.h"
#include "ecs/ComponentType.h"
#include "ecs/EcsFwd.h"
#include "ecs/Entity.h"
#include "ecs/TempArchetypeChunk.h"
#include "ecs/TypeID.h"

namespace ECS {

class SystemBase;

enum class SystemCommandType : std::uint8_t { None = 0, AddComponent = 1, RemoveComponent = 2 };

struct UnmanagedComponentCmd {
    std::int32_t _dataOffset = -1; // the component's bytes in the buffer's byte store (AddComponent)
    ComponentType _type;
    SystemCommandType _cmdType = SystemCommandType::None;

    const ComponentType& type() const { return _type; }
    SystemCommandType cmdType() const { return _cmdType; }
    friend bool operator==(const UnmanagedComponentCmd& a, const UnmanagedComponentCmd& b) {
        return a._type == b._type && a._cmdType == b._cmdType;
    }
    std::int32_t GetHashCode() const { return (_type.id * 397) ^ static_cast<int>(_cmdType); }
    // "type={0} component:{1}".
    std::string ToString() const;
};

class SystemCommandBuffer {
public:
    enum class BufferOper { UnmanagedComponent = 0, Flagtype = 1 };
    static constexpr int kInitialCapacity = 128;
    static constexpr int kCommandCapacity = 8;
    // {0}: component type name, {1}: command type.
    static constexpr const char* kCommandTwice = "component:{0} oper:{1}";
    // {0}: the entity index.
    static constexpr const char* kNoComponentLeft =
        "entity {0}: removing its last component is refused, an entity keeps at least one component";

    struct Buffer {
        std::vector<UnmanagedComponentCmd>* _unmanagedComponentCmdsPtr = nullptr;
        std::int32_t _entity = 0;

        // Raises kCommandTwice when the buffer holds a command of the same type and kind.
        void CheckComponentCommand(const UnmanagedComponentCmd& target) const;
        std::string ToString() const;
        friend bool operator==(const Buffer& a, const Buffer& b) { return a._entity == b._entity; }
        std::int32_t GetHashCode() const { return _entity; }
    };

    SystemCommandBuffer(World* world, int jobIndex);
    ~SystemCommandBuffer();
    SystemCommandBuffer(const SystemCommandBuffer&) = delete;
    SystemCommandBuffer& operator=(const SystemCommandBuffer&) = delete;

    static SystemCommandBuffer* mainThreadBuffer();
    static void CreateMainThreadBuffer(World* world);
    static void DisposeAll();
    static void CreateJobSystemCommandBuffers(World*, int) {}
    static SystemCommandBuffer* GetJobSystemCommandBuffer(int) { return nullptr; }

    void Dispose();
    void Clear();
    int count() const { return static_cast<int>(_order.size()); }
    TempArchetypeChunk& tempArchetype() { return _tempArchetype; }

    void AddFlag(Entity entity, int flag);
    void RemoveFlag(Entity entity, int flag);
    void AddFlag(EntityData entity, int flag);
    void RemoveFlag(EntityData entity, int flag);
    Buffer GetOrCreateBuffer(int entity, BufferOper oper);

    // Records the addition of a component (its bytes copied now); kCommandTwice for a second identical one.
    void AddUnmanagedComponent(int entity, int typeId, int size, const void* data, int tagIndex = -1,
                               bool needDispose = false);
    void RemoveUnmanagedComponent(int entity, int typeId);
    template <class T> void AddUnmanagedComponent(int entity, const T& value) {
        AddUnmanagedComponent(entity, TypeID<T>::id, TypeID<T>::size, &value, TypeID<T>::tagIndex,
                              TypeID<T>::hasRegDispose);
    }
    template <class T> void RemoveUnmanagedComponent(int entity) { RemoveUnmanagedComponent(entity, TypeID<T>::id); }

    // Plays back and empties the buffer (the system is not used).
    void Execute(SystemBase* sys);

private:
    // Entity index -> position in _order, open addressing over a power-of-two table: no allocation per entity
    // once grown, and emptied by clearing only the slots it filled.
    class PositionIndex {
    public:
        // The entity's position; when absent it is inserted at `position` and -1 returned.
        int FindOrInsert(int entity, int position);
        void Clear();
        void Reserve(int count);

    private:
        std::size_t SlotOf(int entity) const;
        std::vector<std::int32_t> _keys;
        std::vector<std::int32_t> _positions; // -1: empty slot
        std::vector<std::uint32_t> _filled;
    };

    // An edit of a run's first scratch record (command `command` at block `offset`), repeated for the others.
    struct RunStep {
        int command = 0;
        int offset = 0;
        bool dispose = false;
    };
    // The entities played back as the first of a run so far: from `source` to `target` by `commands`.
    struct Run {
        ArchetypeChunk source;
        ArchetypeChunk target;
        const std::vector<UnmanagedComponentCmd>* commands = nullptr;
        int blocks = 0;
        // _runCopies builds a target record from a source record and the commands (false: no such plan).
        bool planned = false;
    };
    // One copy into a target record: `length` bytes at `to` from the source record at `from`, or, for an
    // added component (`command` >= 0), its data bytes after the template's block header.
    struct RunCopy {
        int to = 0;
        int from = 0;
        int length = 0;
        int command = -1;
    };
    // An entity of a batch: its index, its source slot before the batch and its commands.
    struct RunEntity {
        int entity = 0;
        int offset = 0;
        const std::vector<UnmanagedComponentCmd>* commands = nullptr;
    };

    void SetFlag(EntityData data, int flag, bool value);
    void Append(int entity, UnmanagedComponentCmd cmd);
    // Assembles the entity's new set in the scratch and moves it; false when that would leave no component.
    bool PlayFirstOfRun(const Buffer& buffer, EntityData current, int offset, Run& run);
    void PlayInRun(const Buffer& buffer, EntityData current, int offset, const Run& run);
    // The copies of the run's first scratch record into its target layout, from what its edits left there.
    bool PlanRunCopies(const Run& run);
    // Moves the run's entities from order[first] on (the first located at `offset`) in one batch, up to the
    // first buffer not of the run; returns the position of the last one consumed.
    std::size_t PlayRunBatch(const std::vector<Buffer>& order, std::size_t first, int offset, const Run& run);
    static bool SameCommands(const std::vector<UnmanagedComponentCmd>& a, const std::vector<UnmanagedComponentCmd>& b);

    static SystemCommandBuffer*& MainSlot();

    std::vector<Buffer> _order;                                              // insertion order
    PositionIndex _index;                                                    // entity -> position in _order
    std::vector<std::unique_ptr<std::vector<UnmanagedComponentCmd>>> _lists; // reused between playbacks
    std::vector<std::uint8_t> _bytes; // component data of the recorded additions, emptied by playback
    std::vector<RunStep> _runSteps;
    std::vector<RunCopy> _runCopies;
    std::vector<RunEntity> _batch;
    std::vector<std::int32_t> _batchOffsets;
    int _listsUsed = 0;
    World* _world = nullptr;
    TempArchetypeChunk _tempArchetype;
    int _jobIndex = -1;
};

} // namespace ECS
