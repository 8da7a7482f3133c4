// client/ui/controls/DragImage.h
//
// Dragging items between the slots of a panel. DragImage makes a floating copy of its icon follow the finger
// under the nearest canvas while a drag lasts (the copy does not block raycasts, so the slot under the finger
// still receives the pointer); DropImage tints a slot while a dragged icon hovers over it and reports a drop by
// the slot's index; DragPreview is an event trigger that exposes drag, drop and pointer events and drops the
// click the engine sends at the end of a drag.
// `DragImage::DragIcon` is the icon of the drag that began last; it outlives the drag (process-wide, reset
// with the process).
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/engine/SceneObject.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/UIBehaviour.h"
#include "platform/ui/UIEvent.h"

namespace Platform {
class CanvasGroup;
class Image;
class RectTransform;
class Sprite;
} // namespace Platform

namespace Vorex::Client::UI {

class DragImage : public Platform::UIBehaviour,
                  public Platform::IBeginDragHandler,
                  public Platform::IDragHandler,
                  public Platform::IEndDragHandler {
public:
    static constexpr const char* kIconName = "icon";

    std::int32_t IndexID = 0;
    static std::shared_ptr<Platform::Image>& DragIcon();
    Platform::UIEvent<std::int32_t> BeginDragEvent;
    std::shared_ptr<Platform::Image> _dragIcon;
    bool dragOnSurfaces = false;
    std::shared_ptr<Platform::SceneObject> m_DraggingIcon;
    std::shared_ptr<Platform::RectTransform> m_DraggingPlane;

    // `T` on `gameObject` or on its nearest ancestor that has one; null for a missing object.
    template <class T>
    static std::shared_ptr<T> FindInParents(const std::shared_ptr<Platform::SceneObject>& gameObject) {
        return gameObject ? gameObject->GetComponentInParent<T>() : nullptr;
    }

    void OnBeginDrag(Platform::PointerEventData& eventData) override;
    void OnDrag(Platform::PointerEventData& eventData) override;
    void OnEndDrag(Platform::PointerEventData& eventData) override;

private:
    void SetDraggedPosition(const Platform::PointerEventData& eventData);
};

class DropImage : public Platform::UIBehaviour,
                  public Platform::IDropHandler,
                  public Platform::IPointerEnterHandler,
                  public Platform::IPointerExitHandler {
public:
    std::int32_t IndexID = 0;
    std::shared_ptr<Platform::Image> containerImage;
    std::shared_ptr<Platform::Image> receivingImage;
    Platform::Color normalColor;
    Platform::Color highlightColor{1, 0.92156863f, 0.015686275f, 1};
    Platform::UIEvent<std::int32_t> DropEvent;

    // The sprite of the image on DragImage::DragIcon; null without a drag icon or an image on it.
    std::shared_ptr<Platform::Sprite> GetDropSprite(const Platform::PointerEventData& eventData) const;

    void OnEnable() override;
    void OnDrop(Platform::PointerEventData& eventData) override;
    void OnPointerEnter(Platform::PointerEventData& eventData) override;
    void OnPointerExit(Platform::PointerEventData& eventData) override;
};

using DragPreviewEvent = Platform::UIEvent<Platform::PointerEventData&>;

class DragPreview : public Platform::EventTrigger {
public:
    bool allowClick = true;

    DragPreviewEvent& onClick() { return *m_OnClick; }
    DragPreviewEvent& onDrag() { return *m_OnDrag; }
    DragPreviewEvent& onBeginDrag() { return *m_OnBeginDrag; }
    DragPreviewEvent& onEndDrag() { return *m_OnEndDrag; }
    DragPreviewEvent& onDrop() { return *m_OnDrop; }
    DragPreviewEvent& onPointEnter() { return *m_OnPointEnter; }
    DragPreviewEvent& onPointExit() { return *m_OnPointExit; }
    DragPreviewEvent& onPointUp() { return *m_OnPointUp; }

    // Finds the canvas group on this object once; sets whether it blocks raycasts (nothing without one).
    void OnSetBlocksRaycasts(bool enable);

    void OnBeginDrag(Platform::PointerEventData& eventData) override;
    void OnDrag(Platform::PointerEventData& eventData) override;
    void OnEndDrag(Platform::PointerEventData& eventData) override;
    void OnPointerClick(Platform::PointerEventData& eventData) override;
    void OnDrop(Platform::PointerEventData& eventData) override;
    void OnPointerEnter(Platform::PointerEventData& eventData) override;
    void OnPointerExit(Platform::PointerEventData& eventData) override;
    void OnPointerUp(Platform::PointerEventData& eventData) override;

private:
    std::shared_ptr<DragPreviewEvent> m_OnClick = std::make_shared<DragPreviewEvent>();
    std::shared_ptr<DragPreviewEvent> m_OnDrag = std::make_shared<DragPreviewEvent>();
    std::shared_ptr<DragPreviewEvent> m_OnBeginDrag = std::make_shared<DragPreviewEvent>();
    std::shared_ptr<DragPreviewEvent> m_OnEndDrag = std::make_shared<DragPreviewEvent>();
    std::shared_ptr<DragPreviewEvent> m_OnDrop = std::make_shared<DragPreviewEvent>();
    std::shared_ptr<DragPreviewEvent> m_OnPointEnter = std::make_shared<DragPreviewEvent>();
    std::shared_ptr<DragPreviewEvent> m_OnPointExit = std::make_shared<DragPreviewEvent>();
    std::shared_ptr<DragPreviewEvent> m_OnPointUp = std::make_shared<DragPreviewEvent>();
    std::shared_ptr<Platform::CanvasGroup> _CanvasGroup;
};

} // namespace Vorex::Client::UI
