// platform/input/detail/InputState.h
//
// The per-engine state of input. It is owned by the player-loop system that advances it (the input step at
// the front of EarlyUpdate), so it ends with the engine that clears its systems and the next engine starts
// from nothing. Not for use outside platform/input.
// Threads: main thread only.
#pragma once
#include <array>
#include <set>
#include <string>
#include <vector>

#include "platform/input/Input.h"

namespace Platform::detail {

struct ScriptedInput {
    enum class Kind {
        PointerDown,
        PointerUp,
        PointerMove,
        TouchBegin,
        TouchMove,
        TouchEnd,
        KeyDown,
        KeyUp,
        Scroll,
        Axis,
        Acceleration
    };
    Kind kind;
    Vector2 position;
    int button = 0;
    int fingerId = 0;
    KeyCode key = KeyCode::None;
    std::string character; // KeyDown: the typed text; Axis: the axis name
    Vector3 acceleration;  // Acceleration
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
    Vector2 scrollDelta;      // this frame's wheel movement
    float horizontalAxis = 0; // the stick axes and the acceleration hold until scripted again
    float verticalAxis = 0;
    Vector3 acceleration;
    std::vector<InputEvent> events; // this frame's pointer and key events, screen coordinates
};

// The state of the current engine, or null when none was made for it.
InputState* TryInputState();
// The state of the current engine, made (and the input step inserted) on first use. Main thread; needs an
// engine (std::logic_error otherwise).
InputState& EnsureInputState();

// The input step's work, once per frame: the queue becomes this frame's state.
void AdvanceInput(InputState& input);

} // namespace Platform::detail
