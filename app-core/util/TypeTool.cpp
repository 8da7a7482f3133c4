/*
 * Numbers the class types of one module and answers lookups by name, by id and in order. The
 * methods share one Caches object: InitCache fills the id tables, while GetTypeName fills the name
 * map type by type. A search by name goes from name to id to type; TypeId goes from type to name
 * to id.
 */
#include "app-core/util/TypeTool.h"

#include <limits>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "app-core/util/AppCoreTypes.h"
#include "app-core/util/IDTool.h"

namespace OrbCore {

namespace {

using Platform::Reflection::Type;

struct Caches {
    Caches() {
        _typeToNameMap.reserve(256);
        _typeNameToIdCache.reserve(1024);
        _idToTypeCache.reserve(1024);
    }
    std::unordered_map<const Type*, std::string> _typeToNameMap;
    std::unordered_map<std::string, std::int32_t> _typeNameToIdCache;
    std::unordered_map<std::int32_t, const Type*> _idToTypeCache;
    std::vector<const Type*> idOrder; // the id table's order, for ForeachTypes
    std::int32_t _typeIdIndex = std::numeric_limits<std::int32_t>::min();
};

Caches& State() {
    static Caches caches;
    return caches;
}

} // namespace

void TypeTool::InitCache() {
    Caches& c = State();
    // A filled table ends the call here, since a second pass would give each type another id.
    if (!c._idToTypeCache.empty())
        return;
    for (const Type* type : AppCoreTypes::Module().Types()) {
        if (!type->IsClass())
            continue;
        const std::int32_t id = IDTool::CreateInstId(c._typeIdIndex, std::numeric_limits<std::int32_t>::min());
        c._idToTypeCache.emplace(id, type);
        // emplace keeps an existing entry, so if two types had the same full name, it would lead
        // to the earlier one's id.
        c._typeNameToIdCache.emplace(type->FullName(), id);
        c.idOrder.push_back(type);
    }
}

const std::string& TypeTool::GetTypeName(const Type& type) {
    // A type gets its name when its module registers: an unregistered one is not cached, or it would keep the
    // empty name after registering.
    if (!type.IsRegistered())
        return type.FullName();
    auto& names = State()._typeToNameMap;
    auto it = names.find(&type);
    if (it == names.end())
        it = names.emplace(&type, type.FullName()).first;
    // unordered_map keeps references to its elements valid when it rehashes, so names returned
    // earlier survive later insertions.
    return it->second;
}

const Type* TypeTool::GetTypeByName(const std::string& typeName) {
    InitCache();
    Caches& c = State();
    auto id = c._typeNameToIdCache.find(typeName);
    // An unknown name is looked up as id 0, which CreateInstId never yields, so the search finds
    // nothing and the result is null.
    auto type = c._idToTypeCache.find(id == c._typeNameToIdCache.end() ? 0 : id->second);
    return type == c._idToTypeCache.end() ? nullptr : type->second;
}

std::int32_t TypeTool::GetTypeId(const std::string& typeName) {
    const Type* type = GetTypeByName(typeName);
    // GetTypeByName has already run InitCache, which TypeId relies on but does not do itself.
    return type == nullptr ? 0 : TypeId(*type);
}

std::int32_t TypeTool::TypeId(const Type& type) {
    const auto& ids = State()._typeNameToIdCache;
    auto it = ids.find(GetTypeName(type));
    if (it == ids.end())
        throw std::runtime_error(kTypeError);
    return it->second;
}

const Type* TypeTool::GetTypeById(std::int32_t typeId) {
    InitCache();
    const auto& types = State()._idToTypeCache;
    auto it = types.find(typeId);
    return it == types.end() ? nullptr : it->second;
}

void TypeTool::ForeachTypes(const std::function<void(const Type&)>& handler) {
    if (!handler)
        return;
    InitCache();
    for (const Type* type : State().idOrder)
        handler(*type);
}

} // namespace OrbCore
