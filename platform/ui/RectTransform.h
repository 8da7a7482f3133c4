// platform/ui/RectTransform.h
//
// RectTransform — the transform of a UI object: a rectangle of `size` (width, height) around a pivot
// (0..1 in each axis, default centre) placed at the anchored position. The anchored position is the local
// x/y position, so the rectangle sits at the transform's world position (parent offsets and scales included,
// no rotation). The size delta is the size less the part the anchors take of the parent's rectangle
// (size - parentSize * (anchorMax - anchorMin)); the stored value is the size, so a parent that changes size
// later does not resize its stretched children. A change of size tells the behaviours of the object
// (Behaviour::OnRectTransformDimensionsChange).
// Create one with SceneObject::Create<RectTransform>("Name").
// Threads: main thread only.
#pragma once
#include <array>
#include <optional>

#include "platform/engine/Transform.h"
#include "platform/ui/Layout.h"

namespace Platform {

class RectTransform : public Transform {
public:
    RectTransform() = default;
    RectTransform(const RectTransform& other) = default;

    Vector2 GetAnchoredPosition() const;
    void SetAnchoredPosition(Vector2 position);
    Vector3 GetAnchoredPosition3D() const { return GetLocalPosition(); }
    void SetAnchoredPosition3D(Vector3 position) { SetLocalPosition(position); }
    Vector2 GetSize() const { return m_size; }
    // Negative sizes throw std::invalid_argument.
    void SetSize(Vector2 size);
    void SetSize(float width, float height) { SetSize(Vector2{width, height}); }
    // Against the parent's rectangle (a parent without one counts as size zero).
    Vector2 GetSizeDelta() const;
    // Sets the size to `delta` plus the anchors' part of the parent's rectangle; a resulting negative size
    // throws std::invalid_argument.
    void SetSizeDelta(Vector2 delta);
    Vector2 GetPivot() const { return m_pivot; }
    void SetPivot(Vector2 pivot) { m_pivot = pivot; }
    Vector2 GetAnchorMin() const { return m_anchorMin; }
    void SetAnchorMin(Vector2 anchor) { m_anchorMin = anchor; }
    Vector2 GetAnchorMax() const { return m_anchorMax; }
    void SetAnchorMax(Vector2 anchor) { m_anchorMax = anchor; }

    // The edges relative to the anchors: offsetMin = anchoredPosition - sizeDelta * pivot, offsetMax =
    // anchoredPosition + sizeDelta * (1 - pivot). Setting one keeps the other edge where it is.
    Vector2 GetOffsetMin() const;
    void SetOffsetMin(Vector2 offset);
    Vector2 GetOffsetMax() const;
    void SetOffsetMax(Vector2 offset);
    enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };
    // Anchors the rectangle to one parent edge on that edge's axis, `size` long and `inset` away from it.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
    // The rectangle in local space, relative to the pivot.
    Rect GetRect() const;
    // World corners: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(std::array<Vector3, 4>& corners) const;
    void GetLocalCorners(std::array<Vector3, 4>& corners) const;

    // What a layout component drives of this rectangle (DrivenRectTransformTracker, platform/ui/Layout.h), and
    // which component that is (null when nothing drives it).
    DrivenTransformProperties DrivenProperties() const { return m_drivenProperties; }
    const Object* DrivenByObject() const { return m_drivenBy; }
    void SetDriven(const Object* driver, DrivenTransformProperties properties) {
        m_drivenBy = driver;
        m_drivenProperties = properties;
    }

    std::shared_ptr<Component> Clone() const override {
        auto copy = std::make_shared<RectTransform>(*this);
        copy->SetDriven(nullptr, DrivenTransformProperties::None);
        return copy;
    }

private:
    Vector2 m_size{100, 100};
    Vector2 m_pivot{0.5f, 0.5f};
    Vector2 m_anchorMin{0.5f, 0.5f};
    Vector2 m_anchorMax{0.5f, 0.5f};
    const Object* m_drivenBy = nullptr;
    DrivenTransformProperties m_drivenProperties = DrivenTransformProperties::None;
};

class Camera;

class RectTransformUtility {
public:
    // The point of `rect`'s plane under the screen point, in the rectangle's local coordinates (relative to its
    // pivot). Canvases render in screen space here, so `camera` (the press camera) is not needed; none when the
    // rectangle is missing or scaled to zero on an axis.
    static std::optional<Vector2> ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                                     const Camera* camera = nullptr);
    // The world point of `rect`'s plane under the screen point. Without a camera (screen-space canvases) that is
    // the point's x and y at the plane's z; with one, where the camera's ray through the point (its projection,
    // Camera::ScreenToWorldPoint) meets the plane. None when the rectangle is missing, the point is not finite, or
    // the ray runs along the plane or meets it behind the camera.
    static std::optional<Vector3> ScreenPointToWorldPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                                     const Camera* camera = nullptr);
    // True when the screen point lies inside the rectangle's world corners (edges included).
    static bool RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint,
                                             const Camera* camera = nullptr);
    // The screen point of a world point seen by `camera`. UI under a canvas lives in screen space here (its world
    // x and y are screen pixels), so the projection keeps x and y whatever the camera.
    static Vector2 WorldToScreenPoint(const Camera* camera, Vector3 worldPoint);
};

} // namespace Platform
