/*
 * Answers desktop window and monitor queries from in-process state and writes synthetic mouse and
 * keyboard events to the journal. Setters fill that state, lookups read it, and Reset replaces it,
 * both when called directly and through the hook registered with ProcessReset.
 */
#include "platform/input/DesktopInput.h"

#include <optional>
#include <string>

#include "platform/engine/Screen.h"
#include "platform/journal/Journal.h"
#include "platform/process/ProcessReset.h"

namespace Platform {
namespace {

struct Window {
    std::intptr_t parent = 0;
    DesktopRect rect;
};

struct State {
    // Windows are only appended, so a handle stays good until Reset.
    std::vector<Window> windows; // handle = index + 1
    std::intptr_t active = 0;
    // The full monitor rectangle comes first, the work area second; empty means there is no
    // monitor.
    std::optional<std::pair<DesktopRect, DesktopRect>> monitor;
    std::vector<DesktopResolution> resolutions;
};

State& Current() {
    // Built on first use, so it is ready even when called during static initialisation.
    static State state;
    return state;
}

[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "DesktopInput", [] { DesktopInput::Reset(); });

// The lower bound matters: 0 would pass the size check and lead to index -1.
bool Valid(std::intptr_t window) {
    return window > 0 && static_cast<std::size_t>(window) <= Current().windows.size();
}

// The first window after `from` (exclusive) with this parent.
std::intptr_t NextWithParent(std::intptr_t parent, std::intptr_t from) {
    // A handle is its index plus one, so used as an index it already points at the following
    // window; 0 starts from the beginning.
    for (std::size_t i = static_cast<std::size_t>(from); i < Current().windows.size(); ++i)
        if (Current().windows[i].parent == parent)
            return static_cast<std::intptr_t>(i + 1);
    return 0;
}

} // namespace

void DesktopInput::mouse_event(std::uint32_t flags, std::int32_t dx, std::int32_t dy, std::uint32_t data,
                               std::uintptr_t extraInfo) {
    Journal::Record(kFacility, "mouse_event",
                    {std::to_string(flags), std::to_string(dx), std::to_string(dy), std::to_string(data),
                     std::to_string(extraInfo)});
}

void DesktopInput::keybd_event(std::uint8_t virtualKey, std::uint8_t scan, std::uint32_t flags,
                               std::uintptr_t extraInfo) {
    // std::to_string promotes the byte arguments to int, so key 65 is recorded as "65" and not as
    // a letter.
    Journal::Record(
        kFacility, "keybd_event",
        {std::to_string(virtualKey), std::to_string(scan), std::to_string(flags), std::to_string(extraInfo)});
}

std::intptr_t DesktopInput::GetActiveWindow() {
    return Current().active;
}

bool DesktopInput::GetWindowRect(std::intptr_t window, DesktopRect& rect) {
    if (!Valid(window))
        return false;
    // Written only for a valid handle; otherwise the caller's rectangle is left as it was.
    rect = Current().windows[static_cast<std::size_t>(window - 1)].rect;
    return true;
}

std::intptr_t DesktopInput::GetWindow(std::intptr_t window, std::uint32_t command) {
    if (!Valid(window))
        return 0;
    if (command == GW_CHILD)
        return NextWithParent(window, 0);
    // Siblings follow in the order they were added. With window 1 at the top and 2 and 3 under it,
    // the child of 1 is 2, the next after 2 is 3, and after 3 comes 0.
    if (command == GW_HWNDNEXT)
        return NextWithParent(Current().windows[static_cast<std::size_t>(window - 1)].parent, window);
    return 0;
}

std::intptr_t DesktopInput::MonitorFromWindow(std::intptr_t window, std::uint32_t) {
    // There is at most one monitor, and its handle is 1.
    return Valid(window) && Current().monitor ? 1 : 0;
}

bool DesktopInput::GetMonitorInfo(std::intptr_t monitor, DesktopRect& monitorRect, DesktopRect& workRect) {
    if (monitor != 1 || !Current().monitor)
        return false;
    monitorRect = Current().monitor->first;
    workRect = Current().monitor->second;
    return true;
}

std::intptr_t DesktopInput::AddWindow(std::intptr_t parent, DesktopRect rect) {
    Current().windows.push_back({parent, rect});
    return static_cast<std::intptr_t>(Current().windows.size());
}

void DesktopInput::SetActiveWindow(std::intptr_t window) {
    Current().active = window;
}

void DesktopInput::SetMonitor(DesktopRect monitor, DesktopRect work) {
    Current().monitor = std::make_pair(monitor, work);
}

std::vector<DesktopResolution> DesktopInput::Resolutions() {
    // An empty list stands for the default, read from Screen on each call so that it follows size
    // changes. Setting an empty list brings the default back.
    if (Current().resolutions.empty())
        return {{Screen::Width(), Screen::Height()}};
    return Current().resolutions;
}

void DesktopInput::SetResolutions(std::vector<DesktopResolution> resolutions) {
    Current().resolutions = std::move(resolutions);
}

void DesktopInput::Reset() {
    // Handles start at 1 again afterwards, so an old handle may name a different window.
    Current() = State{};
}

} // namespace Platform
