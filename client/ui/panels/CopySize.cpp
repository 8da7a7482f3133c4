/*
 * Recomputes the target's size from the own rectangle on each reported size change, using the
 * rectangle and fitter that OnEnable looked up.
 */
#include "client/ui/panels/CopySize.h"

#include "platform/engine/SceneObject.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"

namespace Vorex::Client::UI {

using Platform::ContentSizeFitter;

void CopySize::OnEnable() {
    rectTransform = std::dynamic_pointer_cast<Platform::RectTransform>(GetTransform());
    // May be null; a fitter added later is not noticed until the next enable.
    contentSizeFitter = GetComponent<ContentSizeFitter>();
}

void CopySize::OnRectTransformDimensionsChange() {
    if (!rectTransform)
        return;
    auto fits = [&](ContentSizeFitter::FitMode mode) {
        return contentSizeFitter && mode == ContentSizeFitter::FitMode::PreferredSize;
    };
    auto delta = rectTransform->GetSizeDelta();
    // Without a fitter, fits() is false whatever mode it gets, and the inner conditional only
    // avoids a call through null. A fitted preferred width of 200 with the default margin gives
    // the target 210.
    float width = fits(contentSizeFitter ? contentSizeFitter->HorizontalFit() : ContentSizeFitter::FitMode{})
                      ? Platform::LayoutUtility::GetPreferredWidth(*rectTransform)
                      : delta.x;
    float height = fits(contentSizeFitter ? contentSizeFitter->VerticalFit() : ContentSizeFitter::FitMode{})
                       ? Platform::LayoutUtility::GetPreferredHeight(*rectTransform)
                       : delta.y;
    if (needCopyRectTransform)
        needCopyRectTransform->SetSizeDelta({width + appendWidth, height + appendHeight});
}

} // namespace Vorex::Client::UI
