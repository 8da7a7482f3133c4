/*
 * Shows a long list through a small set of row items that follow the scroll position. UpdateList
 * measures the rows and sizes the content, and has to run before scrolling gives meaningful
 * ranges, since RefreshVisible divides by the height it stores. SetScrollPosition and Update lead
 * to RefreshVisible, which works out the visible range and first tries Shift, the cheap path that
 * rotates the ring. When Shift declines, RefreshVisible rebuilds the item list from kept, spare,
 * pooled and new items. Both paths leave items, m_ringStart and the two current indices in
 * agreement, which Slot relies on.
 */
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
    // The lower bound keeps a zero or negative height from breaking the reciprocal on the next
    // line.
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
    // Exact comparison works here because RefreshVisible saved the position from this same getter,
    // so an unmoved content compares equal.
    if (isDirty || ScrollPosition() != m_lastPosition)
        RefreshVisible(false);
}

RecycledListItem* RecycledListView::ItemAt(int index) const {
    // The test for a negative top also guards Slot, whose modulo would divide by zero while items
    // is empty.
    if (currentTopIndex < 0 || index < currentTopIndex || index > currentBottomIndex)
        return nullptr;
    return items[Slot(index)].get();
}

bool RecycledListView::Shift(int top, int bottom) {
    const int n = static_cast<int>(items.size());
    const int shift = top - currentTopIndex;
    // Each refusal protects the loops below: holes would be dereferenced as null, an empty range
    // has no rows to hand over, a different row count needs a resized list, and a jump of n rows
    // or more leaves no row in common.
    if (m_hasHoles || top < 0 || currentTopIndex < 0 || bottom - top + 1 != n || shift >= n || -shift >= n)
        return false;
    const auto size = static_cast<std::size_t>(n);
    // With rows 3..7 moving to 5..9, shift is 2: the items of rows 3 and 4 take rows 8 and 9, and
    // the ring then starts at the item of row 5.
    if (shift > 0) {
        // Rows currentTop .. top - 1 left; their items show bottom - shift + 1 .. bottom.
        for (int j = 0; j < shift; ++j) {
            auto& item = *items[(m_ringStart + static_cast<std::size_t>(j)) % size];
            const int index = currentBottomIndex + 1 + j;
            item.Position = index;
            Place(item, index);
            adapter->SetItemContent(item);
        }
        m_ringStart = (m_ringStart + static_cast<std::size_t>(shift)) % size;
    } else if (shift < 0) {
        // Rows bottom + 1 .. currentBottom left; their items show top .. currentTop - 1.
        for (int j = 0; j < -shift; ++j) {
            // Walks back from the ring's last item. Adding size before subtracting keeps the
            // unsigned index from wrapping below zero.
            auto& item = *items[(m_ringStart + size - 1 - static_cast<std::size_t>(j)) % size];
            const int index = currentTopIndex - 1 - j;
            item.Position = index;
            Place(item, index);
            adapter->SetItemContent(item);
        }
        m_ringStart = (m_ringStart + size - static_cast<std::size_t>(-shift)) % size;
    }
    currentTopIndex = top;
    currentBottomIndex = bottom;
    return true;
}

void RecycledListView::Place(RecycledListItem& item, int index) const {
    // Rows run downwards, hence the negative y: at height 20, row 3 sits at -60.
    if (auto* rect = item.Rect())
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
        // With height 20, position 100 and a viewport of 60, top is floor(99 / 20) = 4 and bottom
        // is floor(161 / 20) = 8, so the margin of 1 adds a row at each end.
        top = std::clamp(static_cast<int>(std::floor((position - 1) * _1OverItemHeight)), 0, count - 1);
        bottom = std::clamp(static_cast<int>(std::floor((position + m_viewportHeight + 1) * _1OverItemHeight)), 0,
                            count - 1);
    }
    if (!refillAll && Shift(top, bottom))
        return;
    // Rows still in view keep their items; the others' items are spare.
    m_next.clear();
    if (top >= 0)
        m_next.resize(static_cast<std::size_t>(bottom - top + 1));
    m_spare.clear();
    for (int k = 0; k < static_cast<int>(items.size()); ++k) {
        const int index = currentTopIndex + k;
        // Slot still needs the old top index and ring start here, so both are replaced after this
        // loop.
        auto& item = items[Slot(index)];
        if (!item)
            continue;
        if (top >= 0 && index >= top && index <= bottom) {
            m_next[static_cast<std::size_t>(index - top)] = std::move(item);
            // A kept item already shows its row, so it is filled again only for a full refresh.
            if (refillAll)
                adapter->SetItemContent(*m_next[static_cast<std::size_t>(index - top)]);
        } else {
            m_spare.push_back(std::move(item));
        }
    }
    currentTopIndex = top;
    currentBottomIndex = bottom;
    // Rows that entered take a spare item (still active), then a pooled one, then a new one.
    for (std::size_t k = 0; k < m_next.size(); ++k) {
        auto& slot = m_next[k];
        if (slot)
            continue;
        if (!m_spare.empty()) {
            slot = std::move(m_spare.back());
            m_spare.pop_back();
        } else if (!pooledItems.empty()) {
            slot = std::move(pooledItems.back());
            pooledItems.pop_back();
            if (const auto object = slot->GetSceneObject())
                object->SetActive(true);
        } else {
            slot = adapter->CreateItem(contentTransform);
            // The row stays a hole. m_hasHoles then makes Shift decline, so the next refresh asks
            // the adapter again.
            if (!slot)
                continue;
        }
        const int index = top + static_cast<int>(k);
        slot->Position = index;
        slot->SetAdapter(adapter);
        Place(*slot, index);
        adapter->SetItemContent(*slot);
    }
    // Items no row took leave the view: deactivated and pooled.
    for (auto& item : m_spare) {
        if (const auto object = item->GetSceneObject())
            object->SetActive(false);
        pooledItems.push_back(std::move(item));
    }
    m_spare.clear();
    // m_next now holds the old vector, whose storage the next refresh reuses. The new list is in
    // row order, so the ring restarts at 0.
    items.swap(m_next);
    m_ringStart = 0;
    m_hasHoles = std::any_of(items.begin(), items.end(), [](const auto& item) { return !item; });
}

} // namespace ArtCode::TATools
