/*
 * Moves a content rectangle within a view by comparing their two boxes, both held in the view's
 * local space. UpdateBounds refreshes the cached boxes, and the static helpers turn such boxes
 * into corrections, positions and normalized values. Drag and wheel handlers move the content at
 * once through SetContentAnchoredPosition. LateUpdate then applies spring or inertia when no drag
 * is on, measures velocity during one, and raises the change event. The cached boxes do not follow
 * outside changes, so the methods that use them call UpdateBounds first.
 */
#include "platform/ui/ScrollRect.h"

#include <cmath>
#include <limits>

#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/ui/RectTransform.h"

namespace Platform {
namespace {

// Returns a reference so that per-axis code can write the component back; an index other than 0
// selects y.
float& At(Vector2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}
float At(Vector3 v, int axis) {
    return axis == 0 ? v.x : v.y;
}
float SqrMagnitude(Vector2 v) {
    return v.x * v.x + v.y * v.y;
}

} // namespace

void ScrollRect::SetViewport(std::shared_ptr<RectTransform> viewport) {
    m_viewport = std::move(viewport);
}

// The cast gives null when the object's own transform is not a RectTransform, which UpdateBounds
// tests for.
std::shared_ptr<RectTransform> ScrollRect::viewRect() const {
    if (m_viewport)
        return m_viewport;
    return std::dynamic_pointer_cast<RectTransform>(GetTransform());
}

// OnBeginDrag, OnDrag and OnScroll use m_content without a test of their own, so this check is
// their null guard.
bool ScrollRect::IsActive() const {
    return UIBehaviour::IsActive() && m_content != nullptr;
}

// The result flattens out towards viewSize as the stretch grows: 100 past the edge of a 100 wide
// view gives (1 - 1 / 1.55) * 100, about 35.5.
float ScrollRect::RubberDelta(float overStretching, float viewSize) {
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * (overStretching >= 0 ? 1 : -1);
}

// Elastic and Clamped get the same correction; they differ in how callers apply it. With a view of
// 0..100, a content of 0..300 and delta.x 20, the moved left edge is at 20, so offset.x is -20. A
// disabled axis stays at zero.
Vector2 ScrollRect::CalculateOffset(const Bounds& viewBounds, const Bounds& contentBounds, bool horizontal,
                                    bool vertical, MovementType movementType, Vector2 delta) {
    Vector2 offset{};
    if (movementType == MovementType::Unrestricted)
        return offset;
    const Vector3 viewMin = viewBounds.Min(), viewMax = viewBounds.Max();
    Vector2 min{contentBounds.Min().x, contentBounds.Min().y};
    Vector2 max{contentBounds.Max().x, contentBounds.Max().y};
    if (horizontal) {
        min.x += delta.x;
        max.x += delta.x;
        if (viewMin.x < min.x)
            offset.x = viewMin.x - min.x;
        else if (viewMax.x > max.x)
            offset.x = viewMax.x - max.x;
    }
    if (vertical) {
        min.y += delta.y;
        max.y += delta.y;
        // The top is tested first, so a content that leaves gaps at both ends is aligned to the
        // top; on the x axis the left edge wins instead.
        if (viewMax.y > max.y)
            offset.y = viewMax.y - max.y;
        else if (viewMin.y < min.y)
            offset.y = viewMin.y - min.y;
    }
    return offset;
}

Bounds ScrollRect::InternalGetBounds(const RectTransform* content, const RectTransform& view,
                                     std::array<Vector3, 4>& corners) {
    if (!content)
        return {};
    content->GetWorldCorners(corners);
    // x and y start inverted so that the first corner replaces them; z starts at 0, so the box
    // also includes the view's own plane.
    Vector3 lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), 0};
    Vector3 hi{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest(), 0};
    for (auto& corner : corners) {
        const Vector3 v = view.InverseTransformPoint(corner);
        lo = {std::fmin(lo.x, v.x), std::fmin(lo.y, v.y), std::fmin(lo.z, v.z)};
        hi = {std::fmax(hi.x, v.x), std::fmax(hi.y, v.y), std::fmax(hi.z, v.z)};
    }
    Bounds bounds{lo, {}};
    bounds.Encapsulate(hi);
    return bounds;
}

