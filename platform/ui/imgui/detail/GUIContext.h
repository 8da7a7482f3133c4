// platform/ui/imgui/detail/GUIContext.h
//
// The per-engine state of the GUI. It is owned by the player-loop system that drives it (the GUI phase at the
// back of PostLateUpdate), so it ends with the engine that clears it and the next engine starts from nothing.
// Input is not kept here: each GUI phase reads the frame's events from Platform::Input.
// Not for use outside platform/ui/imgui.
// Threads: main thread only.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/ui/imgui/GUI.h"

namespace Platform::detail {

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
    GUIState gui;
};

// The context of the current engine, or null when none was made for it.
GUIContext* TryGUIContext();
// The context of the current engine, made (and the GUI phase inserted) on first use. Main thread; needs an
// engine (std::logic_error otherwise).
GUIContext& EnsureGUIContext();

// The GUI phase's work, once per frame.
void RunGUIPhase(GUIContext& context);

} // namespace Platform::detail
