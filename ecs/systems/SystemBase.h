// ecs/systems/SystemBase.h
//
// SystemBase — the base of every ECS system. Made by the world (CreateInstance): the derived system declares in
// CreateSystem the components its entities must (not) have and the flags they must (not) have; the world gives
// it the entity group of those components and registers its flag filter on the group. Update(curTime) runs the
// system when curTime is strictly past its next time (then next = curTime + interval): a system without group
// calls OnUpdate (not with useJob) and AfterUpdate; a system with a group walks the chunks its flag filter can
// match (through the flag-match cache page of the filter), hands each passing entity to OnEntityDataUpdate and
// calls AfterUpdate only when it handed over at least one. Walks with updateOptLimitTime > 0 stop after the
// first chunk that ends past the budget and start again from the first chunk next time. Every update, ran or
// not, plays back the main-thread command buffer and starts the flag matching it queued. An exception of the
// cycle is logged as "SystemBase Update Error" + its text; the caller never sees it.
// The system's registered type (type registry, found from its dynamic type) gives its attributes and names.
// Threads: main thread.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ecs/ComponentType.h"
#include "ecs/EntityGroup.h"
#include "ecs/TypeID.h"
#include "platform/engine/Stopwatch.h"
#include "platform/reflection/Type.h"

namespace ECS {

class SystemBase : public Platform::Reflection::Object {
public:
    static constexpr const char* kUpdateError = "SystemBase Update Error";
    static constexpr const char* kUnregistered = "system type is not in the type registry: ";
    static constexpr int kSharedTypeCapacity = 40;

    SystemBase() = default;
    ~SystemBase() override;
    SystemBase(const SystemBase&) = delete;
    SystemBase& operator=(const SystemBase&) = delete;

    void Update(float curTime);
    void CreateInstance(World* world, int createdOrder);
    void DestroyInstance();
    void Dispose();

    // The registered type of this object (std::logic_error kUnregistered when none).
    const Platform::Reflection::Type& GetType() const;

    bool useFlag() const { return _useFlagFilter; }
    int currentTimeMillion() const;
    std::int32_t flagFilterHashCode() const;
    float UpdateInterval() const { return m_UpdateInterval; }
    int SystemCreatedOrder() const { return m_SystemCreatedOrder; }
    World* world() const { return m_World; }
    bool IsAlwaysUpdateSystem() const { return m_bAlwaysUpdateSystem; }
    void SetAlwaysUpdateSystem(bool value) { m_bAlwaysUpdateSystem = value; }
    int EntityGroupIndex() const { return EntityGroupForTick.isEmpty() ? 0 : EntityGroupForTick.id(); }
    bool SystemFilterContainsFlagtype(int flagType) const;
    int currentFrameIsRuning() const { return m_currentFrameIsRuning; }
    float nextUpdateTime() const { return m_NextUpdateTime; }
    const EntityGroup& entityGroupForTick() const { return EntityGroupForTick; }
    int groupFlagIndex() const { return _groupFlagIndex; }
    std::uint32_t groupFlagUniqueId() const { return _groupFlagUniqueId; }
    const std::string& ProfilerName();
    const std::string& DebuggerName() const { return debuggerName; }

    bool HasFlag(Entity entity, int flag) const;
    bool HasFlag(EntityData data, int flag) const;

    int updateOptLimitTime = 0;
    bool useJob = false;
    bool ignoreInvalidateEntity = false;
    int updateCount = 0;
    bool isUseBatchUpdate = false;
    int SystemUpatePriority = 0;

protected:
    virtual void BeforeUpdate(float) {}
    virtual void OnUpdate(float) {}
    virtual void AfterUpdate(float) {}
    virtual void CreateSystem() {}
    virtual void AfterCreateSystem() {}
    virtual void OnDestroySystem() {}
    virtual void OnEntityDataUpdate(EntityData) {}

    void SetUpdateInterval(float interval) { m_UpdateInterval = interval; }
    void RequireHaveFlag(int flagtype);
    void RequireNotHaveFlag(int flagtype);
    void RequireHaveComponent(int typeId);
    void RequireNotHaveComponent(int typeId);
    template <class T> void RequireHaveComponent() { RequireHaveComponent(TypeID<T>::id); }
    template <class T> void RequireNotHaveComponent() { RequireNotHaveComponent(TypeID<T>::id); }
    EntityGroup GetEntityGroup(ComponentType type);
    EntityGroup GetEntityGroup(const std::vector<ComponentType>* componentTypes);
    void AddFlag(Entity entity, int flag);
    void RemoveFlag(Entity entity, int flag);
    void AddFlag(EntityData entity, int flag);
    void RemoveFlag(EntityData entity, int flag);

    // Component changes through the main-thread command buffer (applied at the playback after this update);
    // reads straight from the entity's record.
    template <class T> void AddUnmanagedComponent(Entity entity, const T& value);
    template <class T> void RemoveUnmanagedComponent(Entity entity);
    template <class T> bool HasComponent(EntityData data) const { return data.HasComponent(TypeID<T>::id); }
    template <class T> bool HasComponent(Entity entity) const { return HasComponent<T>(entity.TryCorrect()); }
    // A copy of the component (records are unaligned: no pointer into them is handed out); a zeroed T and
    // exsit false when absent. The write-back is TypeID<T>::TrySet.
    template <class T> T GetUnmanagedComponent(EntityData data, bool& exsit) const {
        T value{};
        exsit = !data.IsNull() && TypeID<T>::TryGet(data, value);
        return value;
    }
    template <class T> T GetUnmanagedComponent(Entity entity, bool& exsit) const {
        return GetUnmanagedComponent<T>(entity.TryCorrect(), exsit);
    }

    bool ComponentMatchLoop();
    bool ComponentMatchLoopOpt();
    bool FlagMatchLoop2();
    bool FlagMatchLoopOpt();

    World* m_World = nullptr;
    FlagFilter m_systeFlagFilter;
    EntityGroup EntityGroupForTick;
    std::unique_ptr<Platform::Stopwatch> _timer;
    int m_SystemCreatedOrder = 0;
    float m_UpdateInterval = 0;
    float m_NextUpdateTime = 0;
    int m_currentFrameIsRuning = 0;
    float _currentTime = 0;
    int _groupFlagIndex = -1;
    std::uint32_t _groupFlagUniqueId = 0;
    bool _useFlagFilter = false;
    bool m_bAlwaysUpdateSystem = false;
    std::string profilerName;
    std::string debuggerName;

private:
    friend class World;
    void RunCycle(float curTime);
    bool WalkComponents(bool timed);
    bool WalkFlags(bool timed);
    template <class ChunkAt, class Pass>
    bool Walk(bool timed, int chunkCount, ChunkAt chunkAt, Pass pass, bool skipEmpty);
    bool OverBudget();
    static std::vector<ComponentType>& SharedTypeList();
};

} // namespace ECS

#include "ecs/systems/SystemCommandBuffer.h"

namespace ECS {

template <class T> void SystemBase::AddUnmanagedComponent(Entity entity, const T& value) {
    SystemCommandBuffer::mainThreadBuffer()->AddUnmanagedComponent(entity.Index, value);
}

template <class T> void SystemBase::RemoveUnmanagedComponent(Entity entity) {
    SystemCommandBuffer::mainThreadBuffer()->RemoveUnmanagedComponent<T>(entity.Index);
}

} // namespace ECS
