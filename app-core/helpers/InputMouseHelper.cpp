// app-core/helpers/InputMouseHelper.cpp
#include "app-core/helpers/InputMouseHelper.h"

#include <cmath>
#include <exception>

#include "app-core/timers/TimerManager.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"

namespace OrbCore {

// Polls the platform's mouse and touches and drives the pointer and pinch callbacks from them.
// Update is the entry: without touches it follows mouse button 0, otherwise finger 0 acts as the
// pointer and fingers 0 and 1 feed the pinch. The pinch lives in two flags per finger, taking part
// and lifted, which PinchStart and PinchOff set and a delayed check reads again later.
Platform::Rect InputMouseHelper::pinchRect;
Platform::Vector3 InputMouseHelper::mousePosition;
Platform::Vector3 InputMouseHelper::pressPostion;
bool InputMouseHelper::pinchFirst = false;
bool InputMouseHelper::pinchSecond = false;
// Both fingers count as lifted until a touch begins inside pinchRect, so a finger that never
// joined does not hold up the end of a pinch.
bool InputMouseHelper::pinchOffFirst = true;
bool InputMouseHelper::pinchOffSecond = true;
InputMouseHelper::PointerCallback InputMouseHelper::onPress;
InputMouseHelper::PointerCallback InputMouseHelper::onLongPress;
InputMouseHelper::PointerCallback InputMouseHelper::onClick;
InputMouseHelper::PointerCallback InputMouseHelper::onUp;
InputMouseHelper::PinchCallback InputMouseHelper::onPinch;
bool InputMouseHelper::isStart = false;
float InputMouseHelper::lastTime = 0;
float InputMouseHelper::countTime = 2.0f;
bool InputMouseHelper::pressed = false;

namespace {

// The initialiser runs the registration at program start. The lambda repeats the starting values
// defined above, so a new static field or a changed default has to be entered in both places.
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::AppCore, "InputMouseHelper", [] {
        using H = InputMouseHelper;
        H::pinchRect = {};
        H::mousePosition = H::pressPostion = {};
        H::pinchFirst = H::pinchSecond = false;
        H::pinchOffFirst = H::pinchOffSecond = true;
        H::onPress = H::onLongPress = H::onClick = H::onUp = nullptr;
        H::onPinch = nullptr;
        H::isStart = false;
        H::lastTime = 0;
        H::countTime = 2.0f;
        H::pressed = false;
    });

float Now() {
    return static_cast<float>(Platform::Time::TimeSinceStart());
}

Platform::Vector3 OnScreen(Platform::Vector2 p) {
    return {p.x, p.y, 0};
}

// An exception stops here, so when onUp throws, Up still goes on to onClick.
void Guarded(const InputMouseHelper::PointerCallback& callback, Platform::Vector3 pos) {
    if (!callback)
        return;
    try {
        callback(pos);
    } catch (const std::exception& e) {
        Platform::Log::Error(e.what());
    } catch (...) {
        Platform::Log::Error("unknown exception");
    }
}

// Returns a reference so callers can assign through it. Every index but 0 means finger 1, so the
// range check belongs to the callers.
bool& TakesPart(int index) {
    return index == 0 ? InputMouseHelper::pinchFirst : InputMouseHelper::pinchSecond;
}
bool& Lifted(int index) {
    return index == 0 ? InputMouseHelper::pinchOffFirst : InputMouseHelper::pinchOffSecond;
}

void SignalPinchEnd() {
    if (InputMouseHelper::onPinch)
        InputMouseHelper::onPinch(1, 1, 0);
}

// Finger `index` lifted alone: when it is still lifted (and still part of the pinch) after the delay, it ends the
// pinch. A pinch that both fingers ended meanwhile has been signalled already.
void LiftCheck(int index) {
    if (!Lifted(index) || !TakesPart(index))
        return;
    // Cleared before the signal: Pinch needs both fingers, so it reports nothing more until this
    // one begins again inside the rectangle.
    TakesPart(index) = false;
    SignalPinchEnd();
}

// Without a clock the timer manager adds nothing, and the pinch waits for the other finger to lift.
void ScheduleLiftCheck(int index) {
    // The lambda carries just the index and reads the static flags when it runs, so it sees a
    // finger that came back down in the meantime.
    TimerManager::AddCalllater(
        InputMouseHelper::kPinchEndDelay, false, [index] { LiftCheck(index); }, true);
}

} // namespace

