// app-core/util/AppCoreTypes.h
//
// AppCoreTypes — the application core's module in the platform type registry ("OrbCore"): its types in one
// table, in declaration order, registered the first time Module() is asked for (never by static
// initialisation, whose order across files is the linker's). TypeTool numbers the classes of this table in its
// order, so a type added here takes the next number only when appended at the end.
// The table covers the util, collections, pools and codec types the game code sees; a class template is one
// type of the table (its definition, DefinitionOf<Template>()), not each of its instantiations, and the
// helpers a header keeps for itself and the standard-error stand-ins of CoreErrors.h are not in it.
// Threads: Module() from any thread (the registry locks).
#pragma once
#include "platform/reflection/TypeRegistry.h"

namespace OrbCore {

class AppCoreTypes {
public:
    static constexpr const char* kModuleName = "OrbCore";
    static const Platform::Reflection::RegisteredModule& Module();

    // The one identity of a class template's definition in the table; each instantiation is a type of its own
    // that the table does not hold.
    template <template <class...> class Template> static Platform::Reflection::Type& DefinitionOf() {
        static Platform::Reflection::Type definition;
        return definition;
    }
};

} // namespace OrbCore