// Keeps the pivot point fixed while the box grows. A content of 0..60 with pivot.x 0 in a 100 wide
// view has an excess of 40, so its centre moves from 30 to 50 and the box becomes 0..100.
void ScrollRect::AdjustBounds(const Bounds& viewBounds, Vector2 contentPivot, Vector3& contentSize,
                              Vector3& contentPos) {
    const Vector3 excess = viewBounds.Size() - contentSize;
    if (excess.x > 0) {
        contentPos.x -= excess.x * (contentPivot.x - 0.5f);
        contentSize.x = viewBounds.Size().x;
    }
    if (excess.y > 0) {
        contentPos.y -= excess.y * (contentPivot.y - 0.5f);
        contentSize.y = viewBounds.Size().y;
    }
}

// Bounds takes a centre and half sizes, hence the divisions by two.
Bounds ScrollRect::ViewBounds(const RectTransform& view) {
    const Rect r = view.GetRect();
    return {{r.x + r.width / 2, r.y + r.height / 2, 0}, {r.width / 2, r.height / 2, 0}};
}

// With a view of 0..100 and a content of -50..250, 50 of the 200 hidden units lie to the left,
// which gives 0.25. The early return keeps the divisor from being zero or negative.
float ScrollRect::NormalizedPosition(const Bounds& viewBounds, const Bounds& contentBounds, int axis) {
    const float content = At(contentBounds.Size(), axis), view = At(viewBounds.Size(), axis);
    const float viewMin = At(viewBounds.Min(), axis), contentMin = At(contentBounds.Min(), axis);
    if (content <= view || Mathf::Approximately(view, content))
        return viewMin > contentMin ? 1 : 0;
    return (viewMin - contentMin) / (content - view);
}

// Inverse of NormalizedPosition, counting one unit of local position as one unit in the view's
// space. In the same example value 1 gives localPosition - 150, which puts the content at
// -200..100.
float ScrollRect::NormalizedTarget(const Bounds& viewBounds, const Bounds& contentBounds, float localPosition,
                                   float value, int axis) {
    const float hidden = At(contentBounds.Size(), axis) - At(viewBounds.Size(), axis);
    return At(viewBounds.Min(), axis) - value * hidden + localPosition - At(contentBounds.Min(), axis);
}

// With only vertical enabled, a scrollDelta of (3, 1) becomes (3, -1) and then (0, 3). A tie keeps
// the enabled axis's own component.
Vector2 ScrollRect::WheelDelta(Vector2 scrollDelta, bool horizontal, bool vertical) {
    Vector2 delta{scrollDelta.x, -scrollDelta.y};
    if (vertical && !horizontal) {
        delta.y = std::fabs(delta.x) > std::fabs(delta.y) ? delta.x : delta.y;
        delta.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x))
            delta.x = delta.y;
        delta.y = 0;
    }
    return delta;
}

// The boxes describe the content at `current`, so the correction is computed for position -
// current, not for the pointer's whole movement. When elastic, an offset of -100 in a 100 wide
// view first puts the content on the edge, then subtracting about -35.5 lets it hang 35.5 past it.
Vector2 ScrollRect::DragPosition(Vector2 contentStart, Vector2 pointerMoved, Vector2 current, const Bounds& viewBounds,
                                 const Bounds& contentBounds, bool horizontal, bool vertical,
                                 MovementType movementType) {
    Vector2 position = contentStart + pointerMoved;
    const Vector2 offset =
        CalculateOffset(viewBounds, contentBounds, horizontal, vertical, movementType, position - current);
    position = position + offset;
    if (movementType == MovementType::Elastic) {
        if (offset.x != 0)
            position.x -= RubberDelta(offset.x, viewBounds.Size().x);
        if (offset.y != 0)
            position.y -= RubberDelta(offset.y, viewBounds.Size().y);
    }
    return position;
}

