// client/ui/controls/EventTriggerListener.h
//
// EventTriggerListener — an event trigger that forwards pointer, selection, drag, physics and rectangle-change
// events to plain callbacks the hot-loaded code assigns; an unset callback drops the event (the configured
// trigger entries are not run for the forwarded kinds). Get attaches one listener per object on demand.
// Threads: main thread only.
#pragma once
#include <functional>
#include <memory>

#include "platform/engine/CallbackList.h"
#include "platform/engine/Physics.h"
#include "platform/ui/EventTrigger.h"

namespace Vorex::Client::UI {

class EventTriggerListener : public Platform::EventTrigger, public Platform::PhysicsReceiver {
public:
    using VoidDelegate = std::function<void(const std::shared_ptr<Platform::SceneObject>& go,
                                            Platform::BaseEventData& eventData, const std::shared_ptr<void>& param)>;

    EventTriggerListener() = default;
    // Callbacks are run-time subscriptions: a copy starts without them.
    EventTriggerListener(const EventTriggerListener& other) : Platform::EventTrigger(other) {}

    VoidDelegate onClick, onDown, onEnter, onExit, onUp, onSelect, onUpdateSelect, onBeginDrag, onDrag, onEndDrag,
        onMove;
    std::shared_ptr<void> eventParam;
    Platform::CallbackList<const std::shared_ptr<Platform::Collider2D>&> onTriggerEnter2D, onTriggerExit2D,
        onTriggerStay2D;
    Platform::CallbackList<const Platform::Collision2D&> onCollisionEnter2D, onCollisionExit2D, onCollisionStay2D;
    Platform::CallbackList<const std::shared_ptr<Platform::Collider>&> onTriggerEnter, onTriggerExit, onTriggerStay;
    Platform::CallbackList<> onRectTransformDimensionsChange;

    // The object's listener, added when it has none.
    static std::shared_ptr<EventTriggerListener> Get(const std::shared_ptr<Platform::SceneObject>& gameObject);
    // Destroys the object's listener when it has one.
    static void RemoveListener(const std::shared_ptr<Platform::SceneObject>& gameObject);

    void OnPointerClick(Platform::PointerEventData& e) override { Forward(onClick, e); }
    void OnPointerDown(Platform::PointerEventData& e) override { Forward(onDown, e); }
    void OnPointerEnter(Platform::PointerEventData& e) override { Forward(onEnter, e); }
    void OnPointerExit(Platform::PointerEventData& e) override { Forward(onExit, e); }
    void OnPointerUp(Platform::PointerEventData& e) override { Forward(onUp, e); }
    void OnSelect(Platform::BaseEventData& e) override { Forward(onSelect, e); }
    void OnUpdateSelected(Platform::BaseEventData& e) override { Forward(onUpdateSelect, e); }
    void OnBeginDrag(Platform::PointerEventData& e) override { Forward(onBeginDrag, e); }
    void OnDrag(Platform::PointerEventData& e) override { Forward(onDrag, e); }
    void OnEndDrag(Platform::PointerEventData& e) override { Forward(onEndDrag, e); }
    void OnMove(Platform::AxisEventData& e) override { Forward(onMove, e); }

    void OnTriggerEnter2D(const std::shared_ptr<Platform::Collider2D>& other) override {
        onTriggerEnter2D.Invoke(other);
    }
    void OnTriggerExit2D(const std::shared_ptr<Platform::Collider2D>& other) override { onTriggerExit2D.Invoke(other); }
    void OnTriggerStay2D(const std::shared_ptr<Platform::Collider2D>& other) override { onTriggerStay2D.Invoke(other); }
    void OnCollisionEnter2D(const Platform::Collision2D& c) override { onCollisionEnter2D.Invoke(c); }
    void OnCollisionExit2D(const Platform::Collision2D& c) override { onCollisionExit2D.Invoke(c); }
    void OnCollisionStay2D(const Platform::Collision2D& c) override { onCollisionStay2D.Invoke(c); }
    void OnTriggerEnter(const std::shared_ptr<Platform::Collider>& other) override { onTriggerEnter.Invoke(other); }
    void OnTriggerExit(const std::shared_ptr<Platform::Collider>& other) override { onTriggerExit.Invoke(other); }
    void OnTriggerStay(const std::shared_ptr<Platform::Collider>& other) override { onTriggerStay.Invoke(other); }
    void OnRectTransformDimensionsChange() override { onRectTransformDimensionsChange.Invoke(); }

private:
    void Forward(const VoidDelegate& callback, Platform::BaseEventData& e) {
        if (callback)
            callback(GetSceneObject(), e, eventParam);
    }
};

} // namespace Vorex::Client::UI
