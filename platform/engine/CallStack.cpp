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

// Each of Current and Capture walks the stack itself, so both see it from the same depth (frame 0: the function).
std::string CallStack::Current(int skipFrames) {
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    const int first = 1 + (skipFrames > 0 ? skipFrames : 0);
    return first < count ? Text(Frames(frames + first, frames + count)) : std::string();
}

CallStack::Frames CallStack::Capture(int skipFrames) {
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    const int first = 1 + (skipFrames > 0 ? skipFrames : 0);
    return first < count ? Frames(frames + first, frames + count) : Frames();
}

std::string CallStack::Text(const Frames& frames) {
    std::string text;
    for (void* frame : frames) {
        if (!text.empty())
            text += '\n';
        text += Frame(frame);
    }
    return text;
}

} // namespace Platform
