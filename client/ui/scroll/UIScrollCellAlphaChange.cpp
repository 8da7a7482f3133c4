/*
 * Start looks up the scroll view's rectangle and the canvas group, and Update does nothing until
 * both are there.
 */
#include "client/ui/scroll/UIScrollCellAlphaChange.h"

#include <cmath>

#include "client/ui/panels/UICanvasRoot.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"

namespace Vorex::Client::UI {

void UIScrollCellAlphaChange::Start() {
    auto owner = GetSceneObject();
    if (!owner)
        return;
    if (auto scroll = owner->GetComponentInParent<Platform::ScrollRect>()) {
        rectTransformScroll = std::dynamic_pointer_cast<Platform::RectTransform>(scroll->GetTransform());
        if (rectTransformScroll) {
            // One axis changes and the other pivot component is kept. Update divides by the size
            // along that axis and counts on this: with pivot y at 1, a view 600 high has local y
            // from 0 at the top to -600 at the bottom.
            auto pivot = rectTransformScroll->GetPivot();
            (direction == Direction::Horizontal ? pivot.x : pivot.y) = 1;
            rectTransformScroll->SetPivot(pivot);
        }
    }
    // A group assigned beforehand is kept, even if it belongs to another object.
    if (!canvasGroup) {
        canvasGroup = owner->GetComponent<Platform::CanvasGroup>();
        if (!canvasGroup)
            canvasGroup = owner->AddComponent<Platform::CanvasGroup>();
    }
}

void UIScrollCellAlphaChange::Update() {
    if (!rectTransformScroll || !canvasGroup)
        return;
    auto camera = UICanvasRoot::UICamera();
    screenPos = Platform::RectTransformUtility::WorldToScreenPoint(camera.get(), GetTransform()->GetPosition());
    if (!Platform::RectTransformUtility::RectangleContainsScreenPoint(rectTransformScroll.get(), screenPos,
                                                                      camera.get()))
        return;
    auto local = Platform::RectTransformUtility::ScreenPointToLocalPointInRectangle(rectTransformScroll.get(),
                                                                                    screenPos, camera.get());
    if (!local)
        return;
    localPos = *local;
    const auto rect = rectTransformScroll->GetRect();
    // The coordinate is negative below the pivot, hence the absolute value: a local y of -150 in a
    // height of 600 gives 1 - 150 / 600 = 0.75.
    const float alpha = direction == Direction::Vertical ? 1 - std::fabs(localPos.y) / rect.height
                                                         : 1 - std::fabs(localPos.x) / rect.width;
    alhpa = Platform::Mathf::Clamp01(alpha);
    canvasGroup->SetAlpha(alhpa);
}

} // namespace Vorex::Client::UI
