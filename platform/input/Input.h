// platform/input/Input.h
//
// Input — pointer, touch and key input as game code reads it, and the calls through which a test (or the
// host) scripts it. Scripted input is queued and becomes the state of the next frame: the input step, a
// system at the front of the EarlyUpdate phase ("Input"), applies the queue in order, so
// GetMouseButtonDown/Up, GetKeyDown/Up, touch phases, InputString and Events() describe what happened since
// the previous frame. Input scripted during a frame belongs to the next one. The immediate-mode GUI reads the
// frame's pointer and key events from here (see platform/ui/imgui/GUI.h); it owns nothing of this state.
//
// Pointer positions are screen pixels with the origin at the bottom-left corner (y up), as the engine
// reports them; the GUI turns them into its top-left coordinates. Mouse buttons are 0 (primary) to 2. Touch
// finger 0 also drives mouse button 0 and the pointer position, so taps reach code that reads the mouse and
// GUI buttons alike.
//
// The state belongs to the current engine: it is made, and the input step inserted, when input is first
// scripted, and it ends with the engine (which drops its loop systems); the next engine starts empty.
// Queries without an engine (or before anything was scripted) answer "nothing pressed".
// Threads: main thread only.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/input/KeyCode.h"

namespace Platform {

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

enum class InputEventType { PointerDown, PointerUp, PointerMove, KeyDown, KeyUp };

// One pointer or key event of a frame. Touches are not listed as such: finger 0 shows as its pointer events.
struct InputEvent {
    InputEventType type = InputEventType::PointerMove;
    // The pointer position once the event is applied (key events: where the pointer was), screen pixels.
    Vector2 position;
    // PointerMove: the movement since the previous pointer position, screen axes.
    Vector2 delta;
    // PointerDown and PointerUp: the button. PointerMove: the lowest button held, -1 when none is. Keys: 0.
    int button = 0;
    KeyCode keyCode = KeyCode::None;
    // KeyDown: the UTF-8 text the key typed; may be empty.
    std::string character;
};

class Input {
public:
    static constexpr int kMouseButtonCount = 3;
    static constexpr const char* kSystemName = "Input";
    // Scripting input or using the GUI without an engine.
    static constexpr const char* kNoEngine = "Input and GUI need a Platform::Engine";
    // Named in the error for a call off the main thread.
    static constexpr const char* kMainThreadUser = "Input and GUI";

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
    // The wheel's movement this frame (y: away from the user is positive).
    static Vector2 MouseScrollDelta();
    // Named axes: kScrollWheelAxis answers MouseScrollDelta().y, kHorizontalAxis and kVerticalAxis the stick
    // values last scripted with SetAxis (0 until then); any other name 0.
    static float GetAxis(std::string_view axisName);
    // Named buttons: kSubmitButton is the Return key; any other name is never down.
    static bool GetButtonDown(std::string_view buttonName);
    static constexpr const char* kScrollWheelAxis = "Mouse ScrollWheel";
    static constexpr const char* kSubmitButton = "Submit";
    static constexpr const char* kHorizontalAxis = "Horizontal";
    static constexpr const char* kVerticalAxis = "Vertical";
    // The device's acceleration in units of g (x right, y up, z towards the user), as last scripted (zero
    // until then).
    static Vector3 Acceleration();
    // This frame's pointer and key events in the order they happened.
    static std::vector<InputEvent> Events();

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

    // Wheel movement, added up over the frame. Non-finite deltas throw std::invalid_argument.
    static void Scroll(Vector2 delta);
    // A stick axis (kHorizontalAxis or kVerticalAxis) from the next frame on, until set again. Other names and
    // non-finite values throw std::invalid_argument.
    static void SetAxis(std::string_view axisName, float value);
    // The device acceleration from the next frame on, until set again. Non-finite values throw
    // std::invalid_argument.
    static void SetAcceleration(Vector3 acceleration);
    // `character` is the UTF-8 text the key types (empty for keys that type nothing).
    static void KeyDown(KeyCode key, std::string character = {});
    static void KeyUp(KeyCode key);
    // One key press (down with the character, then up) per UTF-8 code point of `text`.
    static void TypeText(std::string_view text);
};

} // namespace Platform
