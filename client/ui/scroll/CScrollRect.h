// client/ui/scroll/CScrollRect.h
//
// CScrollRect — the framework's own scroll view. It moves one content rectangle inside the view rectangle
// (`viewport`, or its own rectangle) by drag, wheel, inertia and an elastic spring-back, reports the normalized
// position (0 = left or bottom edge of the content in view, 1 = right or top), and adds:
// - ScrollTo: an eased (cubic in-out) scroll to a child of the content over a duration; 0 jumps, a target within
//   0.1 of the current position does nothing; the content never leaves its far limits.
// - The idle loop (LoopScroll): beginLoopTime seconds after the last drag ends the content swings between two
//   children, one ScrollTo leg of fullTime seconds each, until the next drag.
// - SetActiveAlphaFade: activates at once, fades the canvas group's alpha over 0.15 s, deactivates after a hide.
// - Two optional scrollbars (handle size and value, Permanent / AutoHide / AutoHideAndExpandViewport) and its
//   role in the automatic layout, where it shrinks the view for bars shown only while the content overflows.
// All motion runs on the unscaled frame clock (Time::UnscaledDeltaTime), so it is the same at any frame rate.
// Without content the component ignores input and does nothing per frame. Caller preconditions (ScrollTo needs
// `viewport` and a content; the loop needs children at its two indices) are checked: the call does nothing and
// one error is logged.
// Threads: main thread only (pointer events, frame steps and the canvas update).
#pragma once
#include <array>
#include <limits>
#include <memory>

#include "platform/engine/Math.h"
#include "platform/ui/CanvasUpdateRegistry.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Layout.h"
#include "platform/ui/UIBehaviour.h"
#include "platform/ui/UIEvent.h"

namespace Platform {
class RectTransform;
class Scrollbar;
} // namespace Platform

namespace Tarsel::UI {

class CScrollRect : public Platform::UIBehaviour,
                    public Platform::IInitializePotentialDragHandler,
                    public Platform::IBeginDragHandler,
                    public Platform::IDragHandler,
                    public Platform::IEndDragHandler,
                    public Platform::IScrollHandler,
                    public Platform::ICanvasElement,
                    public Platform::ILayoutElement,
                    public Platform::ILayoutController {
public:
    enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };
    enum class ScrollbarVisibility { Permanent = 0, AutoHide = 1, AutoHideAndExpandViewport = 2 };
    using ScrollRectEvent = Platform::UIEvent<Platform::Vector2>;

    static constexpr float kFadeDuration = 0.15f;
    static constexpr const char* kScrollToNeedsViewport = "CScrollRect.ScrollTo needs a viewport and a content";
    static constexpr const char* kLoopChildMissing = "CScrollRect loop: no content child at the loop's index";

    CScrollRect() = default;
    // Not copied by Instantiate: its listeners and registry entry belong to one instance.
    CScrollRect(const CScrollRect&) = delete;
    CScrollRect& operator=(const CScrollRect&) = delete;

    // Settings.
    std::shared_ptr<Platform::RectTransform> content() const { return m_Content; }
    void SetContent(std::shared_ptr<Platform::RectTransform> value) { m_Content = std::move(value); }
    bool horizontal() const { return m_Horizontal; }
    void SetHorizontal(bool value) { m_Horizontal = value; }
    bool vertical() const { return m_Vertical; }
    void SetVertical(bool value) { m_Vertical = value; }
    MovementType movementType() const { return m_MovementType; }
    void SetMovementType(MovementType value) { m_MovementType = value; }
    float elasticity() const { return m_Elasticity; }
    void SetElasticity(float value) { m_Elasticity = value; }
    bool inertia() const { return m_Inertia; }
    void SetInertia(bool value) { m_Inertia = value; }
    float decelerationRate() const { return m_DecelerationRate; }
    void SetDecelerationRate(float value) { m_DecelerationRate = value; }
    float scrollSensitivity() const { return m_ScrollSensitivity; }
    void SetScrollSensitivity(float value) { m_ScrollSensitivity = value; }
    std::shared_ptr<Platform::RectTransform> viewport() const { return m_Viewport; }
    // Also marks the layout dirty with re-caching.
    void SetViewport(std::shared_ptr<Platform::RectTransform> value);
    ScrollRectEvent& onValueChanged() { return m_OnValueChanged; }
    ScrollRectEvent& onDrag() { return m_OnDrag; }
    ScrollRectEvent& onBeginDrag() { return m_OnBeginDrag; }
    ScrollRectEvent& onEndDrag() { return m_OnEndDrag; }

