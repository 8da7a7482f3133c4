/*
 * Shows a long list through a small set of reused item objects. A scroll event reaches
 * OnValueChange, which turns the content's offset into a first line, recycles what fell outside
 * the window and asks CreateItem for what is newly inside. CreateItem reuses an idle item at once
 * or leaves the index for Update to instantiate, and both ways end in Show. Init must run first,
 * because OnValueChange returns until it has.
 */
#include "client/ui/scroll/UIMultiScroller.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/SceneObject.h"
#include "platform/ui/RectTransform.h"

namespace Vorex::Framework::UI {

using Platform::Vector3;

void UIMultiScrollIndex::SetIndex(int value) {
    _index = value;
    if (_scroller)
        GetTransform()->SetLocalPosition(_scroller->GetPosition(value));
    if (auto owner = GetSceneObject()) {
        std::string name = kNamePrefix;
        if (value <= 9)
            name += '0';
        name += std::to_string(value);
        owner->SetName(std::move(name));
    }
}

void UIMultiScroller::Init(int dataCount) {
    if (init)
        return;
    // Set before the OnValueChange call below, which would otherwise return without filling the
    // first window.
    init = true;
    _dataCount = dataCount;
    UpdateTotalWidth();
    _itemList.reserve(static_cast<std::size_t>(std::max(0, viewCount * maxPerLine)));
    OnValueChange({});
}

// Rounds up so a partly filled last line still gets room: 12 items at 5 per line make 3 lines, so
// a vertical grid with cells 100 high and spacing 5 is 3 * 100 + 2 * 5 = 310 high.
void UIMultiScroller::UpdateTotalWidth() {
    if (!_content || maxPerLine <= 0)
        return;
    const float lines = std::ceil(static_cast<float>(_dataCount) / static_cast<float>(maxPerLine));
    const auto size = _content->GetSize();
    // Rectangles cannot be smaller than zero here: an empty grid's "minus one spacing" is 0.
    if (_movement == Arrangement::Vertical)
        _content->SetSize({size.x, std::max(0.0f, lines * static_cast<float>(cellHeight) +
                                                      (lines - 1) * static_cast<float>(spacingY))});
    else if (_movement == Arrangement::Horizontal)
        _content->SetSize({std::max(0.0f, lines * static_cast<float>(cellWidth)), size.y});
}

// The remainder picks the place within a line and the quotient picks the line. With the default
// sizes, index 7 in a vertical grid lands at x = 505 * 2 = 1010, y = -105 * 1 = -105.
Vector3 UIMultiScroller::GetPosition(int i) const {
    if (maxPerLine <= 0)
        return {};
    if (_movement == Arrangement::Vertical)
        return {static_cast<float>((spacingX + cellWidth) * (i % maxPerLine)),
                -static_cast<float>((cellHeight + spacingY) * (i / maxPerLine)), 0};
    if (_movement == Arrangement::Horizontal)
        return {static_cast<float>(cellWidth * (i / maxPerLine)),
                -static_cast<float>((cellHeight + spacingY) * (i % maxPerLine)), 0};
    return {};
}

int UIMultiScroller::GetPosIndex() const {
    if (!_content)
        return 0;
    const auto at = _content->GetAnchoredPosition();
    float line = 0;
    if (_movement == Arrangement::Vertical)
        line = std::floor(at.y / static_cast<float>(cellHeight + spacingY));
    else if (_movement == Arrangement::Horizontal)
        line = std::floor(at.x / -static_cast<float>(cellWidth));
    return std::max(0, static_cast<int>(line));
}

// With _index 2, 5 per line and 6 lines, the window is indices 10 to 39, cut off at the data
// count.
bool UIMultiScroller::InWindow(int index) const {
    return _index >= 0 && index >= _index * maxPerLine && index < (_index + viewCount) * maxPerLine &&
           index < _dataCount;
}

bool UIMultiScroller::Shown(int index) const {
    return std::any_of(_itemList.begin(), _itemList.end(), [index](auto& item) { return item->Index() == index; });
}

void UIMultiScroller::OnValueChange(Platform::Vector2) {
    if (!init)
        return;
    const int first = GetPosIndex();
    // Movement within one line changes nothing, so it ends here.
    if (first == _index)
        return;
    // Stored before the loops because InWindow reads it.
    _index = first;
    // Runs backwards so that an erase shifts only entries already visited.
    for (auto i = _itemList.size(); i-- > 0;) {
        auto item = _itemList[i];
        if (!InWindow(item->Index())) {
            _itemList.erase(_itemList.begin() + static_cast<std::ptrdiff_t>(i));
            RecycleItem(item);
        }
    }
    // Runs after recycling, so the items just freed can serve these indices.
    for (int k = first * maxPerLine; k < (first + viewCount) * maxPerLine; ++k)
        if (k >= 0 && k <= _dataCount - 1 && !Shown(k) && !_instantiateQueue.Contains(k))
            CreateItem(k);
}

void UIMultiScroller::ResetScroller() {
    // GetPosIndex never returns -1, so the OnValueChange call at the end cannot take its early
    // exit and refills the window.
    _index = -1;
    if (_content) {
        auto at = _content->GetAnchoredPosition();
        (_movement == Arrangement::Horizontal ? at.x : at.y) = 0;
        _content->SetAnchoredPosition(at);
    }
    for (auto& item : _itemList)
        RecycleItem(item);
    _itemList.clear(); // keeps its storage
    OnValueChange({});
}

void UIMultiScroller::RecycleItem(const std::shared_ptr<UIMultiScrollIndex>& item) {
    // Called while the item still holds its old index; Show assigns the new one later.
    if (OnItemRecycle)
        OnItemRecycle(item->Index(), item->GetSceneObject());
    _unUsedQueue.Enqueue(item);
}

void UIMultiScroller::Show(const std::shared_ptr<UIMultiScrollIndex>& item, int index) {
    // The scroller goes in first because SetIndex places the item only when it has one.
    // OnItemCreate comes last and so receives an item already placed and named.
    item->SetScroller(this);
    item->SetIndex(index);
    _itemList.push_back(item);
    if (OnItemCreate)
        OnItemCreate(index, item->GetSceneObject());
}

void UIMultiScroller::CreateItem(int index) {
    if (!_unUsedQueue.Empty())
        Show(_unUsedQueue.Dequeue(), index);
    else
        _instantiateQueue.Enqueue(index);
}

void UIMultiScroller::Update() {
    while (!_instantiateQueue.Empty()) {
        const int index = _instantiateQueue.Dequeue();
        // Served late: the window may have moved on, or a recycled item may show it already.
        if (!InWindow(index) || Shown(index))
            continue;
        if (!itemTemplate || !_content)
            return;
        auto copy = Platform::Object::Instantiate(itemTemplate, _content);
        copy->GetTransform()->SetLocalPosition({});
        copy->GetTransform()->SetLocalScale(Vector3::One());
        auto item = copy->GetComponent<UIMultiScrollIndex>();
        if (!item)
            item = copy->AddComponent<UIMultiScrollIndex>();
        Show(item, index);
        return; // one instantiation per frame
    }
}

std::shared_ptr<Platform::SceneObject> UIMultiScroller::GetItemByIndex(int index) const {
    for (auto& item : _itemList)
        if (item->Index() == index)
            return item->GetSceneObject();
    return nullptr;
}

float UIMultiScroller::GetScrollbarValueByPosY(float currY) const {
    const float contentHeight = _content ? _content->GetSize().y : 0;
    const float hidden = std::max(0.0f, contentHeight - VisibleRegionHeight);
    // Maps a height to a scrollbar value that centres it in the visible region, where 1 is the
    // top. With content 1000 high, 400 visible and currY -500, it gives 1 - (-200 + 500) / 600 =
    // 0.5.
    if (hidden > 0 && currY < GetPosition(VisibleRegionRows / 2).y)
        return std::max(0.001f, 1 - (-VisibleRegionHeight / 2 - currY) / hidden);
    return 1;
}

float UIMultiScroller::GetScrollbarValueByIndex(int currIndex) const {
    // Half a cell is subtracted to aim at the cell's middle, not its top edge.
    return GetScrollbarValueByPosY(GetPosition(currIndex).y - static_cast<float>(cellHeight) / 2);
}

void UIMultiScroller::OnDestroy() {
    itemTemplate.reset();
    _content.reset();
    // Items are dropped here without RecycleItem, so OnItemRecycle does not run for them.
    _itemList.clear();
    _unUsedQueue.Clear();
    OnItemCreate = nullptr;
}

} // namespace Vorex::Framework::UI
