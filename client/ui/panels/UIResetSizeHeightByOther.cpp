/*
 * Two triggers share one recompute here: Awake runs it once, and afterwards the size filter on the
 * other object runs it through a stored callback. The callback holds this component weakly, while
 * the component holds the filter strongly, so the two do not keep each other alive.
 */
#include "client/ui/panels/UIResetSizeHeightByOther.h"

#include <algorithm>

#include "client/ui/panels/Custom_ContentSizeFilter.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"

namespace Vorex::Client::UI {

void UIResetSizeHeightByOther::Awake() {
    rectTransform = std::dynamic_pointer_cast<Platform::RectTransform>(GetTransform());
    if (!OtherObj)
        return;
    auto owner = OtherObj->GetSceneObject();
    ccsizeFilter = owner ? owner->GetComponent<Custom_ContentSizeFilter>() : nullptr;
    if (ccsizeFilter) {
        // A weak owner: the filter may outlive this component.
        std::weak_ptr<UIResetSizeHeightByOther> self =
            std::static_pointer_cast<UIResetSizeHeightByOther>(shared_from_this());
        ccsizeFilter->OnRectTransformDimensionsChangeAction = [self] {
            if (auto live = self.lock(); live && !live->IsDestroyed())
                live->OnRectTransformDimensionsChangeAction();
        };
    }
    // Runs even when the other object has no filter, so the starting height does not depend on a
    // later size change.
    OnRectTransformDimensionsChangeAction();
}

void UIResetSizeHeightByOther::OnRectTransformDimensionsChangeAction() {
    if (!OtherObj || !rectTransform)
        return;
    // With the other rectangle 100 high and Border 10 this gives 120; a MinHeight of 150 would win
    // over it.
    float height = OtherObj->GetSizeDelta().y + 2 * Border;
    rectTransform->SetSizeDelta({rectTransform->GetSizeDelta().x, std::max(MinHeight, height)});
    if (HvLayout)
        Platform::LayoutRebuilder::ForceRebuildLayoutImmediate(
            std::dynamic_pointer_cast<Platform::RectTransform>(HvLayout->GetTransform()));
}

} // namespace Vorex::Client::UI
