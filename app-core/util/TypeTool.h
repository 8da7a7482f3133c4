// app-core/util/TypeTool.h
//
// TypeTool — names and numbers for the application core's class types (AppCoreTypes' table, classes only, in
// its order): ids -2,147,483,647, -2,147,483,646, ... from an IDTool counter started at -2,147,483,648.
// GetTypeByName, GetTypeId, GetTypeById and ForeachTypes fill the number tables on first use; TypeId does not,
// so before one of those has run it fails with std::runtime_error("type error") (kTypeError) for every type, as
// it does for a type outside the table. Unknown names answer 0 or null.
// Threads: main thread only (the caches are filled there, unlocked).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/reflection/Type.h"

namespace OrbCore {

class TypeTool {
public:
    static constexpr const char* kTypeError = "type error";

    static std::int32_t GetTypeId(const std::string& typeName);
    static const Platform::Reflection::Type* GetTypeByName(const std::string& typeName);
    static const Platform::Reflection::Type* GetTypeById(std::int32_t typeId);
    // The full (namespace-qualified) name, cached on first request.
    static const std::string& GetTypeName(const Platform::Reflection::Type& type);
    static std::int32_t TypeId(const Platform::Reflection::Type& type);
    // `handler` for every numbered type in id order; nothing when `handler` is empty.
    static void ForeachTypes(const std::function<void(const Platform::Reflection::Type&)>& handler);

private:
    static void InitCache();
};

} // namespace OrbCore
