// platform/ui/imgui/GUIStyle.h
//
// GUIStyle — how an immediate-mode control looks: a background and text colour per state (normal, and active
// while the pointer holds the control down), a border, text alignment, word wrap, font size and font.
// A font size of 0 or no font means the GUI's default. Styles are plain values; a draw command keeps a copy.
#pragma once
#include <memory>
#include <string>

#include "platform/engine/Math.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Font.h"

namespace Platform {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

struct RectOffset {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    friend bool operator==(const RectOffset&, const RectOffset&) = default;
};

struct GUIStyleState {
    std::shared_ptr<Texture2D> background;
    Color textColor = Color::Black();
};

struct GUIStyle {
    std::string name;
    GUIStyleState normal;
    GUIStyleState active;
    RectOffset border;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wordWrap = false;
    int fontSize = 0;
    std::shared_ptr<Font> font;
};

} // namespace Platform
