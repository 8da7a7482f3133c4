// client/ui/scroll/CCyclicList.h
//
// CCyclicList — a long list or grid of equal cells under the engine's scroll view that keeps only the lines in
// view. A line (CViewCellBundle) is a row of cells in a vertical list, a column in a horizontal one; line i sits at
// y = -i * stepY (vertical, content moves up to scroll down) or x = i * stepX (horizontal), with stepX/Y = cell
// size + spacing. Every frame after InitListView, UpdateDisplay drops lines that left the view at the head and the
// tail, adds lines that entered it (taking released lines from the first-in-first-out pool before cloning the
// cell template), and trims lines beyond a shrunk count; when no shown line is left (a jump of more than a view)
// it rebuilds from nothing. onDataHandler fills each cell with the data of its index.
// The shown lines and the pool are linked through the lines themselves, so a warm list allocates nothing per
// frame.
// Preconditions checked here: lines are made only with onInitHandler, the cell template and the content set
// (otherwise nothing is made and kMissingSetup is logged once); a negative total count throws
// std::invalid_argument(kTotalCountInvalid) and changes nothing.
// Threads: main thread only.
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"

namespace Platform {
class RectTransform;
class ScrollRect;
class Transform;
} // namespace Platform

namespace Vorex::Client::UI {

class CViewCellBundleList;
class CViewCellBundleQueue;

enum class CScrollDirection { Vertical = 0, Horizontal = 1 };

class CCyclicList;

class CViewCellBundle {
public:
    explicit CViewCellBundle(int entityCount) : m_cells(static_cast<std::size_t>(entityCount)) {}

    int index = -1;
    Platform::Vector2 position;

    const std::vector<std::shared_ptr<Platform::RectTransform>>& Cells() const { return m_cells; }
    int CellCapacity() const { return static_cast<int>(m_cells.size()); }
    // Back to the pool's state: index -1, every cell's object inactive.
    void Clear();

private:
    friend class CCyclicList;
    friend class CViewCellBundleList;
    friend class CViewCellBundleQueue;
    std::vector<std::shared_ptr<Platform::RectTransform>> m_cells;
    CViewCellBundle* m_prev = nullptr; // links of the shown list, or (m_next only) of the pool
    CViewCellBundle* m_next = nullptr;
};

// The lines in view, head = lowest line index; walked with begin/end.
class CViewCellBundleList {
public:
    struct Iterator {
        CViewCellBundle* at;
        CViewCellBundle& operator*() const { return *at; }
        Iterator& operator++();
        bool operator!=(const Iterator& other) const { return at != other.at; }
    };
    Iterator begin() const { return {m_head}; }
    Iterator end() const { return {nullptr}; }
    int Count() const { return m_count; }
    CViewCellBundle* First() const { return m_head; }
    CViewCellBundle* Last() const { return m_tail; }

private:
    friend class CCyclicList;
    void AddFirst(CViewCellBundle* line);
    void AddLast(CViewCellBundle* line);
    void Remove(CViewCellBundle* line);
    CViewCellBundle* m_head = nullptr;
    CViewCellBundle* m_tail = nullptr;
    int m_count = 0;
};

// Released lines, oldest first.
class CViewCellBundleQueue {
public:
    int Count() const { return m_count; }

private:
    friend class CCyclicList;
    void Enqueue(CViewCellBundle* line);
    CViewCellBundle* Dequeue();
    CViewCellBundle* m_head = nullptr;
    CViewCellBundle* m_tail = nullptr;
    int m_count = 0;
};

class CCyclicList : public Platform::Behaviour {
public:
    static constexpr const char* kTotalCountInvalid = "Error, totalCount is vaild!";
    // {0} the computed, {1} the counted line index.
    static constexpr const char* kIndexMismatch = "计算索引:{0},计数索引{1}计算出的索引和计数的索引值不相等...";
    static constexpr const char* kMissingSetup = "CCyclicList needs onInitHandler, a cell template and a content";

    CCyclicList() = default;
    // Not copied by Instantiate: its lines and cells belong to one list.
    CCyclicList(const CCyclicList&) = delete;
    CCyclicList& operator=(const CCyclicList&) = delete;
    ~CCyclicList() override;

