// client/shell/desktop/Win32API.h
//
// Win32API — the desktop build's synthetic keyboard and mouse input and cursor position. These are facilities of
// the desktop window system, which Linux does not have: every call raises PlatformNotAvailableError naming the
// call, and nothing pretends to have happened.
// Threads: any thread.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

namespace Vorex::Shell {

// A desktop window-system call made where there is none.
class PlatformNotAvailableError : public std::runtime_error {
public:
    // {0}: the call, e.g. "Win32API.keybd_event".
    static constexpr const char* kMessage = "{0} is not available on this platform";
    explicit PlatformNotAvailableError(const std::string& call);
};

class Win32API {
public:
    // Screen coordinates in pixels.
    struct Point {
        std::int32_t x = 0;
        std::int32_t y = 0;
    };

    static void keybd_event(std::uint8_t virtualKey, std::uint8_t scanCode, std::int32_t flags, std::int32_t extraInfo);
    static void mouse_event(std::int32_t flags, std::int32_t dx, std::int32_t dy, std::int32_t data,
                            std::int32_t extraInfo);
    static bool GetCursorPos(Point& point);

    // Key down then key up of `key`.
    static void PressKey(std::uint8_t key);
    // Left button down and up at the cursor.
    static void MouseLBClick();
    // A relative move by x, y.
    static void MouseMove(std::int32_t x, std::int32_t y);
};

} // namespace Vorex::Shell