float ScrollRect::ReleaseStep(float position, float& velocity, float offset, MovementType movementType,
                              float elasticity, bool inertia, float decelerationRate, float dt) {
    // Clamped does not spring here; it takes the inertia path, and LateUpdate corrects the result
    // afterwards.
    if (movementType == MovementType::Elastic && offset != 0) {
        float speed = velocity;
        position = Mathf::SmoothDamp(position, position + offset, speed, elasticity, dt);
        if (std::fabs(speed) < 1)
            speed = 0;
        velocity = speed;
    } else if (inertia) {
        // Raising the rate to dt makes the decay independent of the frame rate: at 0.135 a
        // velocity of 1000 is 135 after one second.
        velocity *= std::pow(decelerationRate, dt);
        if (std::fabs(velocity) < 1)
            velocity = 0;
        position += velocity * dt;
    } else {
        velocity = 0;
    }
    return position;
}

// Without a view the old boxes stay. The content box is padded to at least the view's size, which
// the offset and normalized calculations then work on.
void ScrollRect::UpdateBounds() {
    auto view = viewRect();
    if (!view)
        return;
    m_viewBounds = ViewBounds(*view);
    m_contentBounds = InternalGetBounds(m_content.get(), *view, m_corners);
    if (!m_content)
        return;
    Vector3 size = m_contentBounds.Size(), center = m_contentBounds.center;
    AdjustBounds(m_viewBounds, m_content->GetPivot(), size, center);
    m_contentBounds = {center, size * 0.5f};
}

// Needs m_content to be set. A disabled axis keeps its current coordinate, and moves shorter than
// about 0.00001 units are dropped without touching the transform.
void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
    const Vector2 current = m_content->GetAnchoredPosition();
    if (!m_horizontal)
        position.x = current.x;
    if (!m_vertical)
        position.y = current.y;
    if (SqrMagnitude(position - current) < 1e-10f)
        return;
    m_content->SetAnchoredPosition(position);
    UpdateBounds();
}

float ScrollRect::horizontalNormalizedPosition() {
    UpdateBounds();
    return NormalizedPosition(m_viewBounds, m_contentBounds, 0);
}

float ScrollRect::verticalNormalizedPosition() {
    UpdateBounds();
    return NormalizedPosition(m_viewBounds, m_contentBounds, 1);
}

void ScrollRect::SetNormalizedPosition(Vector2 value) {
    SetNormalizedPosition(value.x, 0);
    SetNormalizedPosition(value.y, 1);
}

// Writes the local position directly, so it also moves an axis whose scrolling is switched off.
// The velocity is cleared so that inertia does not carry the content away from the new place; a
// move of 0.01 or less changes neither.
void ScrollRect::SetNormalizedPosition(float value, int axis) {
    if (!m_content)
        return;
    UpdateBounds();
    Vector3 local = m_content->GetLocalPosition();
    const float current = axis == 0 ? local.x : local.y;
    const float target = NormalizedTarget(m_viewBounds, m_contentBounds, current, value, axis);
    if (std::fabs(current - target) <= 0.01f)
        return;
    (axis == 0 ? local.x : local.y) = target;
    m_content->SetLocalPosition(local);
    At(m_velocity, axis) = 0;
    UpdateBounds();
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& eventData) {
    if (eventData.button == InputButton::Left)
        m_velocity = {};
}

// Records the pointer and content start points. OnDrag works from the total movement since then,
// so rounding and edge corrections do not add up from event to event.
void ScrollRect::OnBeginDrag(PointerEventData& eventData) {
    if (eventData.button != InputButton::Left || !IsActive())
        return;
    UpdateBounds();
    m_pointerStartLocalCursor = {};
    if (auto local = RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect().get(), eventData.position))
        m_pointerStartLocalCursor = *local;
    m_contentStartPosition = m_content->GetAnchoredPosition();
    m_dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& eventData) {
    if (eventData.button != InputButton::Left || !IsActive())
        return;
    auto local = RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect().get(), eventData.position);
    if (!local)
        return;
    UpdateBounds();
    const Vector2 position =
        DragPosition(m_contentStartPosition, *local - m_pointerStartLocalCursor, m_content->GetAnchoredPosition(),
                     m_viewBounds, m_contentBounds, m_horizontal, m_vertical, m_movementType);
    SetContentAnchoredPosition(position);
}

