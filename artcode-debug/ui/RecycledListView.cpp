#include "artcode-debug/ui/RecycledListView.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/SceneObject.h"

namespace ArtCode::TATools {

float RecycledListView::ScrollPosition() const {
    return contentTransform ? contentTransform->GetAnchoredPosition().y : 0;
}

void RecycledListView::SetScrollPosition(float position) {
    if (!contentTransform)
        return;
    contentTransform->SetAnchoredPosition({contentTransform->GetAnchoredPosition().x, position});
    RefreshVisible(false);
}

void RecycledListView::UpdateList(bool resetPosition) {
    if (!adapter || !contentTransform)
        return;
    if (resetPosition)
        contentTransform->SetAnchoredPosition({contentTransform->GetAnchoredPosition().x, 0});
    itemHeight = std::max(adapter->ItemHeight(), 1e-3f);
    _1OverItemHeight = 1 / itemHeight;
    const auto size = contentTransform->GetSize();
    contentTransform->SetSize({size.x, std::max(itemHeight * static_cast<float>(adapter->Count()), 1.0f)});
    RefreshVisible(true);
}

void RecycledListView::Update() {
    if (!viewportTransform)
        return;
    const auto size = viewportTransform->GetSize();
    if (size.x != m_viewportWidth || size.y != m_viewportHeight)
        isDirty = true;
    if (isDirty || ScrollPosition() != m_lastPosition)
        RefreshVisible(false);
}

RecycledListItem* RecycledListView::ItemAt(int index) const {
    const auto it = items.find(index);
    return it == items.end() ? nullptr : it->second.get();
}

void RecycledListView::Place(RecycledListItem& item, int index) const {
    if (auto rect = std::dynamic_pointer_cast<Platform::RectTransform>(item.GetTransform()))
        rect->SetAnchoredPosition({0, -static_cast<float>(index) * itemHeight});
}

void RecycledListView::RefreshVisible(bool refillAll) {
    isDirty = false;
    if (viewportTransform) {
        const auto size = viewportTransform->GetSize();
        m_viewportWidth = size.x;
        m_viewportHeight = size.y;
    }
    const float position = ScrollPosition();
    m_lastPosition = position;
    const int count = adapter ? adapter->Count() : 0;
    int top = -1, bottom = -1;
    if (count > 0) {
        top = std::clamp(static_cast<int>(std::floor((position - 1) * _1OverItemHeight)), 0, count - 1);
        bottom = std::clamp(static_cast<int>(std::floor((position + m_viewportHeight + 1) * _1OverItemHeight)), 0,
                            count - 1);
    }
    // Rows that left the range go to the pool.
    m_leaving.clear();
    for (const auto& [index, item] : items)
        if (index < top || index > bottom)
            m_leaving.push_back(index);
    for (const int index : m_leaving) {
        auto item = std::move(items[index]);
        items.erase(index);
        if (const auto object = item->GetSceneObject())
            object->SetActive(false);
        pooledItems.push_back(std::move(item));
    }
    currentTopIndex = top;
    currentBottomIndex = bottom;
    if (top < 0)
        return;
    for (int index = top; index <= bottom; ++index) {
        auto it = items.find(index);
        if (it != items.end()) {
            if (refillAll)
                adapter->SetItemContent(*it->second);
            continue;
        }
        std::shared_ptr<RecycledListItem> item;
        if (!pooledItems.empty()) {
            item = std::move(pooledItems.back());
            pooledItems.pop_back();
            if (const auto object = item->GetSceneObject())
                object->SetActive(true);
        } else {
            item = adapter->CreateItem(contentTransform);
            if (!item)
                continue;
        }
        item->Position = index;
        item->SetAdapter(adapter);
        Place(*item, index);
        adapter->SetItemContent(*item);
        items.emplace(index, std::move(item));
    }
}

} // namespace ArtCode::TATools
