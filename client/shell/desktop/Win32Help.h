// client/shell/desktop/Win32Help.h
//
// Win32Help — the desktop build's own top-level window, its input-method state and the primary screen's size.
// Linux has no such window system: each of these raises PlatformNotAvailableError (Win32API.h) when called, except
// SetImeEnable, which has no effect anywhere.
// Threads: any thread.
#pragma once
#include <cstdint>

namespace Vorex::Shell {

class Win32Help {
public:
    // Indices of the screen width and height metrics.
    static constexpr std::int32_t SM_CXSCREEN = 0;
    static constexpr std::int32_t SM_CYSCREEN = 1;

    // The process's own top-level window (null when it has none).
    static void* GetProcessWnd();
    // Whether the input method of that window is open.
    static bool GetImeStatus();
    static void SetImeEnable(bool tf);
    static std::int32_t Width();
    static std::int32_t Height();
};

} // namespace Vorex::Shell
