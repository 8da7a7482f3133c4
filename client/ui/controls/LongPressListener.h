// client/ui/controls/LongPressListener.h
//
// LongPressListener tells a click from a long press (held longPressThreshold seconds of scaled time);
// LongPressDragListener also from a drag (a release after a drag ends the long press, never clicks).
// UIPlayEffect carries an effect id for the game code and does nothing itself.
// Threads: main thread only.
#pragma once
#include <cstdint>

#include "platform/ui/EventSystem.h"
#include "platform/ui/UIBehaviour.h"
#include "platform/ui/UIEvent.h"

namespace Vorex::Framework::UI {

// A press starts the timer, and the flags below carry its outcome to the release, which raises
// either onEndLongPress or onClick.
class LongPressListener : public Platform::UIBehaviour,
                          public Platform::IPointerDownHandler,
                          public Platform::IPointerUpHandler,
                          public Platform::IPointerExitHandler {
public:
    // Name under which OnPointerDown schedules the delayed call.
    static constexpr const char* kBeginLongPressMethod = "OnBeginLongPress";

    LongPressListener() = default;
    // Copies the base part and the threshold only: press flags start false and the events start
    // without this listener's subscribers.
    LongPressListener(const LongPressListener& other)
        : Platform::UIBehaviour(other), longPressThreshold(other.longPressThreshold) {}

    // Read by OnPointerDown at each press, so set it before the press it should apply to.
    float longPressThreshold = 1.0f;
    // Set on press and cleared by the base OnPointerUp, which ignores a release while it is false.
    bool isLongPressing = false;
    // Set when the threshold passes and kept through the release, where it selects the event; the
    // next press clears it.
    bool isLongPressed = false;
    // Only the drag variant sets this; it lives here so that the shared OnPointerDown can clear
    // it.
    bool isDraging = false;
    Platform::UIEvent<> onBeginLongPress;
    Platform::UIEvent<> onEndLongPress;
    Platform::UIEvent<> onClick;

    void SetHoldTime(float seconds) { longPressThreshold = seconds; }
    void OnBeginLongPress();
    void OnEndLongPress() { onEndLongPress.Invoke(); }

    void OnPointerDown(Platform::PointerEventData& eventData) override;
    void OnPointerUp(Platform::PointerEventData& eventData) override;
    void OnPointerExit(Platform::PointerEventData& eventData) override;
};

// Adds drag events and overrides the release: without a drag it defers to the base class, after
// one it cancels the timer and raises onEndLongPress.
class LongPressDragListener : public LongPressListener,
                              public Platform::IBeginDragHandler,
                              public Platform::IDragHandler,
                              public Platform::IEndDragHandler {
public:
    LongPressDragListener() = default;
    // The base copy carries over the threshold; the three drag events start empty.
    LongPressDragListener(const LongPressDragListener& other) : LongPressListener(other) {}

    Platform::UIEvent<Platform::PointerEventData&> onBeginDrag;
    Platform::UIEvent<Platform::PointerEventData&> onDrag;
    Platform::UIEvent<Platform::PointerEventData&> onEndDrag;

    // True from the first drag event until the release or the next press.
    bool IsDraging() const { return isDraging; }

    void OnBeginDrag(Platform::PointerEventData& eventData) override;
    void OnDrag(Platform::PointerEventData& eventData) override;
    void OnEndDrag(Platform::PointerEventData& eventData) override;
    void OnPointerUp(Platform::PointerEventData& eventData) override;
};

class UIPlayEffect : public Platform::Behaviour, public Platform::IPointerDownHandler {
public:
    enum class PlayTime : std::int32_t { Click = 0 };
    std::int32_t EffectID = 0;
    PlayTime playTime = PlayTime::Click;

    void OnPointerDown(Platform::PointerEventData&) override {}
};

} // namespace Vorex::Framework::UI
