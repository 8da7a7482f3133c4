// platform/engine/CallStack.h
//
// CallStack — the text of the calling thread's current call stack, innermost frame first, one frame a line:
// "  at <function> in <module>" with the function name demangled where the symbol table has it (functions of a
// program built without exported symbols show as their module and offset). Linux keeps no file and line table at
// run time, so the frames carry none.
// Capture and Text split the work: Capture only walks the stack (return addresses), Text names the frames later,
// on any thread, so a hot path can take a stack and leave the naming to a worker. Text(Capture(n)) equals Current(n)
// called from the same place.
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
};

} // namespace Platform
