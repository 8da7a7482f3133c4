// platform/engine/CallStack.h
//
// CallStack — the text of the calling thread's current call stack, innermost frame first, one frame a line:
// "  at <function> in <module>" with the function name demangled where the symbol table has it (functions of a
// program built without exported symbols show as their module and offset). Linux keeps no file and line table at
// run time, so the frames carry none.
// Threads: any thread.
#pragma once
#include <string>

namespace Platform {

class CallStack {
public:
    // The frames above the caller of Current (that caller included), `skipFrames` more left out.
    static std::string Current(int skipFrames = 0);
};

} // namespace Platform
