/*
 * A drag builds a temporary copy of the icon under the canvas, moves it with the pointer and
 * destroys it at the end. The source icon is shared through the static DragIcon, from which
 * DropImage tells whether there is a sprite to highlight for. DragPreview is separate: it forwards
 * pointer events to its own event objects and holds clicks back from the start of a drag until the
 * frame after its end.
 */
#include "client/ui/controls/DragImage.h"

#include "platform/async/Routine.h"
#include "platform/process/ProcessReset.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace Vorex::Client::UI {
namespace {

// The shared icon is a static strong reference, so without this reset it would keep the image
// alive.
[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::ClientUI, "DragImage", [] { DragImage::DragIcon().reset(); });

std::shared_ptr<Platform::RectTransform> RectOf(const std::shared_ptr<Platform::SceneObject>& object) {
    return object ? std::dynamic_pointer_cast<Platform::RectTransform>(object->GetTransform()) : nullptr;
}

// The weak pointer lets the preview go away during the one-frame wait; the routine then does
// nothing.
Platform::Routine AllowClickNextFrame(std::weak_ptr<DragPreview> preview) {
    co_yield nullptr;
    if (auto p = preview.lock())
        p->allowClick = true;
}

} // namespace

std::shared_ptr<Platform::Image>& DragImage::DragIcon() {
    static std::shared_ptr<Platform::Image> icon;
    return icon;
}

void DragImage::OnBeginDrag(Platform::PointerEventData& eventData) {
    auto canvas = FindInParents<Platform::Canvas>(GetSceneObject());
    // Leaving here creates no copy, and OnDrag and OnEndDrag test for the copy, so such a drag
    // passes without effect.
    if (!canvas || !_dragIcon)
        return;
    m_DraggingIcon = Platform::SceneObject::Create<Platform::RectTransform>(kIconName);
    m_DraggingIcon->GetTransform()->SetParent(canvas->GetTransform(), false);
    // As the last sibling the copy is drawn over the canvas's other children.
    m_DraggingIcon->GetTransform()->SetAsLastSibling();
    auto image = m_DraggingIcon->AddComponent<Platform::Image>();
    // The copy must not hide the slot under the finger from the raycaster.
    m_DraggingIcon->AddComponent<Platform::CanvasGroup>()->SetBlocksRaycasts(false);
    image->SetSprite(_dragIcon->GetSprite());
    image->SetNativeSize();
    m_DraggingPlane = dragOnSurfaces ? RectOf(GetSceneObject()) : RectOf(canvas->GetSceneObject());
    DragIcon() = _dragIcon;
    SetDraggedPosition(eventData);
    BeginDragEvent.Invoke(IndexID);
}

void DragImage::OnDrag(Platform::PointerEventData& eventData) {
    if (m_DraggingIcon)
        SetDraggedPosition(eventData);
}

void DragImage::OnEndDrag(Platform::PointerEventData&) {
    if (m_DraggingIcon)
        Platform::Object::Destroy(m_DraggingIcon);
    m_DraggingIcon.reset();
}

void DragImage::SetDraggedPosition(const Platform::PointerEventData& eventData) {
    // Over an object without a rect the last plane stays in use, so the copy keeps following the
    // pointer. With dragOnSurfaces off, the plane remains the canvas's.
    if (dragOnSurfaces) {
        if (auto surface = RectOf(eventData.pointerEnter))
            m_DraggingPlane = surface;
    }
    auto iconRect = RectOf(m_DraggingIcon);
    auto world =
        Platform::RectTransformUtility::ScreenPointToWorldPointInRectangle(m_DraggingPlane.get(), eventData.position);
    // When the pointer's ray misses the plane there is no world point and the copy stays where it
    // was. Taking the plane's rotation lays it flat on a tilted surface.
    if (iconRect && world) {
        iconRect->SetPosition(*world);
        iconRect->SetRotation(m_DraggingPlane->GetRotation());
    }
}

std::shared_ptr<Platform::Sprite> DropImage::GetDropSprite(const Platform::PointerEventData&) const {
    auto icon = DragImage::DragIcon();
    if (!icon)
        return nullptr;
    auto owner = icon->GetSceneObject();
    auto image = owner ? owner->GetComponent<Platform::Image>() : nullptr;
    return image ? image->GetSprite() : nullptr;
}

void DropImage::OnEnable() {
    // The colour at enabling is what drop and exit restore, so a colour set later is lost at the
    // next one.
    if (containerImage)
        normalColor = containerImage->GetColor();
}

void DropImage::OnDrop(Platform::PointerEventData&) {
    if (containerImage)
        containerImage->SetColor(normalColor);
    // receivingImage only decides whether the event is raised; putting a sprite into it is left to
    // the listeners.
    if (receivingImage)
        DropEvent.Invoke(IndexID);
}

void DropImage::OnPointerEnter(Platform::PointerEventData& eventData) {
    if (containerImage && GetDropSprite(eventData))
        containerImage->SetColor(highlightColor);
}

void DropImage::OnPointerExit(Platform::PointerEventData&) {
    if (containerImage)
        containerImage->SetColor(normalColor);
}

void DragPreview::OnSetBlocksRaycasts(bool enable) {
    if (!_CanvasGroup) {
        auto owner = GetSceneObject();
        _CanvasGroup = owner ? owner->GetComponent<Platform::CanvasGroup>() : nullptr;
    }
    if (_CanvasGroup)
        _CanvasGroup->SetBlocksRaycasts(enable);
}

void DragPreview::OnBeginDrag(Platform::PointerEventData& eventData) {
    allowClick = false;
    m_OnBeginDrag->Invoke(eventData);
}

void DragPreview::OnDrag(Platform::PointerEventData& eventData) {
    // Cleared on every move as well, because the routine of a drag that has just ended may set the
    // flag after a new drag has begun.
    allowClick = false;
    m_OnDrag->Invoke(eventData);
}

void DragPreview::OnEndDrag(Platform::PointerEventData& eventData) {
    // The engine sends the click of this release in the same frame; clicks count again from the next one.
    Platform::StartRoutine(*this, AllowClickNextFrame(std::static_pointer_cast<DragPreview>(shared_from_this())));
    m_OnEndDrag->Invoke(eventData);
}

void DragPreview::OnPointerClick(Platform::PointerEventData& eventData) {
    if (allowClick)
        m_OnClick->Invoke(eventData);
}

void DragPreview::OnDrop(Platform::PointerEventData& eventData) {
    m_OnDrop->Invoke(eventData);
}

void DragPreview::OnPointerEnter(Platform::PointerEventData& eventData) {
    m_OnPointEnter->Invoke(eventData);
}

void DragPreview::OnPointerExit(Platform::PointerEventData& eventData) {
    m_OnPointExit->Invoke(eventData);
}

// Releases are forwarded after a drag too; allowClick holds back clicks only.
void DragPreview::OnPointerUp(Platform::PointerEventData& eventData) {
    m_OnPointUp->Invoke(eventData);
}

} // namespace Vorex::Client::UI