    std::function<std::shared_ptr<Platform::RectTransform>(const std::shared_ptr<Platform::Transform>&)> onInitHandler;
    std::function<void(int, const std::shared_ptr<Platform::RectTransform>&)> onDataHandler;
    CScrollDirection viewDirection = CScrollDirection::Vertical;
    std::shared_ptr<Platform::RectTransform> _contentRectTransform;
    Platform::Vector2 CellSize;
    Platform::Vector2 CellSpace;

    // Scene settings.
    void SetCellObject(std::shared_ptr<Platform::RectTransform> cell) { _cellObject = std::move(cell); }
    void SetViewRange(std::shared_ptr<Platform::RectTransform> view) { _viewRange = std::move(view); }

    int TotalCellCount() const { return m_totalCellCount; }
    int RowCellCount() const { return rowCellCount; }
    int ItemCount() const;
    Platform::Vector2 ItemSize() const { return CellSize + CellSpace; }
    Platform::Vector2 ContentSize() const;
    Platform::Vector2 ViewSize() const;
    Platform::Vector2 ContentPos() const;
    std::shared_ptr<Platform::ScrollRect> ScrollRect();
    static constexpr Platform::Vector2 HorizontalContentAnchorMin() { return {0, 0}; }
    static constexpr Platform::Vector2 HorizontalContentAnchorMax() { return {0, 1}; }
    static constexpr Platform::Vector2 VerticalContentAnchorMin() { return {0, 1}; }
    static constexpr Platform::Vector2 VerticalContentAnchorMax() { return {1, 1}; }
    static constexpr Platform::Vector2 cellPivot() { return {0, 1}; }
    static constexpr Platform::Vector2 cellAnchorMin() { return {0, 1}; }
    static constexpr Platform::Vector2 cellAnchorMax() { return {0, 1}; }
    const CViewCellBundleList& viewCellBundles() const { return m_shown; }
    const CViewCellBundleQueue& cellBundlePool() const { return m_pool; }

    virtual void InitListView(int totalCount, int rowCount);
    void UpdateDisplay();
    void RefreshAllCellInViewRange();
    void RefrashViewRangeDataAndCellRect();
    void RecaculateContentSize();
    virtual void JumpToPos(int index);
    void SnapTo(int cellIndex);
    std::shared_ptr<Platform::RectTransform> GetCell(int index);
    template <class P>
    void DoActionForEachShownItem(const std::function<void(const std::shared_ptr<Platform::RectTransform>&, P)>& action,
                                  P param) {
        if (!action)
            return;
        for (auto& line : m_shown)
            for (auto& cell : line.m_cells)
                action(cell, param);
    }

    int GetIndex(Platform::Vector2 position) const;
    virtual Platform::Vector2 CaculateRelativePostion(Platform::Vector2 position) const;
    bool OnViewRange(Platform::Vector2 position) const;
    bool AboveViewRange(Platform::Vector2 position) const;
    bool UnderViewRange(Platform::Vector2 position) const;
    bool InViewRangeLeft(Platform::Vector2 position) const;
    bool InViewRangeRight(Platform::Vector2 position) const;

    void ClearPoolItem();
    void ClearAllUiItem();

    void Update() override;

private:
    Platform::Vector2 Step() const { return CellSize + CellSpace; }
    Platform::Vector2 InLineStep() const;
    // Null when lines cannot be made (kMissingSetup, logged once).
    CViewCellBundle* GetViewBundle(int itemIndex, Platform::Vector2 position);
    void ReleaseViewBundle(CViewCellBundle* line);
    void FillCell(const std::shared_ptr<Platform::RectTransform>& cell, int cellIndex, Platform::Vector2 at,
                  bool activate);
    void CheckIndex(Platform::Vector2 candidate, int counted) const;
    void Forget(CViewCellBundle* line);

    int m_totalCellCount = 0;
    std::shared_ptr<Platform::RectTransform> _cellObject;
    std::shared_ptr<Platform::RectTransform> _viewRange;
    std::shared_ptr<Platform::ScrollRect> _scrollRect;
    int rowCellCount = 1;
    bool m_initialized = false;
    bool m_setupErrorLogged = false;
    CViewCellBundleList m_shown;
    CViewCellBundleQueue m_pool;
    std::vector<std::unique_ptr<CViewCellBundle>> m_lines; // every shown or pooled line
};

} // namespace Vorex::Client::UI