void InputMouseHelper::Update() {
    const Platform::Vector2 pointer = Platform::Input::MousePosition();
    mousePosition = OnScreen(pointer);
    const int touches = Platform::Input::TouchCount();
    // Mouse buttons are read only while no finger is down, so one update takes its pointer events
    // from a single source.
    if (touches == 0) {
        if (Platform::Input::GetMouseButtonDown(0))
            Press(mousePosition);
        if (Platform::Input::GetMouseButtonUp(0))
            Up(mousePosition);
    } else {
        // Finger 1 and the pinch report come before finger 0. When both begin in the same update,
        // finger 0 does not take part yet at Pinch, so the first report comes with the next
        // update.
        if (touches == 2) {
            const Platform::Touch second = Platform::Input::GetTouch(1);
            if (second.phase == Platform::TouchPhase::Began)
                PinchStart(1);
            else if (second.phase == Platform::TouchPhase::Ended)
                PinchOff(1);
            Pinch();
        }
        const Platform::Touch first = Platform::Input::GetTouch(0);
        if (first.phase == Platform::TouchPhase::Began) {
            Press(OnScreen(first.position));
            PinchStart(0);
        } else if (first.phase == Platform::TouchPhase::Ended) {
            Up(OnScreen(first.position));
            PinchOff(0);
        }
    }
    // Checked after the input above, so a release in this update cancels the long press. With
    // countTime 2, a press at second 10 fires on the first update past second 12.
    if (isStart && Now() - lastTime > countTime) {
        // Cleared before the callback, so one press gives at most one long press.
        isStart = false;
        if (onLongPress)
            onLongPress(mousePosition);
    }
}

void InputMouseHelper::Press(Platform::Vector3 touch0Pos) {
    pressed = true;
    pressPostion = touch0Pos;
    // The timer starts before the callback, so onPress can still cancel it with LongPress(false).
    LongPress(true);
    Guarded(onPress, touch0Pos);
}

void InputMouseHelper::Up(Platform::Vector3 touch0Pos) {
    pressed = false;
    if (isStart)
        LongPress(false);
    Guarded(onUp, touch0Pos);
    Guarded(onClick, touch0Pos);
}

void InputMouseHelper::LongPress(bool bStart) {
    isStart = bStart;
    lastTime = Now();
}

void InputMouseHelper::Pinch() {
    if (!pinchFirst || !pinchSecond || !onPinch || Platform::Input::TouchCount() < 2)
        return;
    const Platform::Vector2 a = Platform::Input::GetTouch(0).position;
    const Platform::Vector2 b = Platform::Input::GetTouch(1).position;
    const float dx = a.x - b.x, dy = a.y - b.y;
    // Fingers at (0, 0) and (6, 8) report midpoint (3, 4) and distance 10.
    onPinch((a.x + b.x) / 2, (a.y + b.y) / 2, std::sqrt(dx * dx + dy * dy));
}

void InputMouseHelper::PinchStart(int index) {
    if (!onPinch || (index != 0 && index != 1) || Platform::Input::TouchCount() <= index)
        return;
    // The rectangle is tested only when the finger begins; moving out of it later does not end the
    // pinch.
    if (pinchRect.Contains(Platform::Input::GetTouch(index).position)) {
        TakesPart(index) = true;
        Lifted(index) = false;
    }
}

void InputMouseHelper::PinchOff(int index) {
    if (index != 0 && index != 1)
        return;
    Lifted(index) = true;
    // With the other finger already up, the pinch ends now. Clearing both part flags makes a check
    // still pending from the first lift return without a second signal.
    if (Lifted(1 - index)) {
        pinchFirst = pinchSecond = false;
        SignalPinchEnd();
        return;
    }
    ScheduleLiftCheck(index);
}

void InputMouseHelper::ClearHandles() {
    onPress = onClick = onUp = onLongPress = nullptr;
}

} // namespace OrbCore
