/*
 * Derives long presses, repeated clicks and zooming from raw pointer and touch input. Pointer
 * handlers run the base trigger first, then manage the delayed hold call and the press count,
 * while Update polls the wheel or the fingers and sets the flag that pauses dragging.
 */
#include "client/ui/controls/UIEventTrigger.h"

#include <cmath>
#include <limits>

#include "platform/async/Invoke.h"
#include "platform/engine/Application.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"

namespace Vorex::Framework::UI {

// Only settings are copied; events, the hold state, the press count and the touch distances start
// at their defaults.
UIEventTrigger::UIEventTrigger(const UIEventTrigger& other)
    : Platform::EventTrigger(other), holdTime(other.holdTime), ClickedInterval(other.ClickedInterval),
      ClickedCount(other.ClickedCount), enabledZoom(other.enabledZoom) {}

void UIEventTrigger::OnPointerDown(Platform::PointerEventData& eventData) {
    EventTrigger::OnPointerDown(eventData);
    Platform::Invoker::Invoke(*this, kBeginLongPressMethod, holdTime, [this] { OnBeginLongPress(); });
    float now = static_cast<float>(Platform::Time::RealtimeSinceStartup());
    if (now - lastClickedTime <= ClickedInterval) {
        count += 1;
        // `count` holds the presses after the first. With ClickedCount 2, presses at 10.0 and 10.2
        // s make it 0, then 1, which fires; a third at 10.4 makes it 2 and does not.
        if (count == static_cast<float>(ClickedCount - 1))
            onDoubleClick.Invoke();
    } else {
        count = 0;
    }
    lastClickedTime = now;
}

void UIEventTrigger::OnBeginLongPress() {
    Hold = true;
    onBeginLongPress.Invoke();
}

void UIEventTrigger::OnEndLongPress() {
    // Release and exit both come here; clearing Hold makes the end event fire once per long press.
    if (Hold)
        onEndLongPress.Invoke();
    Hold = false;
}

void UIEventTrigger::OnPointerUp(Platform::PointerEventData& eventData) {
    EventTrigger::OnPointerUp(eventData);
    // Without this, a pending call could set Hold after the finger has lifted.
    Platform::Invoker::CancelInvoke(*this, kBeginLongPressMethod);
    OnEndLongPress();
}

void UIEventTrigger::OnPointerExit(Platform::PointerEventData& eventData) {
    EventTrigger::OnPointerExit(eventData);
    Platform::Invoker::CancelInvoke(*this, kBeginLongPressMethod);
    OnEndLongPress();
}

void UIEventTrigger::OnDrag(Platform::PointerEventData& eventData) {
    if (!isZoomIng)
        onDrag.Invoke(eventData);
}

void UIEventTrigger::Update() {
    if (!enabledZoom)
        return;
    if (!Platform::Application::IsMobilePlatform()) {
        float axis = Platform::Input::GetAxis(Platform::Input::kScrollWheelAxis);
        constexpr float kSmallest = std::numeric_limits<float>::denorm_min();
        // Any nonzero wheel movement passes, in either direction.
        if (axis > kSmallest || axis < -kSmallest)
            onZoom.Invoke(axis);
        return;
    }
    if (Platform::Input::TouchCount() == 2) {
        isZoomIng = true;
        auto a = Platform::Input::GetTouch(0).position;
        auto b = Platform::Input::GetTouch(1).position;
        curTouchDis = std::hypot(a.x - b.x, a.y - b.y);
        // The first frame of a pinch only records the distance; if 200 is then followed by 230,
        // onZoom gets 30. The marker is negative, so no real distance equals it.
        if (lastTouchDis != INVALID_DISTANCE)
            onZoom.Invoke(curTouchDis - lastTouchDis);
        lastTouchDis = curTouchDis;
    } else {
        // Forgetting the distance keeps the next pinch from starting with a jump.
        lastTouchDis = INVALID_DISTANCE;
        isZoomIng = false;
    }
}

} // namespace Vorex::Framework::UI
