// platform/ui/imgui/Input.h
//
// Input — pointer, touch and key input as game code reads it, and the calls through which a test (or the
// host) scripts it. Scripted input is queued and becomes the state of the next frame: at the start of the
// EarlyUpdate phase the queue is applied in order, so GetMouseButtonDown/Up, GetKeyDown/Up, touch phases and
// InputString describe what happened since the previous frame, and the frame's GUI passes receive the same
// pointer and key events (see GUI.h). Input scripted during a frame belongs to the next one.
//
// Pointer positions are screen pixels with the origin at the bottom-left corner (y up), as the engine
// reports them; the GUI turns them into its top-left coordinates. Mouse buttons are 0 (primary) to 2. Touch
// finger 0 also drives mouse button 0 and the pointer position, so taps reach code that reads the mouse and
// GUI buttons alike.
//
// The state belongs to the current engine: it starts empty with each engine and ends with it. Queries
// without an engine (or before anything was scripted) answer "nothing pressed".
// Threads: main thread only.
#pragma once
#include <string>
#include <string_view>

#include "platform/engine/Math.h"
#include "platform/ui/imgui/KeyCode.h"

namespace Platform {

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    static constexpr int kMouseButtonCount = 3;

    // This frame's state. A button outside 0..2 is never pressed.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 MousePosition();
    // Touches of this frame, ended ones included in the frame they end.
    static int TouchCount();
    // An index outside 0..TouchCount()-1 throws std::out_of_range.
    static Touch GetTouch(int index);
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    // Text typed this frame (UTF-8).
    static std::string InputString();

    // Scripting. Non-finite positions and buttons outside 0..2 throw std::invalid_argument; they need an
    // engine (std::logic_error without one).
    static void PointerDown(Vector2 position, int button = 0);
    static void PointerUp(Vector2 position, int button = 0);
    static void PointerMove(Vector2 position);
    // Down and up at `position` within one frame.
    static void Click(Vector2 position, int button = 0);

    // A finger that is already down cannot begin again, and only a finger that is down can move or end
    // (std::invalid_argument otherwise).
    static void TouchBegin(int fingerId, Vector2 position);
    static void TouchMove(int fingerId, Vector2 position);
    static void TouchEnd(int fingerId, Vector2 position);
    // A quick tap: the finger begins and ends at `position` within one frame.
    static void Tap(Vector2 position, int fingerId = 0);

    // `character` is the UTF-8 text the key types (empty for keys that type nothing).
    static void KeyDown(KeyCode key, std::string character = {});
    static void KeyUp(KeyCode key);
    // One key press (down with the character, then up) per UTF-8 code point of `text`.
    static void TypeText(std::string_view text);
};

} // namespace Platform
