/*
 * Adjusts its own rectangle on a size change according to useType, then runs the change action.
 * Both adjustments release the fitted axis, write the size delta, lay out and force a canvas
 * update before they put the fit back, because an active fit would overwrite the written size.
 */
#include "client/ui/panels/Custom_ContentSizeFilter.h"

#include <algorithm>

#include "platform/engine/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"

namespace Vorex::Client::UI {

std::shared_ptr<Platform::RectTransform> Custom_ContentSizeFilter::OwnRect() {
    if (!rectTransform)
        rectTransform = std::dynamic_pointer_cast<Platform::RectTransform>(GetTransform());
    return rectTransform;
}

void Custom_ContentSizeFilter::OnRectTransformDimensionsChange() {
    switch (useType) {
    case UseType::CityIconList:
        if (!CityIconList())
            return;
        break;
    case UseType::ChatBoxWidth:
        ChatBoxWidth();
        break;
    case UseType::None:
        break;
    }
    if (OnRectTransformDimensionsChangeAction)
        OnRectTransformDimensionsChangeAction();
}

bool Custom_ContentSizeFilter::CityIconList() {
    auto rect = OwnRect();
    if (!gridLayoutGroup)
        gridLayoutGroup = GetComponent<Platform::GridLayoutGroup>();
    if (!rect)
        return false;
    int active = 0;
    for (int i = 0; i < rect->ChildCount(); ++i)
        if (auto child = rect->GetChild(i)->GetSceneObject(); child && child->ActiveInHierarchy())
            ++active;
    // Done before the fit check, so the columns follow the children even when the handler then
    // ends early: 2 active give 2 columns, 5 give the default maximum of 3.
    if (gridLayoutGroup)
        gridLayoutGroup->SetConstraintCount(std::min(active, CITYICONLIST_COLUMN_MAX));
    if (VerticalFit() != FitMode::PreferredSize)
        return false;
    // A nested size change during this work finds the fit Unconstrained and returns at the check
    // above, so the offset is not added again.
    SetVerticalFit(FitMode::Unconstrained);
    auto delta = rect->GetSizeDelta();
    rect->SetSizeDelta({delta.x, delta.y + static_cast<float>(CITYICONLIST_HEIGHT_OFFSET)});
    SetLayoutVertical();
    Platform::Canvas::ForceUpdateCanvases();
    SetVerticalFit(FitMode::PreferredSize);
    return true;
}

void Custom_ContentSizeFilter::ChatBoxWidth() {
    auto rect = OwnRect();
    // Equality returns too, so a nested change at exactly the maximum ends here and does not
    // overwrite oldHorizontalFit.
    if (!rect || rect->GetSizeDelta().x <= static_cast<float>(CHATBOXWIDTH_MAXWIDTH))
        return;
    oldHorizontalFit = HorizontalFit();
    SetHorizontalFit(FitMode::Unconstrained);
    rect->SetSizeDelta({static_cast<float>(CHATBOXWIDTH_MAXWIDTH), rect->GetSizeDelta().y});
    SetLayoutHorizontal();
    Platform::Canvas::ForceUpdateCanvases();
    SetHorizontalFit(oldHorizontalFit);
}

} // namespace Vorex::Client::UI
