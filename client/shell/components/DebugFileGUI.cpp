/*
 * Each Update passes this component's counters to CountFrame, which rewrites sfps only when the
 * clock's second changes, and the GUI callback registered in Awake draws that text, so the label
 * stands still within a second.
 */
#include "client/shell/components/DebugFileGUI.h"

#include "client/shell/components/SceneComponents.h"
#include "framework/core/utility/TimeUtil.h"
#include "platform/ui/imgui/GUI.h"

namespace Vorex::Shell {

void DebugFileGUI::Awake() {
    m_guiId = Platform::GUI::AddCallback(std::static_pointer_cast<Platform::Behaviour>(shared_from_this()),
                                         [this] { OnGUI(); });
}

void DebugFileGUI::Update() {
    CountFrame(DateTime::Now().Second(), second, sfps, fps); // the one frame counter, shared with FPS
}

void DebugFileGUI::OnGUI() {
    Platform::GUIStyle style;
    style.fontSize = kFontSize;
    style.normal.textColor = Platform::Color{1, 0, 0, 1};
    Platform::GUI::Label(Platform::Rect{50, 50, 200, 60}, sfps, style);
}

} // namespace Vorex::Shell
