/*
 * Scrolls through a long list with cell objects only for the lines in or near the view: a line
 * that leaves goes to a pool and is handed out again for one that comes in. m_lines owns the
 * lines, while the shown list and the pool link them by raw pointers, and a line is never in both.
 * InitListView fixes the cells per line and the content size; after that each Update trims the
 * shown list at both ends and extends it, or fills an empty one from the scroll position.
 * onInitHandler turns a clone of the template into a cell, and onDataHandler fills it whenever its
 * line is placed or refreshed.
 */
#include "client/ui/scroll/CCyclicList.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/engine/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"

namespace Vorex::Client::UI {

using Platform::RectTransform;
using Platform::Vector2;

// Hides the cells but keeps their objects for reuse. The index of -1 matches no line that GetCell
// could look for. A cell can be null when onInitHandler returned none.
void CViewCellBundle::Clear() {
    index = -1;
    for (auto& cell : m_cells)
        if (cell)
            if (auto owner = cell->GetSceneObject())
                owner->SetActive(false);
}

// Follows m_next, which Remove clears, so removing the current line during a walk would end the
// walk there.
CViewCellBundleList::Iterator& CViewCellBundleList::Iterator::operator++() {
    at = at->m_next;
    return *this;
}

// The line must be out of the pool and the list first, since both use the same link fields. In an
// empty list it becomes the tail as well.
void CViewCellBundleList::AddFirst(CViewCellBundle* line) {
    line->m_prev = nullptr;
    line->m_next = m_head;
    (m_head ? m_head->m_prev : m_tail) = line;
    m_head = line;
    ++m_count;
}

void CViewCellBundleList::AddLast(CViewCellBundle* line) {
    line->m_next = nullptr;
    line->m_prev = m_tail;
    (m_tail ? m_tail->m_next : m_head) = line;
    m_tail = line;
    ++m_count;
}

// The line must belong to this list. Where it has no neighbour on a side, the head or the tail
// moves instead, so taking out the only line leaves both null. The links are cleared last because
// the two steps above read them.
void CViewCellBundleList::Remove(CViewCellBundle* line) {
    (line->m_prev ? line->m_prev->m_next : m_head) = line->m_next;
    (line->m_next ? line->m_next->m_prev : m_tail) = line->m_prev;
    line->m_prev = line->m_next = nullptr;
    --m_count;
}

// Overwrites both links, so a line still in the shown list would cut that list short; callers
// remove it first.
void CViewCellBundleQueue::Enqueue(CViewCellBundle* line) {
    line->m_prev = nullptr;
    line->m_next = nullptr;
    (m_tail ? m_tail->m_next : m_head) = line;
    m_tail = line;
    ++m_count;
}

// Hands out the line that has waited longest. Null for an empty pool is a normal answer:
// GetViewBundle then builds a line and ClearPoolItem stops.
CViewCellBundle* CViewCellBundleQueue::Dequeue() {
    CViewCellBundle* line = m_head;
    if (!line)
        return nullptr;
    m_head = line->m_next;
    // When the last line leaves, the tail must go too, or the next Enqueue would hang its line
    // behind one that is already out.
    if (!m_head)
        m_tail = nullptr;
    line->m_next = nullptr;
    --m_count;
    return line;
}

CCyclicList::~CCyclicList() = default;

// Counts lines, not cells, and rounds up: 10 cells at 3 per line give 4 lines, 9 give 3, and 0
// give none. InitListView sets rowCellCount to at least 1, which keeps the division valid.
int CCyclicList::ItemCount() const {
    return m_totalCellCount / rowCellCount + (m_totalCellCount % rowCellCount != 0 ? 1 : 0);
}

Vector2 CCyclicList::ContentSize() const {
    return _contentRectTransform ? _contentRectTransform->GetSizeDelta() : Vector2{};
}

Vector2 CCyclicList::ViewSize() const {
    return _viewRange ? _viewRange->GetSizeDelta() : Vector2{};
}

// Reads GetPosition, not the anchored position that the range checks use.
Vector2 CCyclicList::ContentPos() const {
    if (!_contentRectTransform)
        return {};
    const auto p = _contentRectTransform->GetPosition();
    return {p.x, p.y};
}

// Looked up on first use and then kept; while none is found, each call looks again.
std::shared_ptr<Platform::ScrollRect> CCyclicList::ScrollRect() {
    if (!_scrollRect)
        _scrollRect = GetComponent<Platform::ScrollRect>();
    return _scrollRect;
}

// The offset between neighbours in one line, which runs across the scroll direction: to the right
// in a vertical list, downwards in a horizontal one.
Vector2 CCyclicList::InLineStep() const {
    return viewDirection == CScrollDirection::Vertical ? Vector2{Step().x, 0} : Vector2{0, -Step().y};
}

// --- set-up -----------------------------------------------------------------------------------------------------

void CCyclicList::InitListView(int totalCount, int rowCount) {
    // Refused before any field changes. A count of 0 is accepted and makes an empty list.
    if (totalCount < 0)
        throw std::invalid_argument(kTotalCountInvalid);
    m_totalCellCount = totalCount;
    // A rowCount of 1 or less asks for as many cells as the width holds, with the rest spread over
    // the gaps: a width of 350 and cells of 100 give 3 cells and a CellSpace.x of 50 / 2 = 25. A
    // larger rowCount is taken as given and leaves CellSpace alone.
    if (rowCount <= 1) {
        auto own = std::dynamic_pointer_cast<RectTransform>(GetTransform());
        const float width = own ? own->GetRect().width : 0;
        const int fit = CellSize.x > 0 ? static_cast<int>(std::floor(width / CellSize.x)) : 0;
        // One cell per line when the width holds one cell or less: no gap to spread, so the spacing is 0.
        rowCellCount = fit > 1 ? fit : 1;
        CellSpace.x = fit > 1 ? (width - CellSize.x * static_cast<float>(fit)) / static_cast<float>(fit - 1) : 0;
    } else {
        rowCellCount = rowCount;
    }
    // Needs rowCellCount and CellSpace, so it comes after both are settled.
    RecaculateContentSize();
    // Does nothing while no line is shown. On a later call it refills the lines on screen,
    // switching off cells past the new count.
    RefrashViewRangeDataAndCellRect();
    m_initialized = true;
}

// Sets the length along the scroll direction to one step per line less the spacing after the last:
// 4 lines with a step of 60 and a spacing of 10 give 230. The other dimension is kept.
void CCyclicList::RecaculateContentSize() {
    if (!_contentRectTransform)
        return;
    auto& content = *_contentRectTransform;
    const float lines = static_cast<float>(ItemCount());
    // Rectangles here cannot be smaller than zero, so an empty list's "minus one spacing" becomes 0.
    if (viewDirection == CScrollDirection::Horizontal) {
        content.SetAnchorMin(HorizontalContentAnchorMin());
        content.SetAnchorMax(HorizontalContentAnchorMax());
        const float width = std::max(0.0f, Step().x * lines - CellSpace.x);
        content.SetSize({width, content.GetSize().y});
    } else {
        content.SetAnchorMin(VerticalContentAnchorMin());
        content.SetAnchorMax(VerticalContentAnchorMax());
        const float height = std::max(0.0f, Step().y * lines - CellSpace.y);
        content.SetSize({content.GetSize().x, height});
    }
}

// --- lines ------------------------------------------------------------------------------------------------------

void CCyclicList::FillCell(const std::shared_ptr<RectTransform>& cell, int cellIndex, Vector2 at, bool activate) {
    if (!cell)
        return;
    auto owner = cell->GetSceneObject();
    if (cellIndex < 0 || cellIndex >= m_totalCellCount) {
        if (owner && owner->ActiveSelf())
            owner->SetActive(false);
        return;
    }
    if (activate && owner && !owner->ActiveSelf())
        owner->SetActive(true);
    cell->SetPivot(cellPivot());
    cell->SetAnchorMin(cellAnchorMin());
    cell->SetAnchorMax(cellAnchorMax());
    cell->SetAnchoredPosition(at);
    // Runs after the cell has been placed, and again whenever the cell is reused or refreshed, so
    // the handler must overwrite what the previous index left in it.
    if (onDataHandler)
        onDataHandler(cellIndex, cell);
}

// Gives a filled line from the pool or, if that is empty, a new one. The line is in neither list
// on return, so the caller has to link it into m_shown. Null means that a new line was needed and
// the set-up does not allow one.
CViewCellBundle* CCyclicList::GetViewBundle(int itemIndex, Vector2 position) {
    const Vector2 step = InLineStep();
    if (CViewCellBundle* line = m_pool.Dequeue()) {
        line->index = itemIndex;
        line->position = position;
        for (int j = 0; j < line->CellCapacity(); ++j)
            FillCell(line->m_cells[static_cast<std::size_t>(j)], itemIndex * rowCellCount + j,
                     position + step * static_cast<float>(j), true);
        return line;
    }
    if (!onInitHandler || !_cellObject || !_contentRectTransform || !_cellObject->GetSceneObject()) {
        // Update comes back here frame after frame while the set-up is incomplete, so the error is
        // logged once per list.
        if (!m_setupErrorLogged)
            Platform::Log::Error(kMissingSetup);
        m_setupErrorLogged = true;
        return nullptr;
    }
    m_lines.push_back(std::make_unique<CViewCellBundle>(rowCellCount));
    // The pointer stays valid when m_lines grows, because the vector moves the owning pointers and
    // not the lines.
    CViewCellBundle* line = m_lines.back().get();
    line->index = itemIndex;
    line->position = position;
    for (int j = 0; j < rowCellCount; ++j) {
        auto clone = Platform::Object::Instantiate(_cellObject->GetSceneObject(), _contentRectTransform);
        auto cell = onInitHandler(clone->GetTransform());
        line->m_cells[static_cast<std::size_t>(j)] = cell;
        // A new in-range cell keeps the template's active state; only reuse and refresh activate.
        FillCell(cell, itemIndex * rowCellCount + j, position + step * static_cast<float>(j), false);
    }
    return line;
}

// The caller must have removed the line from m_shown, as Enqueue overwrites its links.
void CCyclicList::ReleaseViewBundle(CViewCellBundle* line) {
    line->Clear();
    m_pool.Enqueue(line);
}

// Fills the view from the scroll position alone. It only appends, so it is meant for an empty
// m_shown.
void CCyclicList::RefreshAllCellInViewRange() {
    if (!_contentRectTransform || !_viewRange)
        return;
    const Vector2 c = _contentRectTransform->GetAnchoredPosition();
    const Vector2 view = ViewSize();
    const bool vertical = viewDirection == CScrollDirection::Vertical;
    // Finds the lines at the two edges of the view. For a vertical list scrolled by 120 with a
    // step of 60 and a view of 200, the first is 120 / 60 = 2 and the last is 320 / 60 = 5.33,
    // rounded to 5.
    const int first = GetIndex({-c.x, -c.y});
    const int last = vertical ? GetIndex({-c.x, -c.y - view.y}) : GetIndex({view.x - c.x, -c.y});
    if (last < first)
        return;
    // The last index can lie beyond the list when the content is shorter than the view, so the
    // line count ends the loop as well.
    for (int i = first; i < ItemCount(); ++i) {
        const Vector2 at =
            vertical ? Vector2{c.x, -Step().y * static_cast<float>(i)} : Vector2{Step().x * static_cast<float>(i), c.y};
        CViewCellBundle* line = GetViewBundle(i, at);
        if (!line)
            return;
        m_shown.AddLast(line);
        if (i == last)
            break;
    }
}

// Compares the index worked out from a position with the one counted on from the neighbouring
// line. A difference is only logged; the caller goes on with the counted index.
void CCyclicList::CheckIndex(Vector2 candidate, int counted) const {
    const int computed = GetIndex(candidate);
    if (computed == counted)
        return;
    std::string message = kIndexMismatch;
    auto put = [&](const std::string& key, int value) {
        if (auto at = message.find(key); at != std::string::npos)
            message.replace(at, key.size(), std::to_string(value));
    };
    put("{0}", computed);
    put("{1}", counted);
    Platform::Log::Error(message);
}

// Trims before it extends, so that lines which have just left are in the pool when new ones are
// needed and no extra cells are built.
void CCyclicList::UpdateDisplay() {
    if (!_contentRectTransform || !_viewRange)
        return;
    const bool vertical = viewDirection == CScrollDirection::Vertical;
    const Vector2 step = Step();
    auto headGone = [&](const CViewCellBundle& line) {
        return vertical ? AboveViewRange(line.position) : InViewRangeLeft(line.position);
    };
    auto tailGone = [&](const CViewCellBundle& line) {
        return vertical ? UnderViewRange(line.position) : InViewRangeRight(line.position);
    };
    // A loop, since a jump can push out many lines at once. If it empties the list, the branch at
    // the end fills the view again from the scroll position.
    while (m_shown.First() && headGone(*m_shown.First())) {
        CViewCellBundle* line = m_shown.First();
        m_shown.Remove(line);
        ReleaseViewBundle(line);
    }
    while (m_shown.Last() && tailGone(*m_shown.Last())) {
        CViewCellBundle* line = m_shown.Last();
        m_shown.Remove(line);
        ReleaseViewBundle(line);
    }
    if (m_shown.Count() > 0) {
        const Vector2 back = vertical ? Vector2{0, step.y} : Vector2{-step.x, 0};
        for (CViewCellBundle* head = m_shown.First(); head;) {
            const Vector2 candidate = head->position + back;
            if (!OnViewRange(candidate) || head->index - 1 < 0)
                break;
            CheckIndex(candidate, head->index - 1);
            head = GetViewBundle(head->index - 1, candidate);
            if (head)
                m_shown.AddFirst(head);
        }
        const Vector2 on = vertical ? Vector2{0, -step.y} : Vector2{step.x, 0};
        for (CViewCellBundle* tail = m_shown.Last(); tail;) {
            const Vector2 candidate = tail->position + on;
            if (!OnViewRange(candidate) || tail->index + 1 >= ItemCount())
                break;
            CheckIndex(candidate, tail->index + 1);
            tail = GetViewBundle(tail->index + 1, candidate);
            if (tail)
                m_shown.AddLast(tail);
        }
    } else {
        RefreshAllCellInViewRange();
    }
    // After InitListView has lowered the count, shown lines can lie past the end. With 4 lines
    // left, those with an index of 4 or more go to the pool.
    while (m_shown.Last() && m_shown.Last()->index > ItemCount() - 1) {
        CViewCellBundle* line = m_shown.Last();
        m_shown.Remove(line);
        ReleaseViewBundle(line);
    }
}

// Waits for InitListView, which sets the cells per line and the content size that the layout
// relies on.
void CCyclicList::Update() {
    if (m_initialized)
        UpdateDisplay();
}

// Places and fills the shown lines again, for instance after their data changed. It does not alter
// which lines are shown; UpdateDisplay does that.
void CCyclicList::RefrashViewRangeDataAndCellRect() {
    const Vector2 step = InLineStep();
    for (auto& line : m_shown)
        for (int j = 0; j < line.CellCapacity(); ++j)
            FillCell(line.m_cells[static_cast<std::size_t>(j)], line.index * rowCellCount + j,
                     line.position + step * static_cast<float>(j), true);
}

// --- positions --------------------------------------------------------------------------------------------------

Vector2 CCyclicList::CaculateRelativePostion(Vector2 position) const {
    if (!_contentRectTransform)
        return {};
    const Vector2 c = _contentRectTransform->GetAnchoredPosition();
    if (viewDirection == CScrollDirection::Vertical)
        return {position.x, position.y + c.y};
    if (viewDirection == CScrollDirection::Horizontal)
        return {position.x + c.x, position.y};
    return {};
}

// A line counts as gone only when it is more than one step above the top: with a step of 60, at 61
// but not at 60.
bool CCyclicList::AboveViewRange(Vector2 position) const {
    return CaculateRelativePostion(position).y > Step().y;
}

bool CCyclicList::UnderViewRange(Vector2 position) const {
    return CaculateRelativePostion(position).y < -ViewSize().y;
}

// True for a line more than one step beyond the left edge, so with a step of 100 at x = -101 but
// not at -100.
bool CCyclicList::InViewRangeLeft(Vector2 position) const {
    return CaculateRelativePostion(position).x < -Step().x;
}

bool CCyclicList::InViewRangeRight(Vector2 position) const {
    return CaculateRelativePostion(position).x > ViewSize().x;
}

// The exact opposite of the two "gone" tests for the direction, edges included. A line added on
// this test is therefore not dropped by the next update at the same scroll position; if the bounds
// differed, lines at the edge could be pooled and taken out again every frame.
bool CCyclicList::OnViewRange(Vector2 position) const {
    const Vector2 r = CaculateRelativePostion(position);
    if (viewDirection == CScrollDirection::Vertical)
        return -ViewSize().y <= r.y && r.y <= Step().y;
    if (viewDirection == CScrollDirection::Horizontal)
        return -Step().x <= r.x && r.x <= ViewSize().x;
    return false;
}

// Gives the nearest line: with a step of 60, y = -130 is 2.17 and gives 2. Rounding absorbs the
// small errors that build up as positions are made by adding steps, where cutting off could land
// one line short. The result is not limited to lines that exist, so callers check it.
int CCyclicList::GetIndex(Vector2 position) const {
    // std::nearbyint rounds halves to even in the default rounding mode.
    if (viewDirection == CScrollDirection::Vertical)
        return static_cast<int>(std::nearbyint(-position.y / Step().y));
    if (viewDirection == CScrollDirection::Horizontal)
        return static_cast<int>(std::nearbyint(position.x / Step().x));
    return -1;
}

// --- moving and lookups -----------------------------------------------------------------------------------------

void CCyclicList::JumpToPos(int index) {
    if (index < 0 || index >= m_totalCellCount || !_contentRectTransform)
        return;
    // Stops the scrolling first, so that leftover movement does not carry the content away from
    // the new position.
    if (auto scroll = ScrollRect())
        scroll->StopMovement();
    const Vector2 c = _contentRectTransform->GetAnchoredPosition();
    if (viewDirection == CScrollDirection::Vertical)
        _contentRectTransform->SetAnchoredPosition({-c.x, Step().y * static_cast<float>(index)});
    else
        _contentRectTransform->SetAnchoredPosition({-Step().x * static_cast<float>(index), c.y});
    // Refills only the lines shown so far; the next Update exchanges them for those at the new
    // position.
    RefrashViewRangeDataAndCellRect();
}

void CCyclicList::SnapTo(int cellIndex) {
    if (cellIndex < 0 || cellIndex >= m_totalCellCount)
        return;
    auto owner = GetSceneObject();
    auto scroll = owner ? owner->GetComponentInChildren<Platform::ScrollRect>(true) : nullptr;
    if (!scroll || !scroll->content() || !scroll->viewRect())
        return;
    const int line = cellIndex / rowCellCount;
    const bool vertical = viewDirection == CScrollDirection::Vertical;
    const Platform::Rect content = scroll->content()->GetRect(), view = scroll->viewRect()->GetRect();
    // The length of the content that does not fit in the view, which is the whole distance it can
    // scroll.
    const float hidden = vertical ? content.height - view.height : content.width - view.width;
    // Everything is in view already: there is nothing to move (and nothing to divide by).
    if (hidden <= 0)
        return;
    if (vertical)
        scroll->SetVerticalNormalizedPosition(
            Platform::Mathf::Clamp01((hidden - Step().y * static_cast<float>(line)) / hidden));
    else
        scroll->SetHorizontalNormalizedPosition(Platform::Mathf::Clamp01(Step().x * static_cast<float>(line) / hidden));
}

std::shared_ptr<RectTransform> CCyclicList::GetCell(int index) {
    if (index < 0)
        return nullptr;
    // Lets a caller get a cell before the first Update has filled the view.
    if (m_shown.Count() == 0)
        RefreshAllCellInViewRange();
    const int lineIndex = index / rowCellCount;
    for (auto& line : m_shown)
        if (line.index == lineIndex)
            return line.m_cells[static_cast<std::size_t>(index % rowCellCount)];
    return nullptr;
}

// --- clearing ---------------------------------------------------------------------------------------------------

void CCyclicList::Forget(CViewCellBundle* line) {
    // Frees the line, so it must be out of both the shown list and the pool, which would otherwise
    // keep a dangling pointer. The cell objects are not destroyed here.
    std::erase_if(m_lines, [line](const std::unique_ptr<CViewCellBundle>& owned) { return owned.get() == line; });
}

void CCyclicList::ClearPoolItem() {
    // The pooled cells stay, inactive, under the content.
    while (CViewCellBundle* line = m_pool.Dequeue())
        Forget(line);
}

// Destroys the objects of the shown cells, unlike ClearPoolItem, which leaves its cells in the
// scene. m_initialized stays set, so the next Update fills the view again with newly built lines.
void CCyclicList::ClearAllUiItem() {
    while (CViewCellBundle* line = m_shown.First()) {
        m_shown.Remove(line);
        line->Clear();
        for (auto cell = line->m_cells.rbegin(); cell != line->m_cells.rend(); ++cell)
            if (*cell)
                if (auto owner = (*cell)->GetSceneObject())
                    Platform::Object::Destroy(owner);
        Forget(line);
    }
    ClearPoolItem();
}

} // namespace Vorex::Client::UI
