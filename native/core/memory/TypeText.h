// native/core/memory/TypeText.h
//
// Readable names of C++ types for the layer's messages: the namespace-qualified name
// ("framework::Native::core::NativePtr") and the simple name without namespaces ("NativePtr").
// Threads: any thread.
#pragma once
#include <string>
#include <typeinfo>

namespace framework::Native::core {

std::string FullTypeName(const std::type_info& type);

// The full name without its namespaces and enclosing classes; template arguments stay.
std::string SimpleTypeName(const std::type_info& type);

} // namespace framework::Native::core
