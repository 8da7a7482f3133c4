// platform/ui/imgui/GUISkin.h
//
// GUISkin — the styles controls use when the caller passes none. GUI::Skin() is the skin of the current
// engine (fresh per engine), so a test or the host may change it.
#pragma once
#include "platform/ui/imgui/GUIStyle.h"

namespace Platform {

struct GUISkin {
    GUIStyle box;
    GUIStyle label;
    GUIStyle button;
    GUIStyle toggle;
    GUIStyle textField;
    GUIStyle window;
    GUIStyle scrollView;

    static GUISkin Default() {
        GUISkin skin;
        auto named = [](const char* name, TextAnchor alignment, Color text) {
            GUIStyle s;
            s.name = name;
            s.alignment = alignment;
            s.normal.textColor = text;
            s.active.textColor = text;
            return s;
        };
        skin.box = named("box", TextAnchor::UpperCenter, Color::White());
        skin.label = named("label", TextAnchor::UpperLeft, Color::White());
        skin.label.wordWrap = true;
        skin.button = named("button", TextAnchor::MiddleCenter, Color::White());
        skin.toggle = named("toggle", TextAnchor::MiddleLeft, Color::White());
        skin.textField = named("textfield", TextAnchor::MiddleLeft, Color::White());
        skin.window = named("window", TextAnchor::UpperCenter, Color::White());
        skin.scrollView = named("scrollview", TextAnchor::UpperLeft, Color::White());
        return skin;
    }
};

} // namespace Platform
