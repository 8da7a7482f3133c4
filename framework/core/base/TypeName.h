// framework/core/base/TypeName.h
//
// FullTypeName — the readable, namespace-qualified name of a type ("Vorex::Core::FileReaderAsyncTask"), for
// messages and object names that identify a type. Threads: any thread.
#pragma once
#include <string>
#include <typeinfo>

namespace Vorex::Core {

std::string FullTypeName(const std::type_info& type);

template <class T> std::string FullTypeName() {
    return FullTypeName(typeid(T));
}

} // namespace Vorex::Core
