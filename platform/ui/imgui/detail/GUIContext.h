// platform/ui/imgui/detail/GUIContext.h
//
// The per-engine state of input and the GUI. It is owned by the two player-loop systems that drive it (the
// input latch at the front of EarlyUpdate and the GUI phase at the back of PostLateUpdate), so it ends with
// the engine that clears them and the next engine starts from nothing. Not for use outside platform/ui/imgui.
// Threads: main thread only.
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/ui/imgui/GUI.h"
#include "platform/ui/imgui/Input.h"

namespace Platform::detail {

struct ScriptedInput {
    enum class Kind { PointerDown, PointerUp, PointerMove, TouchBegin, TouchMove, TouchEnd, KeyDown, KeyUp };
    Kind kind;
    Vector2 position;
    int button = 0;
    int fingerId = 0;
    KeyCode key = KeyCode::None;
    std::string character;
};

struct InputState {
    std::vector<ScriptedInput> queued; // applied at the next frame's start
    std::set<int> scriptedFingers;     // fingers down once the queue is applied (checks scripting order)
    std::array<bool, Input::kMouseButtonCount> held{};
    std::array<bool, Input::kMouseButtonCount> down{};
    std::array<bool, Input::kMouseButtonCount> up{};
    Vector2 mousePosition;
    std::vector<Touch> touches;
    std::set<KeyCode> keysHeld;
    std::set<KeyCode> keysDown;
    std::set<KeyCode> keysUp;
    std::string inputString;
    std::vector<GUIEvent> guiEvents; // this frame's pointer and key events, GUI coordinates
};

struct GUICallbackEntry {
    int id;
    std::weak_ptr<Behaviour> owner;
    std::function<void()> onGUI;
};

struct GUIGroup {
    Vector2 offset; // screen position of the group's content origin
    Rect clip;      // visible part, screen coordinates
    bool scrollView = false;
};

struct GUIState {
    std::vector<GUICallbackEntry> callbacks;
    int nextCallbackId = 1;
    bool inPass = false;
    GUIEvent current;
    int nextControlId = 1;
    int hotControl = 0;
    int keyboardControl = 0;
    Vector2 pressPosition; // where the primary pointer last went down (GUI coordinates)
    std::vector<GUIGroup> groups;
    std::vector<GUIDrawCommand> building;
    std::vector<GUIDrawCommand> drawn;
    GUISkin skin = GUISkin::Default();
};

struct GUIContext {
    InputState input;
    GUIState gui;
};

// The context of the current engine, or null when none was made for it.
GUIContext* TryGUIContext();
// The context of the current engine, made (and its systems inserted) on first use. Main thread; needs an
// engine (std::logic_error otherwise).
GUIContext& EnsureGUIContext();

// The two systems' work, one frame each.
void LatchInput(GUIContext& context);
void RunGUIPhase(GUIContext& context);

} // namespace Platform::detail
