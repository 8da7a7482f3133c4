/*
 * Keeps a rectangle as a stored size, pivot and anchors plus the transform's local position, and
 * derives size delta, offsets and corners from them on demand. Size changes in this code end in
 * SetSize, which validates the value and notifies the object's active behaviours. The utility
 * functions convert screen points to the rectangle's local space or plane; without a camera, one
 * screen unit equals one world unit.
 */
#include "platform/ui/RectTransform.h"

#include <cmath>
#include <stdexcept>

#include "platform/engine/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"

namespace Platform {

Vector2 RectTransform::GetAnchoredPosition() const {
    auto p = GetLocalPosition();
    return {p.x, p.y};
}

void RectTransform::SetAnchoredPosition(Vector2 position) {
    auto p = GetLocalPosition();
    SetLocalPosition({position.x, position.y, p.z});
}

void RectTransform::SetSize(Vector2 size) {
    // The negated comparisons reject NaN as well as negative values. The check precedes the
    // assignment, so a throw leaves the old size in place.
    if (!(size.x >= 0) || !(size.y >= 0) || !std::isfinite(size.x) || !std::isfinite(size.y))
        throw std::invalid_argument("RectTransform size must be finite and >= 0");
    // An unchanged size notifies nobody, which also ends the recursion when a callback sets the
    // same size again.
    if (size == m_size)
        return;
    // Stored before the callbacks run, so they read the new size.
    m_size = size;
    if (auto owner = GetSceneObject()) {
        auto components = owner->GetAllComponents(); // a callback may add or remove components
        for (auto& c : components)
            if (auto b = std::dynamic_pointer_cast<Behaviour>(c); b && b->IsActiveAndEnabled())
                try {
                    b->OnRectTransformDimensionsChange();
                } catch (const std::exception& e) {
                    // One failing behaviour is logged and the remaining ones are still notified.
                    Log::Exception(e);
                }
    }
}

namespace {
// The part of the size that comes from the anchors: a parent 800 wide with anchors at 0.25 and
// 0.75 contributes 400. Without a RectTransform parent it is zero, so size delta equals size.
Vector2 AnchoredPart(const RectTransform& rect) {
    auto parent = std::dynamic_pointer_cast<RectTransform>(rect.GetParent());
    Vector2 parentSize = parent ? parent->GetSize() : Vector2{};
    return {parentSize.x * (rect.GetAnchorMax().x - rect.GetAnchorMin().x),
            parentSize.y * (rect.GetAnchorMax().y - rect.GetAnchorMin().y)};
}
} // namespace

Vector2 RectTransform::GetSizeDelta() const {
    return m_size - AnchoredPart(*this);
}

void RectTransform::SetSizeDelta(Vector2 delta) {
    SetSize(delta + AnchoredPart(*this));
}

// The size delta is split around the pivot: with position 0, delta 100 and pivot 0.25, the minimum
// offset is -25 and the maximum offset is 75.
Vector2 RectTransform::GetOffsetMin() const {
    Vector2 delta = GetSizeDelta();
    return GetAnchoredPosition() - Vector2{delta.x * m_pivot.x, delta.y * m_pivot.y};
}

Vector2 RectTransform::GetOffsetMax() const {
    Vector2 delta = GetSizeDelta();
    return GetAnchoredPosition() + Vector2{delta.x * (1 - m_pivot.x), delta.y * (1 - m_pivot.y)};
}

// Moves the lower-left edges and leaves the maximum offset alone. With position 0, delta 100 and
// pivot 0.25, changing the offset from -25 to -5 is a move of 20: delta becomes 80 and position
// 15, so the maximum is still 15 + 60 = 75. If the size would become negative, SetSizeDelta throws
// before the position changes.
void RectTransform::SetOffsetMin(Vector2 offset) {
    Vector2 move = offset - GetOffsetMin();
    SetSizeDelta(GetSizeDelta() - move);
    SetAnchoredPosition(GetAnchoredPosition() + Vector2{move.x * (1 - m_pivot.x), move.y * (1 - m_pivot.y)});
}

// The mirror case: the delta grows by the move, and the pivot shifts by its own share, which keeps
// the minimum offset.
void RectTransform::SetOffsetMax(Vector2 offset) {
    Vector2 move = offset - GetOffsetMax();
    SetSizeDelta(GetSizeDelta() + move);
    SetAnchoredPosition(GetAnchoredPosition() + Vector2{move.x * m_pivot.x, move.y * m_pivot.y});
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    const bool vertical = edge == Edge::Top || edge == Edge::Bottom;
    const bool end = edge == Edge::Top || edge == Edge::Right;
    const float anchor = end ? 1.0f : 0.0f;
    // Returns a reference, so the same statements read and write either axis.
    auto axis = [vertical](Vector2& v) -> float& { return vertical ? v.y : v.x; };
    Vector2 min = m_anchorMin, max = m_anchorMax, pivot = m_pivot;
    axis(min) = anchor;
    axis(max) = anchor;
    // The anchors must be stored before the size delta is read, since the delta is measured
    // against them. With both anchors equal on this axis the parent contributes nothing, so the
    // delta set below is the size itself; the other axis keeps its size.
    m_anchorMin = min;
    m_anchorMax = max;
    Vector2 delta = GetSizeDelta();
    axis(delta) = size;
    SetSizeDelta(delta);
    Vector2 position = GetAnchoredPosition();
    // With inset 10, size 100 and pivot 0.5, Left or Bottom gives 10 + 50 = 60, and Right or Top
    // gives -10 - 50 = -60.
    axis(position) = end ? -inset - size * (1 - axis(pivot)) : inset + size * axis(pivot);
    SetAnchoredPosition(position);
}

// The pivot is the origin of the local space: size 200x50 with pivot (0.5, 0.5) gives x -100 and y
// -25.
Rect RectTransform::GetRect() const {
    return {-m_pivot.x * m_size.x, -m_pivot.y * m_size.y, m_size.x, m_size.y};
}

void RectTransform::GetLocalCorners(std::array<Vector3, 4>& corners) const {
    Rect r = GetRect();
    // The order is bottom-left, top-left, top-right, bottom-right. RectangleContainsScreenPoint
    // relies on 0 and 2 being opposite corners.
    corners[0] = {r.x, r.y, 0};
    corners[1] = {r.x, r.y + r.height, 0};
    corners[2] = {r.x + r.width, r.y + r.height, 0};
    corners[3] = {r.x + r.width, r.y, 0};
}

void RectTransform::GetWorldCorners(std::array<Vector3, 4>& corners) const {
    GetLocalCorners(corners);
    Vector3 origin = GetPosition();
    Vector3 scale = GetLossyScale();
    for (auto& c : corners)
        c = origin + Vector3::Scale(scale, c);
}

std::optional<Vector2> RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform* rect,
                                                                                Vector2 screenPoint, const Camera*) {
    if (!rect)
        return std::nullopt;
    Vector3 origin = rect->GetPosition();
    Vector3 scale = rect->GetLossyScale();
    // A zero scale collapses the rectangle on that axis, so no local point can be computed and the
    // division below must not run.
    if (scale.x == 0 || scale.y == 0)
        return std::nullopt;
    // With origin x 400 and scale 2, screen x 500 becomes local x 50.
    return Vector2{(screenPoint.x - origin.x) / scale.x, (screenPoint.y - origin.y) / scale.y};
}

