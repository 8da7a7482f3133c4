#include "platform/engine/CallStack.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace Platform {
namespace {

constexpr int kMaxFrames = 64;

std::string Demangled(const char* name) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> plain(abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    return status == 0 && plain ? std::string(plain.get()) : std::string(name);
}

std::string Frame(void* address) {
    Dl_info info{};
    if (dladdr(address, &info) == 0)
        return "  at " + std::to_string(reinterpret_cast<std::uintptr_t>(address));
    const std::string module = info.dli_fname ? info.dli_fname : "?";
    if (info.dli_sname)
        return "  at " + Demangled(info.dli_sname) + " in " + module;
    char offset[32];
    const auto base = reinterpret_cast<std::uintptr_t>(info.dli_fbase);
    std::snprintf(offset, sizeof offset, "+0x%zx",
                  static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(address) - base));
    return "  at " + module + offset;
}

} // namespace

std::string CallStack::Current(int skipFrames) {
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    std::string text;
    // Frame 0 is this function.
    for (int i = 1 + (skipFrames > 0 ? skipFrames : 0); i < count; ++i) {
        if (!text.empty())
            text += '\n';
        text += Frame(frames[i]);
    }
    return text;
}

} // namespace Platform
