// client/ui/panels/UI_CalculateBoundingBox.h
//
// Bounding-box calculators: an item (UI_AutoCalculateBoundingBoxByChild) sums the heights of its listed
// rectangles into its own height and reports its size to the nearest container (UI_AutoCalculateBoundingBox) on
// its object or above; the container's height is the sum of the last sizes its items reported, and with
// BottomAlign it moves up by what that sum exceeds StandardValue.y. Items recount whenever one of their listed
// Custom_ContentSizeFilters changes size (taking over each filter's one change slot, cleared again at destroy).
// Only the Vertical type computes; Horizontal and All items only report their current size.
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/ui/UIBehaviour.h"

namespace Platform {
class RectTransform;
}

namespace Vorex::Client::UI {

class Custom_ContentSizeFilter;

class UI_CalculateBoundingBox : public Platform::UIBehaviour {
public:
    enum class NeedCalcType : std::int32_t { Horizontal = 0, Vertical = 1, All = 2 };

    Platform::Vector2 StandardValue{0, 0};
    NeedCalcType needCalcType = NeedCalcType::Vertical;

    void Awake() override;
    void OnDestroy() override {}

protected:
    std::shared_ptr<Platform::RectTransform> rectTransform;
};

class UI_AutoCalculateBoundingBox : public UI_CalculateBoundingBox {
public:
    bool BottomAlign = false;

    void CalculateBoundingBox(std::int32_t instanceid, Platform::Vector2 addChildSize);
    // Forgets the item; the height stays until the next report.
    void ReleaseCalculateBoundingBox(std::int32_t instanceid);

private:
    std::map<std::int32_t, Platform::Vector2> cacheChildSize;
};

class UI_AutoCalculateBoundingBoxByChild : public UI_CalculateBoundingBox {
public:
    float H_Boder = 0;
    float V_Boder = 0;
    float CellSpace = 0;
    std::vector<std::shared_ptr<Platform::RectTransform>> needCalcRectList;
    std::vector<std::shared_ptr<Custom_ContentSizeFilter>> changesRectList;

    void Awake() override;
    void OnDestroy() override;
    void OnRectTransformDimensionsChanges();

private:
    std::shared_ptr<UI_AutoCalculateBoundingBox> ui_AutoCalculateBoundingBox;
};

} // namespace Vorex::Client::UI
