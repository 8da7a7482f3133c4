// client/shell/CodeLoader.h
//
// CodeLoader — the holder of what the hot-loaded code installs in the shell. For now its crash hook: the game
// code's callback that receives each crash report's text (called by the crash reporter on its background worker,
// never on the main thread).
// Threads: set by the game code on the main thread before reports arrive.
#pragma once
#include <functional>
#include <string>

namespace Vorex::Shell {

class CodeLoader {
public:
    static inline std::function<void(const std::string&)> OnCrashReporter;
};

} // namespace Vorex::Shell
