// client/ui/controls/UITextMeshLinebreak.h
//
// UITextMeshLinebreak lets an advanced-text label grow with its content up to TargetWidth and wrap beyond it,
// adjusting each time its rectangle changes size. Only point-anchored labels are handled: a stretched one logs
// kStretchedError and keeps its size.
// Threads: main thread only.
#pragma once
#include <memory>

#include "platform/ui/UIBehaviour.h"

namespace Platform {
class ContentSizeFitter;
class TextMeshText;
} // namespace Platform

namespace Assets::Tarsel::UI {

class UITextMeshLinebreak : public Platform::UIBehaviour {
public:
    static constexpr const char* kStretchedError = "当前不支持放缩模式，请使用锚点模式";

    float TargetWidth = 400;

    void AdjustWidth();
    void Awake() override;
    void OnRectTransformDimensionsChange() override;

private:
    std::shared_ptr<Platform::TextMeshText> Text();
    std::shared_ptr<Platform::ContentSizeFitter> Fitter();
    std::shared_ptr<Platform::TextMeshText> m_text;
    std::shared_ptr<Platform::ContentSizeFitter> m_fitter;
};

} // namespace Assets::Tarsel::UI
