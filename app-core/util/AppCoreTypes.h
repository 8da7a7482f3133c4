// app-core/util/AppCoreTypes.h
//
// AppCoreTypes — the application core's module in the platform type registry ("OrbCore"): its types in one
// table, in declaration order, registered the first time Module() is asked for (never by static
// initialisation, whose order across files is the linker's). TypeTool numbers the classes of this table in its
// order, so a type added here takes the next number only when appended at the end.
// Threads: Module() from any thread (the registry locks).
#pragma once
#include "platform/reflection/TypeRegistry.h"

namespace OrbCore {

class AppCoreTypes {
public:
    static constexpr const char* kModuleName = "OrbCore";
    static const Platform::Reflection::RegisteredModule& Module();
};

} // namespace OrbCore