    // Scrollbars. Setting one moves this component's listener from the old scrollbar to the new one.
    std::shared_ptr<Platform::Scrollbar> horizontalScrollbar() const { return m_HorizontalScrollbar; }
    void SetHorizontalScrollbar(std::shared_ptr<Platform::Scrollbar> value);
    std::shared_ptr<Platform::Scrollbar> verticalScrollbar() const { return m_VerticalScrollbar; }
    void SetVerticalScrollbar(std::shared_ptr<Platform::Scrollbar> value);
    ScrollbarVisibility horizontalScrollbarVisibility() const { return m_HorizontalScrollbarVisibility; }
    void SetHorizontalScrollbarVisibility(ScrollbarVisibility value);
    ScrollbarVisibility verticalScrollbarVisibility() const { return m_VerticalScrollbarVisibility; }
    void SetVerticalScrollbarVisibility(ScrollbarVisibility value);
    float horizontalScrollbarSpacing() const { return m_HorizontalScrollbarSpacing; }
    void SetHorizontalScrollbarSpacing(float value);
    float verticalScrollbarSpacing() const { return m_VerticalScrollbarSpacing; }
    void SetVerticalScrollbarSpacing(float value);
    bool horizontalScrollbarSizeOverride() const { return m_HorizontalScrollbarSizeOverride; }
    void SetHorizontalScrollbarSizeOverride(bool value) { m_HorizontalScrollbarSizeOverride = value; }
    bool verticalScrollbarSizeOverride() const { return m_VerticalScrollbarSizeOverride; }
    void SetVerticalScrollbarSizeOverride(bool value) { m_VerticalScrollbarSizeOverride = value; }
    float horizontalScrollbarSize() const { return m_HorizontalScrollbarSize; }
    void SetHorizontalScrollbarSize(float value) { m_HorizontalScrollbarSize = value; }
    float verticalScrollbarSize() const { return m_VerticalScrollbarSize; }
    void SetVerticalScrollbarSize(float value) { m_VerticalScrollbarSize = value; }

    // Loop settings.
    bool LoopScroll = false;
    float beginLoopTime = 3;
    float fullTime = 8;
    int leftChildIndex = 0;
    int rightChildIndex = -1;
    float leftOffset = 0;
    float rightOffset = 0;

    Platform::Vector2 velocity() const { return m_Velocity; }
    void SetVelocity(Platform::Vector2 value) { m_Velocity = value; }
    Platform::Vector2 normalizedPosition() { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
    void SetNormalizedPosition(Platform::Vector2 value);
    float horizontalNormalizedPosition();
    void SetHorizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
    float verticalNormalizedPosition();
    void SetVerticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }

    virtual void StopMovement() { m_Velocity = {}; }
    void ScrollTo(const std::shared_ptr<Platform::RectTransform>& target, float duration, float offset);
    void SetActiveAlphaFade(bool active);
    bool IsActive() const override;
    bool IsAutoScrolling() const { return m_AutoScrolling; }
    bool IsLoopScrolling() const { return loopScroll_ing; }
    bool IsDragging() const { return m_Dragging; }
    float DragEndTime() const { return dragEndTime; }

    // Pointer events.
    void OnInitializePotentialDrag(Platform::PointerEventData& eventData) override;
    void OnBeginDrag(Platform::PointerEventData& eventData) override;
    void OnDrag(Platform::PointerEventData& eventData) override;
    void OnEndDrag(Platform::PointerEventData& eventData) override;
    void OnScroll(Platform::PointerEventData& eventData) override;

    // Canvas element.
    void Rebuild(Platform::CanvasUpdate executing) override;
    void LayoutComplete() override {}
    void GraphicUpdateComplete() override {}

    // Layout element: no opinion on any size.
    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float minWidth() const override { return -1; }
    float preferredWidth() const override { return -1; }
    float flexibleWidth() const override { return -1; }
    float minHeight() const override { return -1; }
    float preferredHeight() const override { return -1; }
    float flexibleHeight() const override { return -1; }
    int layoutPriority() const override { return -1; }

    // Layout controller.
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

    void OnEnable() override;
    void Start() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override { SetDirty(); }

