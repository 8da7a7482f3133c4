// platform/engine/CallStack.h
//
// CallStack — the text of the calling thread's current call stack, innermost frame first, one frame a line:
// "  at <function> in <module>" with the function name demangled where the symbol table has it (functions of a
// program built without exported symbols show as their module and offset). Linux keeps no file and line table at
// run time, so the frames carry none.
// Capture and Text split the work: Capture only walks the stack (return addresses), Text names the frames later,
// on any thread, so a hot path can take a stack and leave the naming to a worker. Text(Capture(n)) equals Current(n)
// called from the same place.
// The walk follows the frame-pointer chain (the build keeps frame pointers in every function) inside the thread's
// own stack. Where a link breaks off (not strictly up, off its 16-byte boundary or out of the stack) after a return
// into a system library, which keeps no frame pointers (the C library below main, a thread's start), the stack ends
// there; after a return into the program's own code, or with fewer than 2 frames, the chain is not trusted and the
// system unwinder takes the stack instead. Frames of system code that keeps no frame pointer may be passed over,
// and the chain may end below them.
// Threads: any thread.
#pragma once
#include <string>
#include <vector>

namespace Platform {

class CallStack {
public:
    // The frames above the caller of Current (that caller included), `skipFrames` more left out.
    static std::string Current(int skipFrames = 0);

    using Frames = std::vector<void*>;
    // The return addresses of the frames Current would name, unnamed.
    static Frames Capture(int skipFrames = 0);
    // The text of captured frames, as Current gives it.
    static std::string Text(const Frames& frames);

    // The return addresses of the frame chain from the frame record at `frame` (its caller's record, then the return
    // address) outwards, at most `max`, into `returns`: their count, ending at a null return address or link, or at
    // a broken link below a return into a system library; -1 when `frame` is not a record of the calling thread's
    // stack or a link breaks off below a return into the program's own code.
    static int FollowFrames(const void* frame, void** returns, int max);
};

} // namespace Platform
