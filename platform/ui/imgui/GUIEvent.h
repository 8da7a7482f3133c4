// platform/ui/imgui/GUIEvent.h
//
// GUIEvent — the event a GUI pass is handling. Each frame the GUI phase runs one pass per pointer or key
// event of that frame, in the order they happened, then one Repaint pass; controls react to the first kind
// and draw in the second. A control that consumes an event calls Use(), so controls after it see `Used`.
// Positions are GUI pixels: origin at the top-left corner of the screen, y growing downwards.
#pragma once
#include <string>

#include "platform/engine/Math.h"
#include "platform/input/KeyCode.h"

namespace Platform {

enum class GUIEventType { MouseDown, MouseUp, MouseMove, MouseDrag, KeyDown, KeyUp, Repaint, Used };

struct GUIEvent {
    GUIEventType type = GUIEventType::Repaint;
    Vector2 mousePosition;
    // Movement since the previous pointer position (MouseMove, MouseDrag), in GUI axes.
    Vector2 delta;
    int button = 0;
    KeyCode keyCode = KeyCode::None;
    // UTF-8 text typed with a KeyDown; may be empty.
    std::string character;

    void Use() { type = GUIEventType::Used; }
};

} // namespace Platform
