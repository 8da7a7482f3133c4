// client/ui/panels/Custom_ContentSizeFilter.h
//
// Custom_ContentSizeFilter — the content size fitter with two fixed behaviours on a change of its rectangle's
// size: ChatBoxWidth keeps the rectangle at most CHATBOXWIDTH_MAXWIDTH wide, CityIconList gives the grid on the
// object as many columns as it has active children (at most CITYICONLIST_COLUMN_MAX) and adds
// CITYICONLIST_HEIGHT_OFFSET to the fitted height. After the size work it calls
// OnRectTransformDimensionsChangeAction, one slot (the last assignment wins); a CityIconList whose vertical fit is
// not the preferred size ends before that call.
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/ui/ContentSizeFitter.h"

namespace Platform {
class GridLayoutGroup;
class RectTransform;
} // namespace Platform

namespace Vorex::Client::UI {

class Custom_ContentSizeFilter : public Platform::ContentSizeFitter {
public:
    enum class UseType : std::int32_t { None = 0, ChatBoxWidth = 1, CityIconList = 2 };
    static constexpr std::int32_t CHATBOXWIDTH_MAXWIDTH = 350;

    std::int32_t CITYICONLIST_HEIGHT_OFFSET = 20;
    std::int32_t CITYICONLIST_COLUMN_MAX = 3;
    UseType useType = UseType::None;
    std::function<void()> OnRectTransformDimensionsChangeAction;

    void OnRectTransformDimensionsChange() override;

private:
    // False when the handler ends before the change action.
    bool CityIconList();
    void ChatBoxWidth();
    std::shared_ptr<Platform::RectTransform> OwnRect();

    std::shared_ptr<Platform::RectTransform> rectTransform;
    std::shared_ptr<Platform::GridLayoutGroup> gridLayoutGroup;
    FitMode oldHorizontalFit = FitMode::PreferredSize;
};

} // namespace Vorex::Client::UI
