/*
 * Builds new entities on the main thread through one shared context. CreateEntity fetches that
 * context, has the world start an entity on the scratch archetype, lets OnCreate fill the scratch
 * through AddFlag, RemoveFlag and AddComponent, and then passes it to FinishCreateEntity.
 * CreateMainThreadContext has to run first, and values meant for the factory go into the context
 * before CreateEntity.
 */
#include "ecs/EntityCreateContext.h"

#include <stdexcept>
#include <typeinfo>

#include "ecs/TempArchetypeChunk.h"
#include "ecs/World.h"

namespace ECS {
namespace NC = framework::Native::core;
namespace {

std::unique_ptr<EntityCreateContext>& MainContext() {
    static std::unique_ptr<EntityCreateContext> context;
    return context;
}

// The calling thread's job index; made (set to a value other than -1) by CreateJobThreadContext.
thread_local int t_jobIndex = -1;

} // namespace

EntityCreateContext::EntityCreateContext(World* w, EntityCreateType type, int job)
    : world(w), createType(type), jobIndex(job), _values(kValueCapacity, NC::AllocatorType::Persistent),
      _tempArchetype(std::make_unique<TempArchetypeChunk>()) {}

EntityCreateContext::~EntityCreateContext() {
    Dispose();
}

void EntityCreateContext::CreateMainThreadContext(World* w, EntityCreateType type) {
    // A second call changes nothing: the first world and create type stay in use until DisposeAll.
    if (!MainContext())
        MainContext() = std::make_unique<EntityCreateContext>(w, type, -1);
}

EntityCreateContext* EntityCreateContext::mainThreadContext() {
    return MainContext().get();
}

EntityCreateContext* EntityCreateContext::CreateJobThreadContext(World* /*world*/, int jobInex) {
    if (jobInex == -1)
        throw std::invalid_argument(kJobIndexMinusOne);
    // From here on context() is null on this thread, so CreateEntity returns Null before it
    // reaches the world.
    t_jobIndex = jobInex;
    return nullptr;
}

EntityCreateContext* EntityCreateContext::GetJobThreadContext(int /*jobIndex*/) {
    return nullptr;
}

int EntityCreateContext::currentThreadId() {
    return t_jobIndex;
}

void EntityCreateContext::DisposeAll() {
    MainContext().reset();
    // Resets the calling thread's index; other threads keep theirs.
    t_jobIndex = -1;
}

void EntityCreateContext::PutValue(int key, std::int64_t value) {
    ContextValue v{};
    v.longData = value;
    _values.AddCopy(key, v);
}

void EntityCreateContext::PutValue(int key, bool value) {
    ContextValue v{};
    v.boolData = value;
    _values.AddCopy(key, v);
}

void EntityCreateContext::PutValue(int key, NC::NativePtr ptr) {
    ContextValue v{};
    v.ptr = ptr.ToPointer();
    _values.AddCopy(key, v);
}

EntityCreateContext::ContextValue EntityCreateContext::Value(int key) const {
    ContextValue v{};
    // Sets all eight bytes, where the empty braces initialise just the bool member.
    v.ulongData = 0;
    _values.TryGetValueCopy(key, v);
    return v;
}

void EntityCreateContext::Clear() {
    _values.Clear();
    creatingEntity = Entity::Null;
}

// Can run twice, from a caller and again from the destructor: the map is skipped once freed, while
// the scratch gets a Dispose call each time.
void EntityCreateContext::Dispose() {
    if (_tempArchetype)
        _tempArchetype->Dispose();
    if (_values.isAllocated())
        _values.Dispose();
}

const std::string& EntityFactoryBase::profilerName() const {
    // Filled on first use rather than in the constructor, where typeid would name the base and not
    // the subclass.
    if (_profilerName.empty())
        _profilerName = typeid(*this).name();
    return _profilerName;
}

EntityCreateContext* EntityFactoryBase::context() const {
    return EntityCreateContext::currentThreadId() == -1 ? EntityCreateContext::mainThreadContext() : nullptr;
}

EntityData EntityFactoryBase::CreateEntity(EntityCreateContext* /*contextCheck*/) {
    EntityCreateContext* ctx = context();
    if (!ctx)
        return EntityData::Null;
    World* world = ctx->world;
    TempArchetypeChunk& scratch = *ctx->tempArchetype();
    ctx->creatingEntity = world->CreateEntity(scratch);
    try {
        OnCreate(ctx->creatingEntity);
        const EntityData data =
            world->FinishCreateEntity(scratch, ctx->creatingEntity, entityCapacity(), ctx->createType, ctx->jobIndex);
        ctx->Clear();
        return data;
    } catch (...) {
        // A failed creation must empty the bag too, or its leftover keys would be duplicates when
        // the next creation puts them.
        ctx->Clear();
        throw;
    }
}

void EntityFactoryBase::AddFlag(int flag) {
    // For use inside OnCreate, where CreateEntity has already found a context; the pointer is not
    // checked again here or in the two methods below.
    context()->tempArchetype()->AddFlag(flag);
}

void EntityFactoryBase::RemoveFlag(int flag) {
    context()->tempArchetype()->RemoveFlag(flag);
}

void EntityFactoryBase::AddComponent(int typeId, int size, const void* data, int tagIndex, bool needDispose) {
    context()->tempArchetype()->AddComponent(typeId, size, data, tagIndex, needDispose);
}

} // namespace ECS
