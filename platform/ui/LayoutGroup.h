// platform/ui/LayoutGroup.h
//
// Layout groups — the engine's automatic layouts of a rectangle's children, as the UI drives them: a horizontal
// or vertical row of children (padding, spacing) and a grid of equal cells (cell size, spacing, a fixed column
// or row count, or as many columns as fit). Only children whose objects are active in the hierarchy take part.
// A group's preferred size is what its children need; SetLayout places them (pivot-relative local positions,
// top-left first). LayoutUtility answers the preferred size of a rectangle from the layout elements on its
// object (a layout group, the advanced-text label; 0 without one). Groups are layout elements and controllers
// (platform/ui/Layout.h): they place their children in the vertical pass, once both axes are sized.
// Threads: main thread only.
#pragma once
#include <memory>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/ui/Layout.h"
#include "platform/ui/UIBehaviour.h"

namespace Platform {

class RectTransform;

struct RectOffset {
    float left = 0;
    float right = 0;
    float top = 0;
    float bottom = 0;
};

class LayoutGroup : public UIBehaviour, public ILayoutElement, public ILayoutController {
public:
    RectOffset padding;

    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float minWidth() const override { return 0; }
    float preferredWidth() const override { return PreferredSize().x; }
    float flexibleWidth() const override { return -1; }
    float minHeight() const override { return 0; }
    float preferredHeight() const override { return PreferredSize().y; }
    float flexibleHeight() const override { return -1; }
    int layoutPriority() const override { return 0; }
    void SetLayoutHorizontal() override {}
    void SetLayoutVertical() override { SetLayout(); }

    // The size the active children need, padding included.
    virtual Vector2 PreferredSize() const = 0;
    // Places the active children inside the own rectangle.
    virtual void SetLayout() = 0;
    // How often SetLayout ran.
    int LayoutCount() const { return m_layoutCount; }

protected:
    std::vector<std::shared_ptr<RectTransform>> ActiveChildren() const;
    std::shared_ptr<RectTransform> OwnRect() const;
    // Puts `child`'s top-left corner at `topLeft` (a point relative to the own rectangle's top-left corner,
    // y growing downwards).
    void PlaceChild(RectTransform& child, Vector2 topLeft) const;
    void CountLayout() { ++m_layoutCount; }

private:
    int m_layoutCount = 0;
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;

    Vector2 PreferredSize() const override;
    void SetLayout() override;

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : m_vertical(vertical) {}

private:
    bool m_vertical;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

class GridLayoutGroup : public LayoutGroup {
public:
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Vector2 cellSize{100, 100};
    Vector2 spacing{0, 0};

    Constraint GetConstraint() const { return m_constraint; }
    void SetConstraint(Constraint constraint) { m_constraint = constraint; }
    int ConstraintCount() const { return m_constraintCount; }
    // Counts below 1 count as 1, as the engine clamps them.
    void SetConstraintCount(int count) { m_constraintCount = count < 1 ? 1 : count; }

    // Columns the current children are laid out in.
    int Columns() const;
    Vector2 PreferredSize() const override;
    void SetLayout() override;

private:
    Constraint m_constraint = Constraint::Flexible;
    int m_constraintCount = 2;
};

class LayoutUtility {
public:
    static float GetPreferredWidth(const RectTransform& rect);
    static float GetPreferredHeight(const RectTransform& rect);
};

} // namespace Platform
