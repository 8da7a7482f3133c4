// ecs/EcsFwd.h
//
// Declarations of the ECS core's types, for headers that only pass them around. The ECS keeps entities as
// fixed-size records in per-archetype chunks of native memory (native/core); every handle here is a plain
// value around a pointer into that memory, freed by whoever made it with Dispose.
#pragma once
#include <cstdint>

namespace ECS {

struct ComponentType;
class TypeUtility;
class TypeIDProvider;
struct FlagTypeBuffer;
struct FlagType;
class EmptyClass;
class IComponentAutoDispose;

struct SimpleList;
struct SimpleArray;
struct SimpleIntArraySet;
template <class T> struct NativeMapList;

struct ArchetypeFeature;
struct ArchetypeFilter;
struct ArchetypeIndexMap;
struct ArchetypeEntityFlagMap;
struct FlagMatchData;

struct ChunkBuffer;
struct ArchetypeChunk;
struct ArchetypeChunkLoop;
struct EntityLookupData;
struct DisposeComponentData;
class UnmanagedChunk;
struct ComponentBlock;
class TempArchetypeChunk;

struct Entity;
struct EntityData;
class EntityCache;
class EntityCreateContext;
class EntityFactoryBase;

enum class EntityCreateType : std::int32_t { Normal = 0, DelayMatch = 1 };
class World;

} // namespace ECS
