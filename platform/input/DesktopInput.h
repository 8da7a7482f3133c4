// platform/input/DesktopInput.h
//
// DesktopInput — the desktop system's synthetic mouse and keyboard input and its window lookups, as the test
// runner's node interface calls them on desktop builds. Nothing is injected in this headless process: every
// injection is recorded in the journal (facility "user32.dll", calls "mouse_event" and "keybd_event", their
// arguments in decimal), and the lookups answer from settable windows (a tree of rectangles with an active
// window) and monitors. The display resolutions the engine lists are settable too (default: the screen's size).
// Windows are handles > 0; 0 is none.
// Threads: main thread.
#pragma once
#include <cstdint>
#include <vector>

namespace Platform {

struct DesktopRect {
    std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

struct DesktopResolution {
    std::int32_t width = 0, height = 0;
};

class DesktopInput {
public:
    static constexpr const char* kFacility = "user32.dll";
    static constexpr std::uint32_t GW_HWNDNEXT = 2;
    static constexpr std::uint32_t GW_CHILD = 5;

    static void mouse_event(std::uint32_t flags, std::int32_t dx, std::int32_t dy, std::uint32_t data,
                            std::uintptr_t extraInfo);
    static void keybd_event(std::uint8_t virtualKey, std::uint8_t scan, std::uint32_t flags, std::uintptr_t extraInfo);

    static std::intptr_t GetActiveWindow();
    // False for none or a window without a rectangle.
    static bool GetWindowRect(std::intptr_t window, DesktopRect& rect);
    // GW_CHILD: the first child; GW_HWNDNEXT: the next sibling; 0 when there is none (other commands: 0).
    static std::intptr_t GetWindow(std::intptr_t window, std::uint32_t command);
    // The monitor holding the window (1 while any is set), 0 for none.
    static std::intptr_t MonitorFromWindow(std::intptr_t window, std::uint32_t flags);
    static bool GetMonitorInfo(std::intptr_t monitor, DesktopRect& monitorRect, DesktopRect& workRect);

    // ---- settable state (tests, the host) ----
    // Adds a window under `parent` (0: a top-level one) after its siblings; returns its handle.
    static std::intptr_t AddWindow(std::intptr_t parent, DesktopRect rect);
    static void SetActiveWindow(std::intptr_t window);
    static void SetMonitor(DesktopRect monitor, DesktopRect work);
    static std::vector<DesktopResolution> Resolutions();
    static void SetResolutions(std::vector<DesktopResolution> resolutions);
    // Forgets windows, monitor and resolutions.
    static void Reset();
};

} // namespace Platform
