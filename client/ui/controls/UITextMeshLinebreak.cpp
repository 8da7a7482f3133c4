/*
 * Switches a label between two width modes when its rectangle changes size. AdjustWidth compares
 * the text's preferred width with TargetWidth and sets the content fitter accordingly, while Awake
 * leaves the height to the fitter. Both components are looked up on first use and kept.
 */
#include "client/ui/controls/UITextMeshLinebreak.h"

#include "client/uikit/TransformExtension.h"
#include "platform/engine/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/RectTransform.h"

namespace Assets::Tarsel::UI {
namespace {

// The engine's vector equality: squared distance below this counts as equal.
constexpr float kVectorTolerance = 9.9999994e-11f;

} // namespace

std::shared_ptr<Platform::TextMeshText> UITextMeshLinebreak::Text() {
    // A failed lookup is not remembered, so a component added later is still found.
    if (!m_text)
        if (auto owner = GetSceneObject())
            m_text = owner->GetComponent<Platform::TextMeshText>();
    return m_text;
}

std::shared_ptr<Platform::ContentSizeFitter> UITextMeshLinebreak::Fitter() {
    if (!m_fitter)
        if (auto owner = GetSceneObject())
            m_fitter = owner->GetComponent<Platform::ContentSizeFitter>();
    return m_fitter;
}

void UITextMeshLinebreak::Awake() {
    if (auto fitter = Fitter())
        fitter->SetVerticalFit(Platform::ContentSizeFitter::FitMode::PreferredSize);
}

void UITextMeshLinebreak::OnRectTransformDimensionsChange() {
    AdjustWidth();
}

void UITextMeshLinebreak::AdjustWidth() {
    auto text = Text();
    auto fitter = Fitter();
    auto rect = text ? std::dynamic_pointer_cast<Platform::RectTransform>(text->GetTransform()) : nullptr;
    if (!rect || !fitter)
        return;
    // Equal anchors give zero here; anchors (0,0) and (1,0) give a squared distance of 1 and are
    // refused.
    Platform::Vector2 apart = rect->GetAnchorMax() - rect->GetAnchorMin();
    if (apart.x * apart.x + apart.y * apart.y >= kVectorTolerance) {
        Platform::Log::Error(kStretchedError);
        return;
    }
    if (text->PreferredWidth() > TargetWidth) {
        // With a TargetWidth of 400, a preferred width of 520 is held at 400. The fitter has to
        // release the width first, or it would go on imposing the preferred one.
        fitter->SetHorizontalFit(Platform::ContentSizeFitter::FitMode::Unconstrained);
        Vorex::Shell::TransformExtension::SetSizeDelta(rect, TargetWidth, rect->GetSize().y);
    } else {
        fitter->SetHorizontalFit(Platform::ContentSizeFitter::FitMode::PreferredSize);
        fitter->SetLayoutHorizontal();
    }
}

} // namespace Assets::Tarsel::UI
