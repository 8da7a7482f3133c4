/*
 * Passes size changes upwards in two steps. A content filter's callback makes an item recount its
 * own height, and the item then hands its new size to the container found above it, keyed by its
 * object's instance id. The container keeps the last size per id and adds all of them up again on
 * each changed report.
 */
#include "client/ui/panels/UI_CalculateBoundingBox.h"

#include <algorithm>

#include "client/ui/panels/Custom_ContentSizeFilter.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/RectTransform.h"

namespace Vorex::Client::UI {

namespace {
// Below this squared distance a reported size counts as unchanged.
constexpr float kSameSize = 9.9999994e-11f;
} // namespace

void UI_CalculateBoundingBox::Awake() {
    rectTransform = std::dynamic_pointer_cast<Platform::RectTransform>(GetTransform());
}

void UI_AutoCalculateBoundingBox::CalculateBoundingBox(std::int32_t instanceid, Platform::Vector2 addChildSize) {
    if (auto found = cacheChildSize.find(instanceid); found != cacheChildSize.end()) {
        float dx = found->second.x - addChildSize.x;
        float dy = found->second.y - addChildSize.y;
        // The limit is on the squared distance, so it matches a shift of about 0.00001 units. An
        // unchanged report stops here, before any layout is written; an item's first report always
        // gets through, as it has no cached size.
        if (dx * dx + dy * dy < kSameSize)
            return;
    }
    cacheChildSize[instanceid] = addChildSize;
    if (needCalcType != NeedCalcType::Vertical || !rectTransform)
        return;
    float sum = 0;
    for (const auto& [id, size] : cacheChildSize)
        sum += size.y;
    // Reports of 100 and 50 give a height of 150. With BottomAlign and a StandardValue.y of 120,
    // the anchored y becomes 30.
    rectTransform->SetSizeDelta({rectTransform->GetSizeDelta().x, sum});
    if (BottomAlign && sum > StandardValue.y)
        rectTransform->SetAnchoredPosition({rectTransform->GetAnchoredPosition().x, sum - StandardValue.y});
}

void UI_AutoCalculateBoundingBox::ReleaseCalculateBoundingBox(std::int32_t instanceid) {
    cacheChildSize.erase(instanceid);
}

void UI_AutoCalculateBoundingBoxByChild::Awake() {
    UI_CalculateBoundingBox::Awake();
    // A weak owner: the filters may outlive this item (its destroy clears them anyway).
    std::weak_ptr<UI_AutoCalculateBoundingBoxByChild> self =
        std::static_pointer_cast<UI_AutoCalculateBoundingBoxByChild>(shared_from_this());
    for (const auto& filter : changesRectList)
        if (filter)
            filter->OnRectTransformDimensionsChangeAction = [self] {
                if (auto live = self.lock(); live && !live->IsDestroyed())
                    live->OnRectTransformDimensionsChanges();
            };
}

// The container is the one found at the last recount; an item that never found one has nothing to
// release.
void UI_AutoCalculateBoundingBoxByChild::OnDestroy() {
    for (const auto& filter : changesRectList)
        if (filter)
            filter->OnRectTransformDimensionsChangeAction = nullptr;
    if (ui_AutoCalculateBoundingBox)
        if (auto owner = GetSceneObject())
            ui_AutoCalculateBoundingBox->ReleaseCalculateBoundingBox(owner->GetInstanceID());
}

void UI_AutoCalculateBoundingBoxByChild::OnRectTransformDimensionsChanges() {
    if (!rectTransform)
        return;
    if (needCalcType == NeedCalcType::Vertical) {
        // With V_Boder 10, three rectangles of 30 and CellSpace 5, the total is 20 + 90 + 10 =
        // 120. A null entry adds no height but still counts towards the gaps.
        float total = 2 * V_Boder;
        for (const auto& rect : needCalcRectList)
            if (rect)
                total += rect->GetSizeDelta().y;
        // The signed cast matters for an empty list: the unsigned size minus 1 would wrap to a
        // huge number, whereas here it is -1 and is raised to 0 gaps.
        total += CellSpace * static_cast<float>(
                                 std::max<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(needCalcRectList.size()) - 1, 0));
        rectTransform->SetSizeDelta({rectTransform->GetSizeDelta().x, std::max(StandardValue.y, total)});
    }
    auto owner = GetSceneObject();
    // Looked up on every recount, so an item moved under another container reports to that one.
    // Without an owner the result is null, which also guards the owner access below.
    ui_AutoCalculateBoundingBox = owner ? owner->GetComponentInParent<UI_AutoCalculateBoundingBox>() : nullptr;
    if (ui_AutoCalculateBoundingBox)
        ui_AutoCalculateBoundingBox->CalculateBoundingBox(owner->GetInstanceID(), rectTransform->GetSizeDelta());
}

} // namespace Vorex::Client::UI
