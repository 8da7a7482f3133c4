/*
 * Keeps the process-wide tables that component registration fills and later lookups read, keyed by
 * type id or by type pointer. Ids come from a counter under a mutex, while the other tables are
 * plain statics without a lock. Names and assignability answers are worked out on the first
 * request and served from a cache afterwards. Dispose objects are stored as pinned handles that
 * the table has to free itself, on replacement and on reset.
 */
#include "ecs/TypeUtility.h"

#include <map>
#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "native/core/memory/UnsafeUtility.h"
#include "platform/reflection/Type.h"

namespace ECS {
namespace NC = framework::Native::core;
namespace {

struct Tables {
    std::unordered_map<int, const Platform::Reflection::Type*> s_Types;
    std::unordered_map<const Platform::Reflection::Type*, std::string> s_TypesNameLookup;
    std::map<std::pair<const Platform::Reflection::Type*, const Platform::Reflection::Type*>, bool> assignableDict;
    std::unordered_map<int, NC::NativePtr> disposeDict;
};

// Constructed on first call, so registration from another source file's static setup finds the
// tables ready.
Tables& tables() {
    static Tables t;
    return t;
}

const Platform::Reflection::Type* Find(int typeIndex) {
    auto& types = tables().s_Types;
    const auto it = types.find(typeIndex);
    if (it == types.end())
        throw std::out_of_range(TypeUtility::kInvalidTypeIndex + std::to_string(typeIndex));
    return it->second;
}

} // namespace

struct TypeIDProvider::State {
    std::mutex mutex;
    std::unordered_map<std::type_index, int> ids;
    int next = 1;
};

TypeIDProvider& TypeIDProvider::provider() {
    static TypeIDProvider instance;
    return instance;
}

TypeIDProvider::State& TypeIDProvider::state() {
    static State s;
    return s;
}

int TypeIDProvider::GetId(std::type_index type) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // try_emplace stores the counter only for a new type. Asking for A, B, A gives 1, 2, 1 and
    // leaves next at 3.
    const auto [it, added] = s.ids.try_emplace(type, s.next);
    if (added)
        ++s.next;
    return it->second;
}

void TypeIDProvider::Reset() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.ids.clear();
    s.next = 1;
}

void TypeUtility::AddTypeInfo(int id, const Platform::Reflection::Type* type) {
    tables().s_Types[id] = type;
}

const Platform::Reflection::Type* TypeUtility::GetTypeInfo(int typeIndex) {
    return Find(typeIndex);
}

bool TypeUtility::HasType(int typeIndex) {
    return tables().s_Types.count(typeIndex) != 0;
}

std::string TypeUtility::GetTypeNameByIndex(int typeIndex) {
    const Platform::Reflection::Type* type = Find(typeIndex);
    auto& names = tables().s_TypesNameLookup;
    auto it = names.find(type);
    // An id registered with a null type gets an empty name, cached under the null key.
    if (it == names.end())
        it = names.emplace(type, type ? type->Name() : std::string()).first;
    return it->second;
}

bool TypeUtility::QuickIsAssignableFrom(const Platform::Reflection::Type& type,
                                        const Platform::Reflection::Type& from) {
    auto& cache = tables().assignableDict;
    // The pair is ordered, since assignability is not symmetric: (A, B) and (B, A) are separate
    // entries.
    const auto key = std::make_pair(&type, &from);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.emplace(key, type.IsAssignableFrom(from)).first;
    return it->second;
}

void TypeUtility::RegisterDisposeComponent(int typeId, std::shared_ptr<IComponentAutoDispose> action) {
    auto& dict = tables().disposeDict;
    auto it = dict.find(typeId);
    // The old handle is freed before its entry goes, so copies handed out earlier by
    // GetDisposeAction become invalid. A null action only unregisters the type.
    if (it != dict.end()) {
        NC::UnsafeUtility::FreeRefObject(it->second);
        dict.erase(it);
    }
    if (action)
        dict.emplace(typeId, NC::UnsafeUtility::PinRefObject(std::move(action)));
}

NC::NativePtr TypeUtility::GetDisposeAction(int typeId) {
    auto& dict = tables().disposeDict;
    const auto it = dict.find(typeId);
    return it == dict.end() ? NC::NativePtr::Zero : it->second;
}

std::shared_ptr<IComponentAutoDispose> TypeUtility::ResolveDispose(NC::NativePtr handle) {
    return NC::UnsafeUtility::ConvertRefObject<IComponentAutoDispose>(handle, false);
}

// Ids already handed out stay as they are; TypeIDProvider has its own Reset.
void TypeUtility::Reset() {
    Tables& t = tables();
    for (auto& [id, handle] : t.disposeDict)
        NC::UnsafeUtility::FreeRefObject(handle);
    t.disposeDict.clear();
    t.s_Types.clear();
    t.s_TypesNameLookup.clear();
    t.assignableDict.clear();
}

} // namespace ECS
