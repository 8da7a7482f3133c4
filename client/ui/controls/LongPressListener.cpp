/*
 * Times each press with a delayed call and decides at release between click and long press; the
 * drag variant handles releases that follow a drag itself.
 */
#include "client/ui/controls/LongPressListener.h"

#include "platform/async/Invoke.h"

namespace Vorex::Framework::UI {

void LongPressListener::OnPointerDown(Platform::PointerEventData&) {
    isDraging = false;
    isLongPressed = false;
    isLongPressing = true;
    Platform::Invoker::Invoke(*this, kBeginLongPressMethod, longPressThreshold, [this] { OnBeginLongPress(); });
}

void LongPressListener::OnBeginLongPress() {
    // Lets the long press begin at most once per press, and not after a release has cleared
    // isLongPressing.
    if (!isLongPressing || isLongPressed)
        return;
    isLongPressed = true;
    onBeginLongPress.Invoke();
}

void LongPressListener::OnPointerUp(Platform::PointerEventData&) {
    if (!isLongPressing)
        return;
    // Cancelled first, so a short press cannot turn into a long one after its click.
    Platform::Invoker::CancelInvoke(*this);
    isLongPressing = false;
    if (isLongPressed)
        onEndLongPress.Invoke();
    else
        onClick.Invoke();
}

void LongPressListener::OnPointerExit(Platform::PointerEventData&) {
    Platform::Invoker::CancelInvoke(*this);
    onEndLongPress.Invoke();
}

void LongPressDragListener::OnBeginDrag(Platform::PointerEventData& eventData) {
    isDraging = true;
    onBeginDrag.Invoke(eventData);
}

void LongPressDragListener::OnDrag(Platform::PointerEventData& eventData) {
    isDraging = true;
    onDrag.Invoke(eventData);
}

// isDraging stays set here, because OnPointerUp needs it to recognise the drag; that method or the
// next press clears it.
void LongPressDragListener::OnEndDrag(Platform::PointerEventData& eventData) {
    onEndDrag.Invoke(eventData);
}

void LongPressDragListener::OnPointerUp(Platform::PointerEventData& eventData) {
    if (!isDraging) {
        LongPressListener::OnPointerUp(eventData);
        return;
    }
    isDraging = false;
    Platform::Invoker::CancelInvoke(*this);
    onEndLongPress.Invoke();
}

} // namespace Vorex::Framework::UI
