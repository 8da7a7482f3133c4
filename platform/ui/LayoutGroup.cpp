/*
 * Measures and places a rectangle's active children in a row, a column or a grid. The children are
 * read afresh on each call, so measuring and placing agree only while the children and their sizes
 * stay the same in between. Placement works from the top-left corner with y downwards, and
 * PlaceChild turns that into pivot-based local positions with y upwards. Rows and columns keep the
 * sizes the children have, whereas the grid overwrites them.
 */
#include "platform/ui/LayoutGroup.h"

#include <algorithm>

#include "platform/engine/SceneObject.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/RectTransform.h"

namespace Platform {

std::shared_ptr<RectTransform> LayoutGroup::OwnRect() const {
    return std::dynamic_pointer_cast<RectTransform>(GetTransform());
}

std::vector<std::shared_ptr<RectTransform>> LayoutGroup::ActiveChildren() const {
    std::vector<std::shared_ptr<RectTransform>> children;
    auto own = GetTransform();
    // Without a transform the loop does not start and the result is empty.
    for (int i = 0; own && i < own->ChildCount(); ++i) {
        auto child = std::dynamic_pointer_cast<RectTransform>(own->GetChild(i));
        auto owner = child ? child->GetSceneObject() : nullptr;
        if (owner && owner->ActiveInHierarchy())
            children.push_back(child);
    }
    return children;
}

void LayoutGroup::PlaceChild(RectTransform& child, Vector2 topLeft) const {
    auto own = OwnRect();
    if (!own)
        return;
    auto area = own->GetRect();
    auto size = child.GetSize();
    auto pivot = child.GetPivot();
    auto position = child.GetLocalPosition();
    // For an area at (-100, -25) of height 50, a 40x20 child with pivot (0.5, 0.5) and topLeft
    // (10, 5) gets x = -100 + 10 + 20 = -70 and y = -25 + 50 - 5 - 10 = 10. Its z is kept.
    position.x = area.x + topLeft.x + size.x * pivot.x;
    position.y = area.y + area.height - topLeft.y - size.y * (1 - pivot.y);
    child.SetLocalPosition(position);
}

Vector2 HorizontalOrVerticalLayoutGroup::PreferredSize() const {
    auto children = ActiveChildren();
    float along = 0;
    float across = 0;
    for (const auto& child : children) {
        auto size = child->GetSize();
        // Sizes add up along the layout direction, while across it the largest child decides.
        along += m_vertical ? size.y : size.x;
        across = std::max(across, m_vertical ? size.x : size.y);
    }
    // The guard matters because size() - 1 is unsigned and would wrap for an empty list. Three
    // children 50 wide with spacing 10 and side paddings of 5 need 150 + 20 + 10 = 180.
    if (!children.empty())
        along += spacing * static_cast<float>(children.size() - 1);
    if (m_vertical)
        return {across + padding.left + padding.right, along + padding.top + padding.bottom};
    return {along + padding.left + padding.right, across + padding.top + padding.bottom};
}

void HorizontalOrVerticalLayoutGroup::SetLayout() {
    CountLayout();
    float offset = m_vertical ? padding.top : padding.left;
    for (const auto& child : ActiveChildren()) {
        if (m_vertical)
            PlaceChild(*child, {padding.left, offset});
        else
            PlaceChild(*child, {offset, padding.top});
        offset += (m_vertical ? child->GetSize().y : child->GetSize().x) + spacing;
    }
}

int GridLayoutGroup::Columns() const {
    auto count = static_cast<int>(ActiveChildren().size());
    switch (m_constraint) {
    case Constraint::FixedColumnCount:
        return m_constraintCount;
    case Constraint::FixedRowCount:
        // Rounds up so that the children fit in the fixed rows: 7 children in 3 rows give (7 + 2)
        // / 3 = 3 columns. The minimum of 1 keeps SetLayout from dividing by zero when there are
        // no children.
        return std::max(1, (count + m_constraintCount - 1) / m_constraintCount);
    case Constraint::Flexible:
        break;
    }
    auto own = OwnRect();
    float width = own ? own->GetSize().x - padding.left - padding.right : 0;
    // n cells have only n - 1 gaps, so one gap is added to the width before dividing: width 320
    // with cells of 100 and gaps of 10 gives 330 / 110 = 3 columns.
    int fit = static_cast<int>((width + spacing.x) / (cellSize.x + spacing.x));
    return std::max(1, fit);
}

Vector2 GridLayoutGroup::PreferredSize() const {
    auto count = static_cast<int>(ActiveChildren().size());
    // Columns that would stay empty are not measured: 2 children with 5 fixed columns ask for the
    // width of 2 cells.
    int columns = std::max(1, std::min(Columns(), std::max(count, 1)));
    int rows = count == 0 ? 0 : (count + columns - 1) / columns;
    auto span = [](int n, float cell, float gap) { return n == 0 ? 0 : n * cell + (n - 1) * gap; };
    return {span(count == 0 ? 0 : columns, cellSize.x, spacing.x) + padding.left + padding.right,
            span(rows, cellSize.y, spacing.y) + padding.top + padding.bottom};
}

void GridLayoutGroup::SetLayout() {
    CountLayout();
    int columns = Columns();
    int index = 0;
    for (const auto& child : ActiveChildren()) {
        // The size must be set first, because PlaceChild derives the pivot position from the
        // child's current size.
        child->SetSize(cellSize);
        // Cells fill row by row: with 3 columns, index 4 lands in column 1 of row 1.
        int column = index % columns;
        int row = index / columns;
        PlaceChild(*child,
                   {padding.left + column * (cellSize.x + spacing.x), padding.top + row * (cellSize.y + spacing.y)});
        ++index;
    }
}

namespace {

float Preferred(const RectTransform& rect, bool vertical) {
    auto owner = rect.GetSceneObject();
    if (!owner)
        return 0;
    // Among several active groups the largest preference wins, and an object without layout
    // elements stays at 0.
    float preferred = 0;
    for (const auto& group : owner->GetComponents<LayoutGroup>())
        if (group->IsActive())
            preferred = std::max(preferred, vertical ? group->preferredHeight() : group->preferredWidth());
    if (!vertical)
        if (auto label = owner->GetComponent<TextMeshText>())
            preferred = std::max(preferred, label->PreferredWidth());
    return preferred;
}

} // namespace

float LayoutUtility::GetPreferredWidth(const RectTransform& rect) {
    return Preferred(rect, false);
}

float LayoutUtility::GetPreferredHeight(const RectTransform& rect) {
    return Preferred(rect, true);
}

} // namespace Platform
