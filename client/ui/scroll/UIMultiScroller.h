// client/ui/scroll/UIMultiScroller.h
//
// UIMultiScroller — a grid of equal items under the engine's scroll view that keeps a window of `viewCount`
// lines (of `maxPerLine` items) from the first visible line. OnValueChange (bound by the caller to the scroll
// view's value-changed event) recycles the items that left the window through OnItemRecycle and shows the
// indices that entered it: on a recycled item first, else by queueing the index; the per-frame step instantiates
// at most one queued index. A queued index is queued once, and is dropped when it is served after leaving the
// window or while another item shows it, so a fast scroll never shows one index twice or leaves a stale item.
// Each item carries a UIMultiScrollIndex that places it and names it "Scroll_" + the index (two digits at least).
// Horizontal grids place columns cellWidth apart; the content width and the first visible column use the same
// pitch, so the window matches what is shown.
// The queues and the item list keep their storage, so a warm scroller allocates nothing per frame.
// Threads: main thread only.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "client/ui/scroll/detail/RingQueue.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"

namespace Platform {
class RectTransform;
class SceneObject;
class ScrollRect;
} // namespace Platform

namespace Vorex::Framework::UI {

class UIMultiScroller;

class UIMultiScrollIndex : public Platform::Behaviour {
public:
    static constexpr const char* kNamePrefix = "Scroll_";

    int Index() const { return _index; }
    // Moves the item to its place and renames its object.
    void SetIndex(int value);
    void SetScroller(UIMultiScroller* scroller) { _scroller = scroller; }

private:
    UIMultiScroller* _scroller = nullptr; // the owner outlives its items' use of it
    int _index = 0;
};

class UIMultiScroller : public Platform::Behaviour {
public:
    enum class Arrangement { Horizontal = 0, Vertical = 1 };
    using OnItemCreateHandler = std::function<void(int, const std::shared_ptr<Platform::SceneObject>&)>;
    using OnItemRecycleHandler = std::function<void(int, const std::shared_ptr<Platform::SceneObject>&)>;

    UIMultiScroller() = default;
    // Not copied by Instantiate: its items belong to one scroller.
    UIMultiScroller(const UIMultiScroller&) = delete;
    UIMultiScroller& operator=(const UIMultiScroller&) = delete;

    Arrangement _movement = Arrangement::Horizontal;
    int maxPerLine = 5;
    int spacingX = 5;
    int spacingY = 5;
    int cellWidth = 500;
    int cellHeight = 100;
    int viewCount = 6;
    std::shared_ptr<Platform::SceneObject> itemTemplate;
    std::shared_ptr<Platform::RectTransform> _content;
    std::shared_ptr<Platform::ScrollRect> _ScrollRect;
    OnItemCreateHandler OnItemCreate;
    OnItemRecycleHandler OnItemRecycle;

    // Scene settings read by the scrollbar-value operations.
    void SetVisibleRegion(float height, int rows) {
        VisibleRegionHeight = height;
        VisibleRegionRows = rows;
    }

    void Init(int dataCount);
    void OnValueChange(Platform::Vector2 pos);
    void ResetScroller();
    Platform::Vector3 GetPosition(int i) const;
    std::shared_ptr<Platform::SceneObject> GetItemByIndex(int index) const;
    float GetScrollbarValueByIndex(int currIndex) const;
    float GetScrollbarValueByPosY(float currY) const;
    int DataCount() const { return _dataCount; }
    // The read-only `Start` of the scroller (Init has run); the name Start is the engine's start callback here.
    bool IsStart() const { return init; }
    // Items in use and indices waiting for an item, for inspection.
    int ItemsInUse() const { return static_cast<int>(_itemList.size()); }
    int PendingCount() const { return static_cast<int>(_instantiateQueue.Count()); }

    void Update() override;
    void OnDestroy() override;

private:
    void UpdateTotalWidth();
    int GetPosIndex() const;
    bool InWindow(int index) const;
    bool Shown(int index) const;
    void RecycleItem(const std::shared_ptr<UIMultiScrollIndex>& item);
    void CreateItem(int index);
    void Show(const std::shared_ptr<UIMultiScrollIndex>& item, int index);

    int _index = -1;
    std::vector<std::shared_ptr<UIMultiScrollIndex>> _itemList;
    int _dataCount = 0;
    Vorex::Client::UI::detail::RingQueue<int> _instantiateQueue;
    Vorex::Client::UI::detail::RingQueue<std::shared_ptr<UIMultiScrollIndex>> _unUsedQueue;
    bool init = false;
    float VisibleRegionHeight = 0;
    int VisibleRegionRows = 0;
};

} // namespace Vorex::Framework::UI
