// client/ui/controls/UIEventTrigger.h
//
// UIEventTrigger — an event trigger with long press (after holdTime seconds of scaled time), multi-click
// (ClickedCount presses, each within ClickedInterval seconds of real time of the last), zoom by the wheel
// (desktop) or by two fingers (mobile: the change of finger distance in pixels, from the second frame of the
// pinch on) and a drag event that pauses while zooming.
// Threads: main thread only.
#pragma once
#include <cstdint>

#include "platform/ui/EventTrigger.h"
#include "platform/ui/UIEvent.h"

namespace Vorex::Framework::UI {

class UIEventTrigger : public Platform::EventTrigger {
public:
    using ZoomEvent = Platform::UIEvent<float>;
    using DragEvent = Platform::UIEvent<Platform::PointerEventData&>;
    static constexpr float INVALID_DISTANCE = -999;
    static constexpr const char* kBeginLongPressMethod = "OnBeginLongPress";

    UIEventTrigger() = default;
    UIEventTrigger(const UIEventTrigger& other);

    float holdTime = 1.0f;
    bool Hold = false;
    float ClickedInterval = 0.3f;
    std::int32_t ClickedCount = 2;
    float lastClickedTime = 0;
    float count = 0;
    Platform::UIEvent<> onBeginLongPress;
    Platform::UIEvent<> onEndLongPress;
    Platform::UIEvent<> onDoubleClick;
    ZoomEvent onZoom;
    bool enabledZoom = false;
    float curTouchDis = 0;
    float lastTouchDis = INVALID_DISTANCE;
    DragEvent onDrag;
    bool isZoomIng = false;

    void OnBeginLongPress();
    void OnEndLongPress();

    void OnPointerDown(Platform::PointerEventData& eventData) override;
    void OnPointerUp(Platform::PointerEventData& eventData) override;
    void OnPointerExit(Platform::PointerEventData& eventData) override;
    void OnDrag(Platform::PointerEventData& eventData) override;
    void Update() override;
};

} // namespace Vorex::Framework::UI