std::optional<Vector3> RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform* rect,
                                                                                Vector2 screenPoint,
                                                                                const Camera* camera) {
    if (!rect || !std::isfinite(screenPoint.x) || !std::isfinite(screenPoint.y))
        return std::nullopt;
    if (!camera)
        return Vector3{screenPoint.x, screenPoint.y, rect->GetPosition().z};
    // The camera's ray through the point (its own projection, at two depths) meets the rectangle's plane.
    const Vector3 from = camera->ScreenToWorldPoint({screenPoint.x, screenPoint.y, camera->NearClipPlane()});
    // Two depths one unit apart give the ray's direction without needing to know the kind of
    // projection.
    const Vector3 to = camera->ScreenToWorldPoint({screenPoint.x, screenPoint.y, camera->NearClipPlane() + 1});
    const Vector3 direction = to - from;
    const Vector3 normal = rect->GetRotation() * Vector3{0, 0, 1};
    const float facing = Vector3::Dot(direction, normal);
    if (std::abs(facing) < 1e-6f)
        return std::nullopt; // the ray runs along the plane
    // The distance counts multiples of direction: a ray starting at z 1 with direction (0, 0, 1)
    // meets an unrotated rectangle at z 11 at distance 10.
    const float distance = Vector3::Dot(rect->GetPosition() - from, normal) / facing;
    if (!std::isfinite(distance) || distance < 0)
        return std::nullopt; // the plane is behind the camera
    return from + direction * distance;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint, const Camera*) {
    if (!rect)
        return false;
    std::array<Vector3, 4> corners;
    rect->GetWorldCorners(corners);
    // The comparisons are inclusive, so a point on an edge shared by two rectangles lies in both.
    return screenPoint.x >= corners[0].x && screenPoint.x <= corners[2].x && screenPoint.y >= corners[0].y &&
           screenPoint.y <= corners[2].y;
}

Vector2 RectTransformUtility::WorldToScreenPoint(const Camera* /*camera*/, Vector3 worldPoint) {
    return {worldPoint.x, worldPoint.y};
}

} // namespace Platform
