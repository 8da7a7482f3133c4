// platform/ui/imgui/GUIEvent.h
//
// GUIEvent — the event a GUI pass is handling. Each frame the GUI phase runs one pass per pointer or key
// event of that frame, in the order they happened, then one Repaint pass; controls react to the first kind
// and draw in the second. A control that consumes an event calls Use(), so controls after it see `Used`.
// Positions are GUI pixels: origin at the top-left corner of the screen, y growing downwards.
// ScrollWheel carries the wheel's turn in `delta` (y positive towards the user); Layout is the measuring pass a
// host runs before the event passes (controls place themselves, nothing reacts or draws). `alt`, `control` and
// `shift` are the modifier keys held with the event. RawType() is the type before Use(): a control that must see
// a release even after another control used it (the end of a drag) reads that.
#pragma once
#include <string>

#include "platform/engine/Math.h"
#include "platform/input/KeyCode.h"

namespace Platform {

enum class GUIEventType {
    MouseDown,
    MouseUp,
    MouseMove,
    MouseDrag,
    KeyDown,
    KeyUp,
    Repaint,
    Used,
    ScrollWheel,
    Layout
};

struct GUIEvent {
    GUIEventType type = GUIEventType::Repaint;
    Vector2 mousePosition;
    // Movement since the previous pointer position (MouseMove, MouseDrag), in GUI axes.
    Vector2 delta;
    int button = 0;
    KeyCode keyCode = KeyCode::None;
    // UTF-8 text typed with a KeyDown; may be empty.
    std::string character;
    bool alt = false;
    bool control = false;
    bool shift = false;

    void Use() {
        if (type != GUIEventType::Used)
            m_rawType = type;
        type = GUIEventType::Used;
    }
    GUIEventType RawType() const { return type == GUIEventType::Used ? m_rawType : type; }

private:
    GUIEventType m_rawType = GUIEventType::Used;
};

} // namespace Platform
