// ecs/EntityCreateContext.h
//
// EntityCreateContext — where a factory builds a new entity: the world, the scratch archetype, the entity being
// created, the create type and a small key/value bag (ContextValue, 8 bytes read as any of its types) that the
// game fills before creating and the factory reads while creating; the bag is emptied after each creation.
// One main-thread context (job index -1) exists while a world does; job threads only record a job index of
// their own (a thread-local) and get no context.
// EntityFactoryBase — the base of the game's factories: CreateEntity takes the next index, binds the scratch,
// calls OnCreate (the subclass adds components and flags), hands the entity to the world and clears the
// context.
// Threads: main thread, except CreateJobThreadContext and currentThreadId, which concern the calling thread.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "ecs/EcsFwd.h"
#include "ecs/Entity.h"
#include "native/core/containers/NativeHashMap.h"
#include "native/core/memory/NativePtr.h"

namespace ECS {

class EntityCreateContext {
public:
    static constexpr const char* kJobIndexMinusOne = "job index can not be -1";
    static constexpr int kValueCapacity = 7;

    union ContextValue {
        bool boolData;
        std::uint8_t byteData;
        std::int16_t shortData;
        std::uint16_t ushortData;
        std::int32_t intData;
        std::uint32_t uintData;
        float floatData;
        std::int64_t longData;
        std::uint64_t ulongData;
        void* ptr;
    };
    static_assert(sizeof(ContextValue) == 8);

    EntityCreateContext(World* world, EntityCreateType createType, int jobIndex);
    ~EntityCreateContext();
    EntityCreateContext(const EntityCreateContext&) = delete;
    EntityCreateContext& operator=(const EntityCreateContext&) = delete;

    static void CreateMainThreadContext(World* world, EntityCreateType createType);
    static EntityCreateContext* mainThreadContext();
    static EntityCreateContext* threadContext() { return mainThreadContext(); }
    // std::invalid_argument(kJobIndexMinusOne) for -1; records the job index for the calling thread.
    static EntityCreateContext* CreateJobThreadContext(World* world, int jobInex);
    static EntityCreateContext* GetJobThreadContext(int jobIndex);
    // The calling thread's recorded job index, -1 when none.
    static int currentThreadId();
    static void DisposeAll();

    // A key present already is the map's duplicate-key error.
    void PutValue(int key, std::int64_t value);
    void PutValue(int key, bool value);
    void PutValue(int key, framework::Native::core::NativePtr ptr);
    bool GetBool(int key) const { return Value(key).boolData; }
    std::uint8_t GetByte(int key) const { return Value(key).byteData; }
    std::int16_t GetShort(int key) const { return Value(key).shortData; }
    std::uint16_t GetUShort(int key) const { return Value(key).ushortData; }
    std::int32_t GetInt(int key) const { return Value(key).intData; }
    std::uint32_t GetUInt(int key) const { return Value(key).uintData; }
    float GetFloat(int key) const { return Value(key).floatData; }
    std::int64_t GetLong(int key) const { return Value(key).longData; }
    std::uint64_t GetULong(int key) const { return Value(key).ulongData; }
    framework::Native::core::NativePtr GetPtr(int key) const {
        return framework::Native::core::NativePtr(Value(key).ptr);
    }
    void Clear();
    void Dispose();

    World* world = nullptr;
    TempArchetypeChunk* tempArchetype() const { return _tempArchetype.get(); }
    Entity creatingEntity = Entity::Null;
    EntityCreateType createType = EntityCreateType::Normal;
    int jobIndex = -1;

private:
    ContextValue Value(int key) const;

    framework::Native::core::NativeHashMap<std::int32_t, ContextValue> _values;
    std::unique_ptr<TempArchetypeChunk> _tempArchetype;
};

class EntityFactoryBase {
public:
    virtual ~EntityFactoryBase() = default;

    const std::string& profilerName() const;
    int EntityTypeId() const { return _typeId(); }
    virtual int _typeId() const { return 0; }
    // The entity slots of a new archetype made for this factory's entities.
    virtual int entityCapacity() const { return 10; }
    // The main-thread context when the calling thread has no job index, null otherwise.
    EntityCreateContext* context() const;
    // The argument is not used: the factory takes its own context.
    EntityData CreateEntity(EntityCreateContext* contextCheck = nullptr);

protected:
    virtual void OnCreate(Entity entity) = 0;
    void AddFlag(int flag);
    void RemoveFlag(int flag);
    // Adds a component to the entity being built (the scratch of the context).
    void AddComponent(int typeId, int size, const void* data, int tagIndex, bool needDispose);

private:
    mutable std::string _profilerName;
};

} // namespace ECS
