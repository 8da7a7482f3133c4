/*
 * Window, input-method and screen-size queries throw an error naming the call, so no made-up value
 * reaches a caller.
 */
#include "client/shell/desktop/Win32Help.h"

#include "client/shell/desktop/Win32API.h"

namespace Vorex::Shell {

void* Win32Help::GetProcessWnd() {
    throw PlatformNotAvailableError("Win32Help.GetProcessWnd");
}

bool Win32Help::GetImeStatus() {
    throw PlatformNotAvailableError("Win32Help.GetImeStatus");
}

// Does nothing rather than throw, so callers need no handler.
void Win32Help::SetImeEnable(bool) {}

std::int32_t Win32Help::Width() {
    throw PlatformNotAvailableError("Win32Help.Width");
}

std::int32_t Win32Help::Height() {
    throw PlatformNotAvailableError("Win32Help.Height");
}

} // namespace Vorex::Shell
