/*
 * Counts updates within each second of the local clock and draws the last finished count as a red
 * label.
 */
#include "client/shell/helpers/DebugFileGUI.h"

#include "framework/core/utility/TimeUtil.h"
#include "platform/ui/imgui/GUI.h"

namespace Vorex::Shell {

void DebugFileGUI::Awake() {
    // shared_from_this needs the object to be held by a shared_ptr already when Awake runs.
    m_guiId = Platform::GUI::AddCallback(std::static_pointer_cast<Platform::Behaviour>(shared_from_this()),
                                         [this] { OnGUI(); });
}

void DebugFileGUI::Update() {
    const int now = DateTime::Now().Second();
    if (now == second) {
        fps += 1;
        return;
    }
    // Published only when the second changes, so the label holds steady in between.
    sfps = std::to_string(fps);
    fps = 0;
    second = now;
}

void DebugFileGUI::OnGUI() {
    Platform::GUIStyle style;
    style.fontSize = kFontSize;
    style.normal.textColor = Platform::Color{1, 0, 0, 1};
    Platform::GUI::Label(Platform::Rect{50, 50, 200, 60}, sfps, style);
}

} // namespace Vorex::Shell
