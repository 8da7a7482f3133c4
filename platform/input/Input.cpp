/*
 * Joins two halves, reads and scripting, through the engine's InputState. Reads go through State()
 * and fall back to a default when it is null, except GetTouch, which throws. Scripting calls check
 * the positions, buttons and values they are given, then append ScriptedInput entries to the
 * queue, creating the state on first use. A scripted change is not readable until AdvanceInput has
 * applied the queue. Down fingers are also recorded at scripting time, so that a touch call out of
 * order throws at once and not a frame later.
 */
#include "platform/input/Input.h"

#include <cmath>
#include <stdexcept>

#include "platform/input/detail/InputState.h"
#include "platform/text/Utf.h"

namespace Platform {
namespace {

using detail::ScriptedInput;

// Null without an engine or before the first scripting call. Reads use this and not
// EnsureInputState, so asking for input neither creates the state nor inserts the input step.
const detail::InputState* State() {
    return detail::TryInputState();
}

bool ValidButton(int button) {
    return button >= 0 && button < Input::kMouseButtonCount;
}

void CheckPosition(Vector2 position) {
    if (!std::isfinite(position.x) || !std::isfinite(position.y))
        throw std::invalid_argument("Input: the position must be finite");
}

void CheckButton(int button) {
    if (!ValidButton(button))
        throw std::invalid_argument("Input: mouse buttons are 0, 1 and 2");
}

// One entry type serves all kinds: callers fill the fields their kind uses and leave the rest at
// the defaults. Acceleration has no parameter here, so SetAcceleration sets it on the result.
ScriptedInput Scripted(ScriptedInput::Kind kind, Vector2 position = {}, int button = 0, int fingerId = 0,
                       KeyCode key = KeyCode::None, std::string character = {}) {
    ScriptedInput input{};
    input.kind = kind;
    input.position = position;
    input.button = button;
    input.fingerId = fingerId;
    input.key = key;
    input.character = std::move(character);
    return input;
}

void Queue(ScriptedInput input) {
    detail::EnsureInputState().queued.push_back(std::move(input));
}

// Requires at < text.size(). The minimum keeps a sequence cut off at the end of the text within
// bounds: a lead byte that asks for 3 bytes with 2 left yields 2.
std::size_t NextCodePointLength(std::string_view text, std::size_t at) {
    return std::min(Utf::Utf8SequenceLength(static_cast<unsigned char>(text[at])), text.size() - at);
}

} // namespace

bool Input::GetMouseButton(int button) {
    auto* s = State();
    // The range check must come before the array access, since button -1 or 3 would index outside
    // held.
    return s && ValidButton(button) && s->held[button];
}

bool Input::GetMouseButtonDown(int button) {
    auto* s = State();
    return s && ValidButton(button) && s->down[button];
}

bool Input::GetMouseButtonUp(int button) {
    auto* s = State();
    return s && ValidButton(button) && s->up[button];
}

Vector2 Input::MousePosition() {
    auto* s = State();
    return s ? s->mousePosition : Vector2{};
}

int Input::TouchCount() {
    auto* s = State();
    return s ? static_cast<int>(s->touches.size()) : 0;
}

Touch Input::GetTouch(int index) {
    auto* s = State();
    // The sign is tested before the cast to size_t below, which would turn -1 into a huge index.
    // With no state there are no touches, so even index 0 throws.
    if (!s || index < 0 || index >= static_cast<int>(s->touches.size()))
        throw std::out_of_range("Input::GetTouch: no touch at index " + std::to_string(index));
    return s->touches[static_cast<std::size_t>(index)];
}

bool Input::GetKey(KeyCode key) {
    auto* s = State();
    return s && s->keysHeld.contains(key);
}

bool Input::GetKeyDown(KeyCode key) {
    auto* s = State();
    return s && s->keysDown.contains(key);
}

bool Input::GetKeyUp(KeyCode key) {
    auto* s = State();
    return s && s->keysUp.contains(key);
}

std::string Input::InputString() {
    auto* s = State();
    return s ? s->inputString : std::string{};
}

Vector2 Input::MouseScrollDelta() {
    auto* s = State();
    return s ? s->scrollDelta : Vector2{};
}

float Input::GetAxis(std::string_view axisName) {
    if (axisName == kScrollWheelAxis)
        return MouseScrollDelta().y;
    auto* s = State();
    if (!s)
        return 0.0f;
    return axisName == kHorizontalAxis ? s->horizontalAxis : axisName == kVerticalAxis ? s->verticalAxis : 0.0f;
}

Vector3 Input::Acceleration() {
    auto* s = State();
    return s ? s->acceleration : Vector3{};
}

void Input::SetAxis(std::string_view axisName, float value) {
    if (axisName != kHorizontalAxis && axisName != kVerticalAxis)
        throw std::invalid_argument("Input: only the stick axes can be set");
    if (!std::isfinite(value))
        throw std::invalid_argument("Input: an axis value must be finite");
    // The value travels in position.x and the axis name in character; AdvanceInput reads both back
    // to choose the stick axis.
    Queue(Scripted(ScriptedInput::Kind::Axis, {value, 0}, 0, 0, KeyCode::None, std::string(axisName)));
}

void Input::SetAcceleration(Vector3 acceleration) {
    if (!std::isfinite(acceleration.x) || !std::isfinite(acceleration.y) || !std::isfinite(acceleration.z))
        throw std::invalid_argument("Input: the acceleration must be finite");
    auto input = Scripted(ScriptedInput::Kind::Acceleration);
    input.acceleration = acceleration;
    Queue(std::move(input));
}

bool Input::GetButtonDown(std::string_view buttonName) {
    return buttonName == kSubmitButton && GetKeyDown(KeyCode::Return);
}

void Input::Scroll(Vector2 delta) {
    // The delta is carried in the entry's position field, so the finite check for positions covers
    // it.
    CheckPosition(delta);
    Queue(Scripted(ScriptedInput::Kind::Scroll, delta));
}

std::vector<InputEvent> Input::Events() {
    auto* s = State();
    return s ? s->events : std::vector<InputEvent>{};
}

void Input::PointerDown(Vector2 position, int button) {
    CheckPosition(position);
    CheckButton(button);
    Queue(Scripted(ScriptedInput::Kind::PointerDown, position, button));
}

void Input::PointerUp(Vector2 position, int button) {
    CheckPosition(position);
    CheckButton(button);
    Queue(Scripted(ScriptedInput::Kind::PointerUp, position, button));
}

void Input::PointerMove(Vector2 position) {
    CheckPosition(position);
    Queue(Scripted(ScriptedInput::Kind::PointerMove, position));
}

// Both entries reach the same input step, after which the button reads as down and up but not
// held. A bad position or button throws in PointerDown, before anything is queued.
void Input::Click(Vector2 position, int button) {
    PointerDown(position, button);
    PointerUp(position, button);
}

void Input::TouchBegin(int fingerId, Vector2 position) {
    CheckPosition(position);
    auto& input = detail::EnsureInputState();
    // insert reports false for a finger already in the set, so check and record are one step. The
    // set follows the scripting calls, not the applied touches, which lets a finger begin, end and
    // begin again before a frame runs.
    if (!input.scriptedFingers.insert(fingerId).second)
        throw std::invalid_argument("Input::TouchBegin: finger " + std::to_string(fingerId) + " is already down");
    input.queued.push_back(Scripted(ScriptedInput::Kind::TouchBegin, position, 0, fingerId));
    // Finger 0 queues a matching pointer entry after its touch entry. TouchMove and TouchEnd
    // mirror this; without the PointerUp in TouchEnd, button 0 would stay held.
    if (fingerId == 0)
        input.queued.push_back(Scripted(ScriptedInput::Kind::PointerDown, position, 0));
}

void Input::TouchMove(int fingerId, Vector2 position) {
    CheckPosition(position);
    auto& input = detail::EnsureInputState();
    if (!input.scriptedFingers.contains(fingerId))
        throw std::invalid_argument("Input::TouchMove: finger " + std::to_string(fingerId) + " is not down");
    input.queued.push_back(Scripted(ScriptedInput::Kind::TouchMove, position, 0, fingerId));
    if (fingerId == 0)
        input.queued.push_back(Scripted(ScriptedInput::Kind::PointerMove, position, 0));
}

void Input::TouchEnd(int fingerId, Vector2 position) {
    CheckPosition(position);
    auto& input = detail::EnsureInputState();
    if (input.scriptedFingers.erase(fingerId) == 0)
        throw std::invalid_argument("Input::TouchEnd: finger " + std::to_string(fingerId) + " is not down");
    input.queued.push_back(Scripted(ScriptedInput::Kind::TouchEnd, position, 0, fingerId));
    if (fingerId == 0)
        input.queued.push_back(Scripted(ScriptedInput::Kind::PointerUp, position, 0));
}

void Input::Tap(Vector2 position, int fingerId) {
    TouchBegin(fingerId, position);
    TouchEnd(fingerId, position);
}

void Input::KeyDown(KeyCode key, std::string character) {
    Queue(Scripted(ScriptedInput::Kind::KeyDown, {}, 0, 0, key, std::move(character)));
}

void Input::KeyUp(KeyCode key) {
    Queue(Scripted(ScriptedInput::Kind::KeyUp, {}, 0, 0, key));
}

void Input::TypeText(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        auto length = NextCodePointLength(text, at);
        // The text rides on KeyCode::None, so it shows in InputString and Events() but not as a
        // letter key in GetKeyDown. For a one-byte and a two-byte character, the loop queues four
        // entries: down and up for each.
        KeyDown(KeyCode::None, std::string(text.substr(at, length)));
        KeyUp(KeyCode::None);
        at += length;
    }
}

} // namespace Platform
