/*
 * Turns queued scripting entries into the state that reads answer from. EnsureInputState makes
 * that state on first use and hands it to a player-loop system that calls AdvanceInput. Each step
 * first clears what belongs to a single frame, then applies the queue in order, so later entries
 * see the effect of earlier ones. Held buttons and keys, the pointer position, the stick axes and
 * the acceleration carry over between steps.
 */
#include "platform/input/detail/InputState.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "platform/engine/Engine.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/PlayerLoop.h"

namespace Platform::detail {
namespace {

// Only the input step owns the state; when the engine clears its systems this expires.
std::weak_ptr<InputState> s_state;

// Searches from the newest touch and skips ended ones, because a finger that ends and begins again
// within one frame has two entries. The pointer is into the vector, so use it before the next
// push_back.
Touch* OpenTouch(InputState& input, int fingerId) {
    for (auto it = input.touches.rbegin(); it != input.touches.rend(); ++it)
        if (it->fingerId == fingerId && it->phase != TouchPhase::Ended)
            return &*it;
    return nullptr;
}

void MoveTouch(Touch& touch, Vector2 position) {
    // Adds to the delta so that several moves in one frame sum up: from (0,0) to (3,0) and then
    // (5,1) gives (3,0) + (2,1) = (5,1). The delta must be computed before position is
    // overwritten.
    touch.deltaPosition = touch.deltaPosition + (position - touch.position);
    touch.position = position;
}

InputEvent Event(InputEventType type, Vector2 position, int button = 0) {
    InputEvent event;
    event.type = type;
    event.position = position;
    event.button = button;
    return event;
}

} // namespace

InputState* TryInputState() {
    if (!Engine::Current())
        return nullptr;
    return s_state.lock().get(); // kept alive by the input step
}

InputState& EnsureInputState() {
    if (!Engine::Current())
        throw std::logic_error(Input::kNoEngine);
    RequireMainThread(Input::kMainThreadUser);
    if (auto state = s_state.lock())
        return *state;
    auto state = std::make_shared<InputState>();
    // The closure's copy of the shared pointer is the lasting owner. Capturing a reference or raw
    // pointer instead would let the state die when this function returns.
    PlayerLoop::InsertSystem(
        PlayerLoopPhase::EarlyUpdate, Input::kSystemName, [state] { AdvanceInput(*state); }, true);
    s_state = state;
    return *state;
}

void AdvanceInput(InputState& input) {
    auto queued = std::move(input.queued);
    input.queued.clear();
    input.down.fill(false);
    input.up.fill(false);
    input.keysDown.clear();
    input.keysUp.clear();
    input.inputString.clear();
    input.scrollDelta = {};
    input.events.clear();
    // Ended touches must go before the loop below marks the remaining ones Stationary; afterwards
    // they could no longer be told apart and would never be removed.
    std::erase_if(input.touches, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
    for (auto& touch : input.touches) {
        touch.phase = TouchPhase::Stationary;
        touch.deltaPosition = {};
    }

    for (auto& e : queued) {
        switch (e.kind) {
        case ScriptedInput::Kind::PointerDown:
            input.held[e.button] = true;
            input.down[e.button] = true;
            input.mousePosition = e.position;
            input.events.push_back(Event(InputEventType::PointerDown, e.position, e.button));
            break;
        case ScriptedInput::Kind::PointerUp:
            // Only held is cleared. A press earlier in the same step keeps its down flag, so a
            // quick click is still seen.
            input.held[e.button] = false;
            input.up[e.button] = true;
            input.mousePosition = e.position;
            input.events.push_back(Event(InputEventType::PointerUp, e.position, e.button));
            break;
        case ScriptedInput::Kind::PointerMove: {
            // Finds the lowest held button: with buttons 1 and 2 held the index is 1, with none
            // held the event gets -1.
            auto held = std::find(input.held.begin(), input.held.end(), true);
            auto event = Event(InputEventType::PointerMove, e.position,
                               held == input.held.end() ? -1 : static_cast<int>(held - input.held.begin()));
            // Needs the previous pointer position, so it comes before the assignment below.
            event.delta = e.position - input.mousePosition;
            input.mousePosition = e.position;
            input.events.push_back(std::move(event));
            break;
        }
        case ScriptedInput::Kind::TouchBegin:
            input.touches.push_back(Touch{e.fingerId, e.position, {}, TouchPhase::Began});
            break;
        case ScriptedInput::Kind::TouchMove:
            if (auto* touch = OpenTouch(input, e.fingerId)) {
                MoveTouch(*touch, e.position);
                // A touch that begins and moves in one frame stays Began, so its start is not
                // hidden; its delta still counts the move. TouchEnd does override Began, so a tap
                // shows up as Ended.
                if (touch->phase != TouchPhase::Began)
                    touch->phase = TouchPhase::Moved;
            }
            break;
        case ScriptedInput::Kind::TouchEnd:
            if (auto* touch = OpenTouch(input, e.fingerId)) {
                MoveTouch(*touch, e.position);
                touch->phase = TouchPhase::Ended;
            }
            break;
        case ScriptedInput::Kind::KeyDown: {
            input.keysHeld.insert(e.key);
            input.keysDown.insert(e.key);
            input.inputString += e.character;
            auto event = Event(InputEventType::KeyDown, input.mousePosition);
            event.keyCode = e.key;
            event.character = e.character;
            input.events.push_back(std::move(event));
            break;
        }
        case ScriptedInput::Kind::Scroll:
            input.scrollDelta = input.scrollDelta + e.position;
            break;
        // SetAxis admits just the two stick names, so a name other than the horizontal one means
        // the vertical axis.
        case ScriptedInput::Kind::Axis:
            (e.character == Input::kHorizontalAxis ? input.horizontalAxis : input.verticalAxis) = e.position.x;
            break;
        case ScriptedInput::Kind::Acceleration:
            input.acceleration = e.acceleration;
            break;
        case ScriptedInput::Kind::KeyUp: {
            input.keysHeld.erase(e.key);
            input.keysUp.insert(e.key);
            auto event = Event(InputEventType::KeyUp, input.mousePosition);
            event.keyCode = e.key;
            input.events.push_back(std::move(event));
            break;
        }
        }
    }
}

} // namespace Platform::detail
