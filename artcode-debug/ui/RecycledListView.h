// artcode-debug/ui/RecycledListView.h
//
// RecycledListView — a vertical list of any length that keeps scene objects only for the rows in view: rows that
// leave the viewport are deactivated and pooled, rows that enter take a pooled item or a new one from the adapter's
// CreateItem, get their Position and are filled by SetItemContent. The content is ItemHeight x Count high (at
// least 1); the scroll position is the content's anchored y (0 at the top). The visible range runs from the row at
// the viewport's top edge (position - 1) to the row at its bottom edge (position + viewport height + 1), clamped to
// the rows that exist (-1, -1 when empty). A row that leaves hands its item straight to a row that enters in the
// same refresh (only the items left over are deactivated and pooled); a scroll that keeps the number of rows
// touches only the rows that changed. Each frame a moved content or a resized viewport
// refreshes the range; a steady frame allocates nothing. IListViewAdapter — what the list asks of its owner.
// RecycledListItem — one row object; OnClick reaches the adapter's OnItemClicked. PointerEventListener — relays press,
// release and click on its object to callback lists. Threads: main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/CallbackList.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"

namespace ArtCode::TATools {

class RecycledListItem;

class IListViewAdapter {
public:
    virtual ~IListViewAdapter() = default;
    virtual int Count() const = 0;
    virtual float ItemHeight() const = 0;
    virtual std::shared_ptr<RecycledListItem> CreateItem(const std::shared_ptr<Platform::RectTransform>& parent) = 0;
    virtual void SetItemContent(RecycledListItem& item) = 0;
    virtual void OnItemClicked(RecycledListItem& item) = 0;
};

class RecycledListItem : public Platform::Behaviour {
public:
    std::shared_ptr<void> Tag;
    std::int32_t Position = -1;
    IListViewAdapter* adapter = nullptr;

    void SetAdapter(IListViewAdapter* listAdapter) { adapter = listAdapter; }
    // The item's rect, looked up once (null when its transform is not a rect).
    Platform::RectTransform* Rect() {
        if (!m_rectLooked) {
            m_rectLooked = true;
            m_rect = dynamic_cast<Platform::RectTransform*>(GetTransform().get());
        }
        return m_rect;
    }
    void OnClick() {
        if (adapter)
            adapter->OnItemClicked(*this);
    }

private:
    Platform::RectTransform* m_rect = nullptr;
    bool m_rectLooked = false;
};

class PointerEventListener : public Platform::Behaviour,
                             public Platform::IPointerDownHandler,
                             public Platform::IPointerUpHandler,
                             public Platform::IPointerClickHandler {
public:
    Platform::CallbackList<Platform::PointerEventData&> PointerDown, PointerUp, PointerClick;
    void OnPointerDown(Platform::PointerEventData& e) override { PointerDown.Invoke(e); }
    void OnPointerUp(Platform::PointerEventData& e) override { PointerUp.Invoke(e); }
    void OnPointerClick(Platform::PointerEventData& e) override { PointerClick.Invoke(e); }
};

class RecycledListView : public Platform::Behaviour {
public:
    std::shared_ptr<Platform::RectTransform> viewportTransform;
    std::shared_ptr<Platform::RectTransform> contentTransform;

    void SetAdapter(IListViewAdapter* listAdapter) { adapter = listAdapter; }
    // Re-reads the count and the row height and refills every visible row; with resetPosition back to the top.
    void UpdateList(bool resetPosition = false);
    // Scrolls to `position` (content y) and refreshes the visible rows.
    void SetScrollPosition(float position);
    float ScrollPosition() const;
    void Update() override;

    int CurrentTopIndex() const { return currentTopIndex; }
    int CurrentBottomIndex() const { return currentBottomIndex; }
    std::size_t LiveItemCount() const { return items.size(); }
    std::size_t PooledItemCount() const { return pooledItems.size(); }
    // The item showing row `index`, or null.
    RecycledListItem* ItemAt(int index) const;

private:
    void RefreshVisible(bool refillAll);
    // A shift of the same number of rows by fewer rows than it holds: the rows that left take the rows that entered.
    bool Shift(int top, int bottom);
    std::size_t Slot(int index) const {
        return (m_ringStart + static_cast<std::size_t>(index - currentTopIndex)) % items.size();
    }
    void Place(RecycledListItem& item, int index) const;

    float itemHeight = 1;
    float _1OverItemHeight = 1;
    float m_viewportWidth = 0;
    float m_viewportHeight = 0;
    float m_lastPosition = -1;
    // The items of the visible rows as a ring: items[(m_ringStart + i) % size] shows row currentTopIndex + i, so a
    // scroll by a few rows moves only the items that change rows.
    std::vector<std::shared_ptr<RecycledListItem>> items;
    std::size_t m_ringStart = 0;
    bool m_hasHoles = false; // a row without an item (the adapter made none)
    std::vector<std::shared_ptr<RecycledListItem>> pooledItems;
    // Working lists of a refresh, kept so that scrolling reuses their storage.
    std::vector<std::shared_ptr<RecycledListItem>> m_next, m_spare;
    IListViewAdapter* adapter = nullptr;
    bool isDirty = false;
    int currentTopIndex = -1;
    int currentBottomIndex = -1;
};

} // namespace ArtCode::TATools
