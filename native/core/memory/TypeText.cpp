/*
 * Turns a type_info into message text: the ABI demangler supplies the qualified name, and the
 * short form is cut out of that result.
 */
#include "native/core/memory/TypeText.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace framework::Native::core {

std::string FullTypeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, so it is released with free; when demangling
    // fails, the raw type.name() is returned instead.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

std::string SimpleTypeName(const std::type_info& type) {
    const std::string full = FullTypeName(type);
    // The last "::" outside template brackets starts the simple name.
    int depth = 0;
    // For "a::B<c::D>" start becomes 3 at the first "::"; the one inside the brackets is at depth
    // 1 and is skipped, leaving "B<c::D>".
    std::size_t start = 0;
    for (std::size_t i = 0; i + 1 < full.size(); ++i) {
        if (full[i] == '<')
            ++depth;
        else if (full[i] == '>')
            --depth;
        else if (depth == 0 && full[i] == ':' && full[i + 1] == ':')
            start = i + 2;
    }
    return full.substr(start);
}

} // namespace framework::Native::core
