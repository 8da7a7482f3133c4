// platform/ui/ScrollRect.h
//
// ScrollRect — the engine's scroll view: moves its content rectangle inside the viewport (or its own rectangle)
// by pointer drag, wheel, inertia and an elastic or clamped edge, and reports the normalized position (0 = the
// content's left or bottom edge in view, 1 = its right or top edge) through onValueChanged in LateUpdate when the
// content moved. Boxes are in the view's local space; a content smaller than the view counts as view-sized,
// placed by its pivot. Without content it ignores input and does nothing per frame.
// The static helpers are the scroll arithmetic that the framework's own scroll views share with it.
// Threads: main thread only.
#pragma once
#include <array>
#include <memory>

#include "platform/engine/Math.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UIBehaviour.h"
#include "platform/ui/UIEvent.h"

namespace Platform {

class RectTransform;

class ScrollRect : public UIBehaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };
    using ScrollRectEvent = UIEvent<Vector2>;

    std::shared_ptr<RectTransform> content() const { return m_content; }
    void SetContent(std::shared_ptr<RectTransform> content) { m_content = std::move(content); }
    std::shared_ptr<RectTransform> viewport() const { return m_viewport; }
    void SetViewport(std::shared_ptr<RectTransform> viewport);
    bool horizontal() const { return m_horizontal; }
    void SetHorizontal(bool value) { m_horizontal = value; }
    bool vertical() const { return m_vertical; }
    void SetVertical(bool value) { m_vertical = value; }
    MovementType movementType() const { return m_movementType; }
    void SetMovementType(MovementType type) { m_movementType = type; }
    float elasticity() const { return m_elasticity; }
    void SetElasticity(float seconds) { m_elasticity = seconds; }
    bool inertia() const { return m_inertia; }
    void SetInertia(bool value) { m_inertia = value; }
    float decelerationRate() const { return m_decelerationRate; }
    void SetDecelerationRate(float rate) { m_decelerationRate = rate; }
    float scrollSensitivity() const { return m_scrollSensitivity; }
    void SetScrollSensitivity(float value) { m_scrollSensitivity = value; }
    ScrollRectEvent& onValueChanged() { return m_onValueChanged; }
    Vector2 velocity() const { return m_velocity; }
    void SetVelocity(Vector2 velocity) { m_velocity = velocity; }
    bool IsDragging() const { return m_dragging; }

    // The viewport, or this component's own rectangle without one.
    std::shared_ptr<RectTransform> viewRect() const;

    Vector2 normalizedPosition() { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
    void SetNormalizedPosition(Vector2 value);
    float horizontalNormalizedPosition();
    void SetHorizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
    float verticalNormalizedPosition();
    void SetVerticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }
    void StopMovement() { m_velocity = {}; }

    bool IsActive() const override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;
    void OnScroll(PointerEventData& eventData) override;
    void LateUpdate() override;
    void OnDisable() override;

    // (1 - 1 / (|overStretching| * 0.55 / viewSize + 1)) * viewSize, with the sign of overStretching.
    static float RubberDelta(float overStretching, float viewSize);
    // The correction that brings a content displaced by `delta` back over the view (zero when unrestricted).
    static Vector2 CalculateOffset(const Bounds& viewBounds, const Bounds& contentBounds, bool horizontal,
                                   bool vertical, MovementType movementType, Vector2 delta);
    // The box of the content's world corners seen from `view`'s local space (an empty box without content);
    // `corners` is the caller's scratch, so no call allocates.
    static Bounds InternalGetBounds(const RectTransform* content, const RectTransform& view,
                                    std::array<Vector3, 4>& corners);
    // Widens a content smaller than the view to the view's size, around the content's pivot.
    static void AdjustBounds(const Bounds& viewBounds, Vector2 contentPivot, Vector3& contentSize, Vector3& contentPos);
    // The view box of a rectangle: its local rectangle's centre and size.
    static Bounds ViewBounds(const RectTransform& view);
    // 0..1 along `axis` (0 = x, 1 = y); a content not larger than the view gives 1 when the view's minimum lies
    // beyond the content's, else 0.
    static float NormalizedPosition(const Bounds& viewBounds, const Bounds& contentBounds, int axis);
    // The content's local coordinate on `axis` that shows normalized `value`.
    static float NormalizedTarget(const Bounds& viewBounds, const Bounds& contentBounds, float localPosition,
                                  float value, int axis);
    // The content move of a wheel step: the wheel's down is the UI's up, and a single enabled axis takes the
    // larger component.
    static Vector2 WheelDelta(Vector2 scrollDelta, bool horizontal, bool vertical);
    // Where a drag puts the content: the start position moved with the pointer, pulled back over the view and,
    // when elastic, let past the edge by RubberDelta of the over-stretch.
    static Vector2 DragPosition(Vector2 contentStart, Vector2 pointerMoved, Vector2 current, const Bounds& viewBounds,
                                const Bounds& contentBounds, bool horizontal, bool vertical, MovementType movementType);
    // One axis of a released content per frame: an elastic spring towards the covered position while `offset` is
    // not zero (smooth time `elasticity`), else inertia (velocity times decelerationRate^dt, stopping below 1 unit
    // per second), else a stop. Returns the new coordinate and updates `velocity`.
    static float ReleaseStep(float position, float& velocity, float offset, MovementType movementType, float elasticity,
                             bool inertia, float decelerationRate, float dt);

protected:
    void UpdateBounds();
    void SetContentAnchoredPosition(Vector2 position);
    void SetNormalizedPosition(float value, int axis);

private:
    std::shared_ptr<RectTransform> m_content;
    std::shared_ptr<RectTransform> m_viewport;
    bool m_horizontal = true;
    bool m_vertical = true;
    MovementType m_movementType = MovementType::Elastic;
    float m_elasticity = 0.1f;
    bool m_inertia = true;
    float m_decelerationRate = 0.135f;
    float m_scrollSensitivity = 1;
    ScrollRectEvent m_onValueChanged;

    Vector2 m_pointerStartLocalCursor;
    Vector2 m_contentStartPosition;
    Bounds m_contentBounds;
    Bounds m_viewBounds;
    Vector2 m_velocity;
    bool m_dragging = false;
    bool m_scrolling = false;
    Vector2 m_prevPosition;
    Bounds m_prevContentBounds;
    Bounds m_prevViewBounds;
    std::array<Vector3, 4> m_corners{};
};

} // namespace Platform
