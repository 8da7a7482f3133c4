/*
 * Every call ends in PlatformNotAvailableError: the three primitives throw directly, and the
 * helpers built on them pass that error on, so it names the primitive reached first.
 */
#include "client/shell/desktop/Win32API.h"

#include "client/shell/desktop/Win32Help.h"
#include "platform/text/FormatText.h"

namespace Vorex::Shell {

namespace {

std::string NotAvailableText(const std::string& call) {
    return Platform::FormatText(PlatformNotAvailableError::kMessage, {call});
}

} // namespace

PlatformNotAvailableError::PlatformNotAvailableError(const std::string& call)
    : std::runtime_error(NotAvailableText(call)) {}

void Win32API::keybd_event(std::uint8_t, std::uint8_t, std::int32_t, std::int32_t) {
    throw PlatformNotAvailableError("Win32API.keybd_event");
}

void Win32API::mouse_event(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {
    throw PlatformNotAvailableError("Win32API.mouse_event");
}

bool Win32API::GetCursorPos(Point&) {
    throw PlatformNotAvailableError("Win32API.GetCursorPos");
}

void Win32API::PressKey(std::uint8_t key) {
    // This call throws, so the key-up below is not reached and the error names keybd_event.
    keybd_event(key, 0, 0, 0);
    keybd_event(key, 0, 2, 0);
}

void Win32API::MouseLBClick() {
    Point point;
    // Throws before `point` is used; a click therefore reports GetCursorPos, not mouse_event.
    GetCursorPos(point);
    mouse_event(2, point.x, point.y, 0, 0);
    mouse_event(4, point.x, point.y, 0, 0);
}

void Win32API::MouseMove(std::int32_t x, std::int32_t y) {
    mouse_event(1, x, y, 0, 0);
}

} // namespace Vorex::Shell