// Does not ask IsActive, so the drag also ends when the content was removed meanwhile.
void ScrollRect::OnEndDrag(PointerEventData& eventData) {
    if (eventData.button == InputButton::Left)
        m_dragging = false;
}

void ScrollRect::OnScroll(PointerEventData& eventData) {
    if (!IsActive())
        return;
    UpdateBounds();
    const Vector2 delta = WheelDelta(eventData.scrollDelta, m_horizontal, m_vertical);
    // LateUpdate triples the spring time while this is set, then clears it.
    if (eventData.IsScrolling())
        m_scrolling = true;
    Vector2 position = m_content->GetAnchoredPosition() + delta * m_scrollSensitivity;
    // Elastic content may pass the edge here; LateUpdate springs it back.
    if (m_movementType == MovementType::Clamped)
        position = position + CalculateOffset(m_viewBounds, m_contentBounds, m_horizontal, m_vertical, m_movementType,
                                              position - m_content->GetAnchoredPosition());
    SetContentAnchoredPosition(position);
    UpdateBounds();
}

void ScrollRect::LateUpdate() {
    if (!m_content)
        return;
    UpdateBounds();
    const float dt = Time::UnscaledDeltaTime();
    // A zero delta asks how far the content is out of place right now.
    Vector2 offset = CalculateOffset(m_viewBounds, m_contentBounds, m_horizontal, m_vertical, m_movementType, {});
    if (!m_dragging && (SqrMagnitude(offset) >= 1e-10f || SqrMagnitude(m_velocity) >= 1e-10f)) {
        Vector2 position = m_content->GetAnchoredPosition();
        for (int axis = 0; axis < 2; ++axis)
            At(position, axis) = ReleaseStep(At(position, axis), At(m_velocity, axis), At(offset, axis), m_movementType,
                                             m_elasticity * (m_scrolling ? 3 : 1), m_inertia, m_decelerationRate, dt);
        if (m_movementType == MovementType::Clamped)
            position = position + CalculateOffset(m_viewBounds, m_contentBounds, m_horizontal, m_vertical,
                                                  m_movementType, position - m_content->GetAnchoredPosition());
        SetContentAnchoredPosition(position);
    }
    if (m_dragging && m_inertia && dt > 0) {
        // Must run before m_prevPosition is updated below, or the measured movement would be zero.
        // The blend smooths the velocity: a dt of 0.02 takes over 0.2 of the difference, and 0.1
        // or more takes all of it.
        const Vector2 measured = (m_content->GetAnchoredPosition() - m_prevPosition) * (1 / dt);
        m_velocity = m_velocity + (measured - m_velocity) * Mathf::Clamp01(dt * 10);
    }
    // Comparing the boxes as well reports a resized view or content that did not move. The
    // baseline is stored after the event, so it includes a position set by a listener.
    if (!(m_viewBounds == m_prevViewBounds) || !(m_contentBounds == m_prevContentBounds) ||
        SqrMagnitude(m_content->GetAnchoredPosition() - m_prevPosition) >= 1e-10f) {
        m_onValueChanged.Invoke(normalizedPosition());
        m_prevPosition = m_content->GetAnchoredPosition();
        m_prevViewBounds = m_viewBounds;
        m_prevContentBounds = m_contentBounds;
    }
    m_scrolling = false;
}

// Without this, leftover velocity would move the content again after the component is enabled.
void ScrollRect::OnDisable() {
    m_scrolling = false;
    m_velocity = {};
}

} // namespace Platform
