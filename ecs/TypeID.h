// ecs/TypeID.h
//
// TypeID<T> — the registration of one component type, standing in for what the hot-loaded code does: an id
// from ECS::TypeIDProvider, the data size, the tag slot (-1 for none), the dispose object (kept by TypeUtility
// behind an object handle) and the type entered with TypeUtility::AddTypeInfo, its short name coming from the
// platform's type registry. Register before any archetype with the type is made.
// The typed accessors read and write component data through memcpy: records pack blocks without alignment.
// Threads: main thread.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

#include "ecs/ComponentType.h"
#include "ecs/Entity.h"
#include "ecs/TempArchetypeChunk.h"
#include "ecs/TypeUtility.h"
#include "platform/reflection/TypeRegistry.h"

namespace ECS {

template <class T> struct TypeID {
    static_assert(std::is_trivially_copyable_v<T>, "component data is copied as bytes");
    static_assert(sizeof(T) <= 0xFFFF, "component data sizes are 16-bit");

    static inline int id = 0;
    static inline int size = static_cast<int>(sizeof(T));
    static inline int tagIndex = -1;
    static inline bool hasRegDispose = false;

    // Checks the limits (type id below 640, tag -1 or 0 to 31) before anything is registered.
    static int Register(int tag = -1, std::shared_ptr<IComponentAutoDispose> dispose = nullptr) {
        const int newId = TypeIDProvider::provider().GetId<T>();
        ComponentType::ValidateId(newId);
        ComponentType::ValidateTag(tag);
        id = newId;
        tagIndex = tag;
        hasRegDispose = dispose != nullptr;
        TypeUtility::AddTypeInfo(id, &Platform::Reflection::TypeOf<T>());
        TypeUtility::RegisterDisposeComponent(id, std::move(dispose));
        return id;
    }

    static void AddTo(TempArchetypeChunk& scratch, const T& value) {
        scratch.AddComponent(id, size, &value, tagIndex, hasRegDispose);
    }
    static void RemoveFrom(TempArchetypeChunk& scratch) {
        ComponentType type;
        type.id = static_cast<std::uint16_t>(id);
        scratch.RemoveComponent(type);
    }
    // False, value untouched, when the entity's archetype lacks the type.
    static bool TryGet(EntityData data, T& value) {
        const std::uint8_t* p = data.GetComponentPtr(id);
        if (!p)
            return false;
        std::memcpy(&value, p, sizeof(T));
        return true;
    }
    static bool TrySet(EntityData data, const T& value) {
        std::uint8_t* p = data.GetComponentPtr(id);
        if (!p)
            return false;
        std::memcpy(p, &value, sizeof(T));
        return true;
    }
};

} // namespace ECS
