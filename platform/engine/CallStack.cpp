#include "platform/engine/CallStack.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>
#include <pthread.h>

#include <algorithm>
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

// The calling thread's stack, [low, high); empty when the thread library cannot tell. Asked once per thread.
struct StackRange {
    std::uintptr_t low = 0;
    std::uintptr_t high = 0;
};

StackRange ThreadStack() {
    StackRange range;
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return range;
    void* base = nullptr;
    std::size_t size = 0;
    if (pthread_attr_getstack(&attributes, &base, &size) == 0) {
        range.low = reinterpret_cast<std::uintptr_t>(base);
        range.high = range.low + size;
    }
    pthread_attr_destroy(&attributes);
    return range;
}

// The program's own code, [low, high): the executable's segments that hold code (built with frame pointers, unlike
// the system libraries). Asked once.
struct CodeRange {
    std::uintptr_t low = 0;
    std::uintptr_t high = 0;
};

CodeRange ProgramCode() {
    CodeRange range;
    // The first object listed is the executable itself.
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto& code = *static_cast<CodeRange*>(data);
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& segment = info->dlpi_phdr[i];
                if (segment.p_type != PT_LOAD || (segment.p_flags & PF_X) == 0)
                    continue;
                const std::uintptr_t low = info->dlpi_addr + segment.p_vaddr;
                const std::uintptr_t high = low + segment.p_memsz;
                code.low = code.low == 0 ? low : std::min(code.low, low);
                code.high = std::max(code.high, high);
            }
            return 1;
        },
        &range);
    return range;
}

// A frame record is the caller's frame address followed by the return address; x86-64 and AArch64 keep it on a
// 16-byte boundary.
constexpr std::uintptr_t kRecordBytes = 2 * sizeof(void*);

} // namespace

int CallStack::FollowFrames(const void* frame, void** returns, int max) {
    thread_local const StackRange stack = ThreadStack();
    static const CodeRange program = ProgramCode();
    const auto inStack = [&](std::uintptr_t record) {
        return record >= stack.low && stack.high >= kRecordBytes && record <= stack.high - kRecordBytes &&
               record % kRecordBytes == 0;
    };
    auto at = reinterpret_cast<std::uintptr_t>(frame);
    if (!inStack(at))
        return -1;
    int count = 0;
    while (count < max) {
        void* const* record = reinterpret_cast<void* const*>(at);
        const auto returnTo = reinterpret_cast<std::uintptr_t>(record[1]);
        if (returnTo == 0)
            break;
        returns[count++] = record[1];
        const auto next = reinterpret_cast<std::uintptr_t>(record[0]);
        if (next == 0)
            break;
        // Strictly up inside the stack, on the boundary: the walk reads only mapped stack and always ends.
        if (next <= at || !inStack(next)) {
            // Code built without frame pointers (the C library below main, a thread's start routine) leaves in the
            // register whatever it held: the chain ends there. Below a return into the program's own code the
            // link should have held, so the chain is not to be trusted (a corrupted record, code of another kind).
            if (returnTo >= program.low && returnTo < program.high)
                return -1;
            break;
        }
        at = next;
    }
    return count;
}

namespace {

// The return addresses from the frame at `frame` outwards: the frame chain where it holds (a few instructions a
// frame), the table-driven unwinder where it breaks off, so that no stack comes out short. Inlined so that the
// unwinder's first frame is the caller's own, as the chain's is.
__attribute__((always_inline)) inline int Walk(const void* frame, void** returns) {
    const int count = CallStack::FollowFrames(frame, returns, kMaxFrames - 1);
    if (count >= 2)
        return count;
    void* unwound[kMaxFrames];
    const int all = backtrace(unwound, kMaxFrames);
    // Frame 0 of the unwinder is the caller itself; the chain starts at the caller's caller.
    for (int i = 1; i < all; ++i)
        returns[i - 1] = unwound[i];
    return all > 0 ? all - 1 : 0;
}

} // namespace

// Each of Current and Capture walks the stack itself, so both see it from the same depth (frame 0: the caller).
std::string CallStack::Current(int skipFrames) {
    void* frames[kMaxFrames];
    const int count = Walk(__builtin_frame_address(0), frames);
    const int first = skipFrames > 0 ? skipFrames : 0;
    return first < count ? Text(Frames(frames + first, frames + count)) : std::string();
}

CallStack::Frames CallStack::Capture(int skipFrames) {
    void* frames[kMaxFrames];
    const int count = Walk(__builtin_frame_address(0), frames);
    const int first = skipFrames > 0 ? skipFrames : 0;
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
