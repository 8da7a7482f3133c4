// platform/ui/RectTransform.h
//
// RectTransform — the transform of a UI object: a rectangle of `size` (width, height) around a pivot
// (0..1 in each axis, default centre) placed at the anchored position. Layout against the parent's rect
// and anchors is not modelled: the anchored position is the local x/y position, so the rectangle sits at
// the transform's world position (parent offsets and scales included, no rotation).
// Create one with SceneObject::Create<RectTransform>("Name").
// Threads: main thread only.
#pragma once
#include <array>

#include "platform/engine/Transform.h"

namespace Platform {

struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

class RectTransform : public Transform {
public:
    RectTransform() = default;
    RectTransform(const RectTransform& other) = default;

    Vector2 GetAnchoredPosition() const;
    void SetAnchoredPosition(Vector2 position);
    Vector2 GetSize() const { return m_size; }
    // Negative sizes throw std::invalid_argument.
    void SetSize(Vector2 size);
    void SetSize(float width, float height) { SetSize(Vector2{width, height}); }
    Vector2 GetPivot() const { return m_pivot; }
    void SetPivot(Vector2 pivot) { m_pivot = pivot; }
    Vector2 GetAnchorMin() const { return m_anchorMin; }
    void SetAnchorMin(Vector2 anchor) { m_anchorMin = anchor; }
    Vector2 GetAnchorMax() const { return m_anchorMax; }
    void SetAnchorMax(Vector2 anchor) { m_anchorMax = anchor; }

    // The rectangle in local space, relative to the pivot.
    Rect GetRect() const;
    // World corners: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(std::array<Vector3, 4>& corners) const;
    void GetLocalCorners(std::array<Vector3, 4>& corners) const;

    std::shared_ptr<Component> Clone() const override { return std::make_shared<RectTransform>(*this); }

private:
    Vector2 m_size{100, 100};
    Vector2 m_pivot{0.5f, 0.5f};
    Vector2 m_anchorMin{0.5f, 0.5f};
    Vector2 m_anchorMax{0.5f, 0.5f};
};

} // namespace Platform