    static float RubberDelta(float overStretching, float viewSize);
    static Platform::Vector2 InternalCalculateOffset(const Platform::Bounds& viewBounds,
                                                     const Platform::Bounds& contentBounds, bool horizontal,
                                                     bool vertical, MovementType movementType, Platform::Vector2 delta);
    static float EaseInOutCubic(float start, float end, float value);

protected:
    std::shared_ptr<Platform::RectTransform> viewRect();
    virtual void SetContentAnchoredPosition(Platform::Vector2 position);
    virtual void SetNormalizedPosition(float value, int axis);
    void UpdateBounds();
    void UpdatePrevData();
    Platform::Vector2 CalculateOffset(Platform::Vector2 delta) const;
    Platform::Bounds GetBounds();
    void EnsureLayoutHasRebuilt();
    void OnCompleteAlphaFade(bool active);
    void SetDirty();
    void SetDirtyCaching();

    Platform::Vector2 m_ContentStartPosition;
    Platform::Bounds m_ContentBounds;

private:
    std::shared_ptr<Platform::RectTransform> rectTransform();
    void UpdateCachedData();
    void UpdateScrollbars(Platform::Vector2 offset);
    void UpdateScrollbarVisibility();
    static void UpdateOneScrollbarVisibility(bool scrollingNeeded, bool axisEnabled, ScrollbarVisibility visibility,
                                             const std::shared_ptr<Platform::Scrollbar>& scrollbar);
    void UpdateScrollbarLayout();
    bool hScrollingNeeded() const;
    bool vScrollingNeeded() const;
    void RecomputeRawBounds();
    void AttachScrollbarListeners();
    void DetachScrollbarListeners();
    void LoopStep();

    std::shared_ptr<Platform::RectTransform> m_Content;
    bool m_Horizontal = true;
    bool m_Vertical = true;
    MovementType m_MovementType = MovementType::Elastic;
    float m_Elasticity = 0.1f;
    bool m_Inertia = true;
    float m_DecelerationRate = 0.135f;
    float m_ScrollSensitivity = 1;
    std::shared_ptr<Platform::RectTransform> m_Viewport;
    std::shared_ptr<Platform::Scrollbar> m_HorizontalScrollbar;
    std::shared_ptr<Platform::Scrollbar> m_VerticalScrollbar;
    ScrollbarVisibility m_HorizontalScrollbarVisibility = ScrollbarVisibility::Permanent;
    ScrollbarVisibility m_VerticalScrollbarVisibility = ScrollbarVisibility::Permanent;
    float m_HorizontalScrollbarSpacing = 0;
    float m_VerticalScrollbarSpacing = 0;
    bool m_HorizontalScrollbarSizeOverride = false;
    bool m_VerticalScrollbarSizeOverride = false;
    float m_HorizontalScrollbarSize = 0;
    float m_VerticalScrollbarSize = 0;
    ScrollRectEvent m_OnValueChanged;
    ScrollRectEvent m_OnDrag;
    ScrollRectEvent m_OnBeginDrag;
    ScrollRectEvent m_OnEndDrag;
    Platform::Vector2 m_PointerStartLocalCursor;
    std::shared_ptr<Platform::RectTransform> m_ViewRect;
    Platform::Bounds m_ViewBounds;
    Platform::Vector2 m_Velocity;
    bool m_Dragging = false;
    bool m_Scrolling = false;
    Platform::Vector2 m_PrevPosition;
    Platform::Bounds m_PrevContentBounds;
    Platform::Bounds m_PrevViewBounds;
    bool m_HasRebuiltLayout = false;
    bool m_HSliderExpand = false;
    bool m_VSliderExpand = false;
    float m_HSliderHeight = 0;
    float m_VSliderWidth = 0;
    bool m_AutoScrolling = false;
    float m_AutoScrollDuration = 0;
    float m_AutoScrollStartTime = 0;
    Platform::Vector2 m_AutoScrollPosition;
    float dragEndTime = std::numeric_limits<float>::max();
    bool loopScroll_ing = false;
    bool scrollToFirst = true;
    bool m_LoopErrorLogged = false; // one error per run of bad loop indices, not one per frame
    std::shared_ptr<Platform::RectTransform> leftChild;
    std::shared_ptr<Platform::RectTransform> rightChild;
    std::shared_ptr<Platform::RectTransform> m_Rect;
    std::shared_ptr<Platform::RectTransform> m_HorizontalScrollbarRect;
    std::shared_ptr<Platform::RectTransform> m_VerticalScrollbarRect;
    Platform::DrivenRectTransformTracker m_Tracker;
    std::array<Platform::Vector3, 4> m_Corners{};
    int m_HorizontalListener = 0; // listener ids on the scrollbars' events (0 = none)
    int m_VerticalListener = 0;
};

} // namespace Tarsel::UI
