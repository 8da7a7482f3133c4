// ecs/TypeUtility.h
//
// TypeUtility — maps component type ids back to their types (the platform's type registry), their short names
// and their dispose objects. TypeIDProvider — the source of component type ids: 1, 2, 3, ... in order of first
// request per C++ type; its own counter, apart from the application core's.
// IComponentAutoDispose — what a component type that owns resources registers: Dispose(data pointer) releases
// what the component data owns. It is kept behind an UnsafeUtility object handle (a pointer-sized value that
// records can hold); RegisterDisposeComponent makes the handle, Reset releases them.
// Registration must come before any archetype with the type is made, so that the archetype's dispose list
// includes it.
// Threads: main thread; nothing here locks, except TypeIDProvider (ids may be asked for from static setup).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>

#include "native/core/memory/NativePtr.h"

namespace Platform::Reflection {
class Type;
}

namespace ECS {

class IComponentAutoDispose {
public:
    virtual ~IComponentAutoDispose() = default;
    virtual void Dispose(framework::Native::core::NativePtr ptr) = 0;
};

class TypeIDProvider {
public:
    // The process's one provider.
    static TypeIDProvider& provider();
    // The id of `type`, handed out on its first request.
    int GetId(std::type_index type);
    template <class T> int GetId() { return GetId(std::type_index(typeid(T))); }
    // Forgets every id; the next request gets 1 (tests).
    void Reset();

private:
    struct State;
    State& state();
};

class TypeUtility {
public:
    static constexpr const char* kInvalidTypeIndex = "Invalid Typeindex ";

    // Sets the entry (a later call replaces it).
    static void AddTypeInfo(int id, const Platform::Reflection::Type* type);
    // std::out_of_range(kInvalidTypeIndex + id) for an unknown id.
    static const Platform::Reflection::Type* GetTypeInfo(int typeIndex);
    static bool HasType(int typeIndex);
    // The short name, cached per type; the same error for an unknown id.
    static std::string GetTypeNameByIndex(int typeIndex);
    // The registry's assignability test, answered once per pair.
    static bool QuickIsAssignableFrom(const Platform::Reflection::Type& type, const Platform::Reflection::Type& from);
    // Keeps `action` as the dispose object of `typeId` (replacing and releasing an earlier one).
    static void RegisterDisposeComponent(int typeId, std::shared_ptr<IComponentAutoDispose> action);
    // The dispose handle of the id, or Zero.
    static framework::Native::core::NativePtr GetDisposeAction(int typeId);
    // The object behind a dispose handle, or null.
    static std::shared_ptr<IComponentAutoDispose> ResolveDispose(framework::Native::core::NativePtr handle);
    // Forgets every entry and releases every dispose handle.
    static void Reset();
};

} // namespace ECS
