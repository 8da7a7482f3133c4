// client/ui/panels/UIResetSizeHeightByOther.h
//
// UIResetSizeHeightByOther — keeps its rectangle at least as tall as another one plus a border above and below
// (and never below MinHeight), recomputed at creation and on every size change of the other rectangle's
// Custom_ContentSizeFilter (whose one change slot it takes over). A layout group to rebuild may be named.
// Threads: main thread only.
#pragma once
#include <memory>

#include "platform/ui/UIBehaviour.h"

namespace Platform {
class HorizontalOrVerticalLayoutGroup;
class RectTransform;
} // namespace Platform

namespace Vorex::Client::UI {

class Custom_ContentSizeFilter;

class UIResetSizeHeightByOther : public Platform::UIBehaviour {
public:
    std::shared_ptr<Platform::RectTransform> OtherObj;
    std::shared_ptr<Platform::HorizontalOrVerticalLayoutGroup> HvLayout;
    float MinHeight = 0;
    float Border = 0;

    void Awake() override;
    // Recomputes the height.
    void OnRectTransformDimensionsChangeAction();

private:
    std::shared_ptr<Platform::RectTransform> rectTransform;
    std::shared_ptr<Custom_ContentSizeFilter> ccsizeFilter;
};

} // namespace Vorex::Client::UI
