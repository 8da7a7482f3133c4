/*
 * Moves a content rectangle inside a view in answer to drags, wheel input, scrollbar values and
 * timed scrolls, and lays out the view and its scrollbars. Input handlers and ScrollTo only set
 * the position or the state of a motion; LateUpdate then advances timed scrolls, spring-back and
 * inertia, compares the result with the previous snapshot and reports a change to the scrollbars
 * and listeners. The geometry comes from static functions of the engine's scroll view, which work
 * on m_ViewBounds and m_ContentBounds, so UpdateBounds has to run before any calculation that
 * reads them. In a layout pass, Prelayout caches scrollbar facts, the two SetLayout methods use
 * them, and PostLayout takes the final bounds.
 */
#include "client/ui/scroll/CScrollRect.h"

#include <cmath>

#include "platform/engine/Application.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Tween.h"
#include "platform/log/Log.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Scrollbar.h"

namespace Tarsel::UI {

using Platform::Bounds;
using Platform::RectTransform;
using Platform::Vector2;
using Platform::Vector3;
using EngineScroll = Platform::ScrollRect;
using Platform::DrivenTransformProperties;

namespace {

// Returns a reference, so callers can write one axis in place; axis 0 is x and any other value is
// y.
float& At(Vector2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}
// Saves the square root in threshold tests: the limit 1e-10 used below stands for a length of
// 0.00001.
float SqrMagnitude(Vector2 v) {
    return v.x * v.x + v.y * v.y;
}
// Converts by number, so the enumerators of both types must keep equal values.
EngineScroll::MovementType Engine(CScrollRect::MovementType type) {
    return static_cast<EngineScroll::MovementType>(static_cast<int>(type));
}

} // namespace

// --- settings ---------------------------------------------------------------------------------------------------

void CScrollRect::SetViewport(std::shared_ptr<RectTransform> value) {
    m_Viewport = std::move(value);
    SetDirtyCaching();
}

// The listener id belongs to the old scrollbar, so it is removed there before the pointer is
// replaced. Setting the id to 0 is what lets AttachScrollbarListeners subscribe to the new one.
void CScrollRect::SetHorizontalScrollbar(std::shared_ptr<Platform::Scrollbar> value) {
    if (m_HorizontalScrollbar && m_HorizontalListener)
        m_HorizontalScrollbar->onValueChanged().RemoveListener(m_HorizontalListener);
    m_HorizontalListener = 0;
    m_HorizontalScrollbar = std::move(value);
    AttachScrollbarListeners();
    SetDirtyCaching();
}

void CScrollRect::SetVerticalScrollbar(std::shared_ptr<Platform::Scrollbar> value) {
    if (m_VerticalScrollbar && m_VerticalListener)
        m_VerticalScrollbar->onValueChanged().RemoveListener(m_VerticalListener);
    m_VerticalListener = 0;
    m_VerticalScrollbar = std::move(value);
    AttachScrollbarListeners();
    SetDirtyCaching();
}

void CScrollRect::SetHorizontalScrollbarVisibility(ScrollbarVisibility value) {
    m_HorizontalScrollbarVisibility = value;
    SetDirtyCaching();
}

void CScrollRect::SetVerticalScrollbarVisibility(ScrollbarVisibility value) {
    m_VerticalScrollbarVisibility = value;
    SetDirtyCaching();
}

// Spacing enters only the layout arithmetic, not the data cached by UpdateCachedData, so marking
// the layout is enough here.
void CScrollRect::SetHorizontalScrollbarSpacing(float value) {
    m_HorizontalScrollbarSpacing = value;
    SetDirty();
}

void CScrollRect::SetVerticalScrollbarSpacing(float value) {
    m_VerticalScrollbarSpacing = value;
    SetDirty();
}

// Called from both scrollbar setters and from OnEnable. A nonzero id means already subscribed, so
// repeated calls add no second listener. The component must already be owned by a shared_ptr,
// since shared_from_this is used.
void CScrollRect::AttachScrollbarListeners() {
    // The listeners hold the component weakly: a scrollbar may outlive it.
    std::weak_ptr<CScrollRect> self = std::dynamic_pointer_cast<CScrollRect>(shared_from_this());
    if (m_HorizontalScrollbar && !m_HorizontalListener)
        m_HorizontalListener = m_HorizontalScrollbar->onValueChanged().AddListener([self](float value) {
            if (auto s = self.lock())
                s->SetHorizontalNormalizedPosition(value);
        });
    if (m_VerticalScrollbar && !m_VerticalListener)
        m_VerticalListener = m_VerticalScrollbar->onValueChanged().AddListener([self](float value) {
            if (auto s = self.lock())
                s->SetVerticalNormalizedPosition(value);
        });
}

void CScrollRect::DetachScrollbarListeners() {
    if (m_HorizontalScrollbar && m_HorizontalListener)
        m_HorizontalScrollbar->onValueChanged().RemoveListener(m_HorizontalListener);
    if (m_VerticalScrollbar && m_VerticalListener)
        m_VerticalScrollbar->onValueChanged().RemoveListener(m_VerticalListener);
    // Both ids return to 0 so that the next OnEnable subscribes again.
    m_HorizontalListener = m_VerticalListener = 0;
}

// --- lifecycle --------------------------------------------------------------------------------------------------

void CScrollRect::OnEnable() {
    UIBehaviour::OnEnable();
    AttachScrollbarListeners();
    Platform::CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(
        std::dynamic_pointer_cast<Platform::ICanvasElement>(shared_from_this()));
    SetDirty();
}

void CScrollRect::Start() {
    // Counts as the end of a drag, so the first automatic loop also waits beginLoopTime after the
    // start.
    dragEndTime = static_cast<float>(Platform::Time::RealtimeSinceStartup());
}

void CScrollRect::OnDisable() {
    Platform::CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(this);
    DetachScrollbarListeners();
    m_Scrolling = false;
    // Makes EnsureLayoutHasRebuilt force a fresh layout after the component is enabled again,
    // instead of relying on bounds from before.
    m_HasRebuiltLayout = false;
    m_Tracker.Clear();
    m_Velocity = {};
    Platform::LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
    UIBehaviour::OnDisable();
}

// A component without content counts as inactive. The drag and wheel handlers rely on this when
// they use m_Content without a null check of their own.
bool CScrollRect::IsActive() const {
    return UIBehaviour::IsActive() && m_Content != nullptr;
}

std::shared_ptr<RectTransform> CScrollRect::rectTransform() {
    if (!m_Rect)
        m_Rect = std::dynamic_pointer_cast<RectTransform>(GetTransform());
    return m_Rect;
}

// Without a viewport the component's own rectangle serves as the view.
std::shared_ptr<RectTransform> CScrollRect::viewRect() {
    if (!m_ViewRect)
        m_ViewRect = m_Viewport ? m_Viewport : rectTransform();
    return m_ViewRect;
}

void CScrollRect::SetDirty() {
    if (IsActive())
        Platform::LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

// Unlike SetDirty, this also registers the component itself, so Rebuild runs its Prelayout step
// and UpdateCachedData reads the scrollbar settings again.
void CScrollRect::SetDirtyCaching() {
    if (!IsActive())
        return;
    Platform::CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(
        std::dynamic_pointer_cast<Platform::ICanvasElement>(shared_from_this()));
    Platform::LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

// Cached data must be ready before the SetLayout methods read it, while bounds are final only
// after layout. Taking the snapshot in PostLayout keeps LateUpdate from reporting the layout's own
// changes as scrolling.
void CScrollRect::Rebuild(Platform::CanvasUpdate executing) {
    if (executing == Platform::CanvasUpdate::Prelayout)
        UpdateCachedData();
    if (executing == Platform::CanvasUpdate::PostLayout) {
        UpdateBounds();
        UpdateScrollbars({});
        UpdatePrevData();
        m_HasRebuiltLayout = true;
    }
}

void CScrollRect::EnsureLayoutHasRebuilt() {
    // The second test prevents a forced update from being started inside a layout rebuild that is
    // already running.
    if (!m_HasRebuiltLayout && !Platform::CanvasUpdateRegistry::IsRebuildingLayout())
        Platform::CanvasUpdateRegistry::ForceCanvasUpdate();
}

// --- bounds and positions ---------------------------------------------------------------------------------------

float CScrollRect::RubberDelta(float overStretching, float viewSize) {
    return EngineScroll::RubberDelta(overStretching, viewSize);
}

Vector2 CScrollRect::InternalCalculateOffset(const Bounds& viewBounds, const Bounds& contentBounds, bool horizontal,
                                             bool vertical, MovementType movementType, Vector2 delta) {
    return EngineScroll::CalculateOffset(viewBounds, contentBounds, horizontal, vertical, Engine(movementType), delta);
}

Vector2 CScrollRect::CalculateOffset(Vector2 delta) const {
    return InternalCalculateOffset(m_ViewBounds, m_ContentBounds, m_Horizontal, m_Vertical, m_MovementType, delta);
}

Bounds CScrollRect::GetBounds() {
    auto view = viewRect();
    return view ? EngineScroll::InternalGetBounds(m_Content.get(), *view, m_Corners) : Bounds{};
}

// Measures the view first, since the content is then adjusted against it. Without a view the old
// bounds stay; without content the result of GetBounds is kept unadjusted.
void CScrollRect::UpdateBounds() {
    auto view = viewRect();
    if (!view)
        return;
    m_ViewBounds = EngineScroll::ViewBounds(*view);
    m_ContentBounds = GetBounds();
    if (!m_Content)
        return;
    Vector3 size = m_ContentBounds.Size(), center = m_ContentBounds.center;
    EngineScroll::AdjustBounds(m_ViewBounds, m_Content->GetPivot(), size, center);
    // Bounds holds a center and half sizes, hence the factor: a content width of 400 is stored as
    // 200.
    m_ContentBounds = {center, size * 0.5f};
}

// Records what LateUpdate compares against. It must run after the drag velocity has been measured
// from m_PrevPosition, or the measured movement would be zero.
void CScrollRect::UpdatePrevData() {
    m_PrevPosition = m_Content ? m_Content->GetAnchoredPosition() : Vector2{};
    m_PrevViewBounds = m_ViewBounds;
    m_PrevContentBounds = m_ContentBounds;
}

// Requires content. A disabled axis keeps its present coordinate whatever the caller asks for, and
// moves shorter than 0.00001 are dropped. Bounds are refreshed after a move because they depend on
// the content's position.
void CScrollRect::SetContentAnchoredPosition(Vector2 position) {
    const Vector2 current = m_Content->GetAnchoredPosition();
    if (!m_Horizontal)
        position.x = current.x;
    if (!m_Vertical)
        position.y = current.y;
    if (SqrMagnitude(position - current) < 1e-10f)
        return;
    m_Content->SetAnchoredPosition(position);
    UpdateBounds();
}

float CScrollRect::horizontalNormalizedPosition() {
    UpdateBounds();
    return EngineScroll::NormalizedPosition(m_ViewBounds, m_ContentBounds, 0);
}

float CScrollRect::verticalNormalizedPosition() {
    UpdateBounds();
    return EngineScroll::NormalizedPosition(m_ViewBounds, m_ContentBounds, 1);
}

void CScrollRect::SetNormalizedPosition(Vector2 value) {
    SetNormalizedPosition(value.x, 0);
    SetNormalizedPosition(value.y, 1);
}

// Works on the local position, not the anchored one, and changes one axis only. The other
// coordinate is written back as it was read.
void CScrollRect::SetNormalizedPosition(float value, int axis) {
    if (!m_Content)
        return;
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    Vector3 local = m_Content->GetLocalPosition();
    float& coordinate = axis == 0 ? local.x : local.y;
    const float target = EngineScroll::NormalizedTarget(m_ViewBounds, m_ContentBounds, coordinate, value, axis);
    // Ignores differences up to 0.01, for example -120.004 against a target of -120. If writing a
    // scrollbar's value in UpdateScrollbars calls back into this method, the echo ends here and
    // leaves the velocity alone.
    if (std::fabs(coordinate - target) <= 0.01f)
        return;
    coordinate = target;
    m_Content->SetLocalPosition(local);
    // Inertia left on this axis would carry the content away from the position just set.
    At(m_Velocity, axis) = 0;
    UpdateBounds();
}

// --- input ------------------------------------------------------------------------------------------------------

void CScrollRect::OnInitializePotentialDrag(Platform::PointerEventData& eventData) {
    // A press stops a gliding content at once, even if no drag follows.
    if (eventData.button == Platform::InputButton::Left)
        m_Velocity = {};
}

void CScrollRect::OnBeginDrag(Platform::PointerEventData& eventData) {
    if (eventData.button != Platform::InputButton::Left || !IsActive())
        return;
    // A drag takes over from timed and looping scrolls. m_AutoScrolling must be cleared because
    // m_ContentStartPosition, set below, is also the start point of a timed scroll, and LateUpdate
    // would otherwise interpolate from the drag's start.
    m_AutoScrolling = false;
    loopScroll_ing = false;
    UpdateBounds();
    // Stays zero if the screen point cannot be converted to a point in the view.
    m_PointerStartLocalCursor = {};
    if (auto local =
            Platform::RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect().get(), eventData.position))
        m_PointerStartLocalCursor = *local;
    m_ContentStartPosition = m_Content->GetAnchoredPosition();
    m_Dragging = true;
    m_OnBeginDrag.Invoke(normalizedPosition());
}

void CScrollRect::OnDrag(Platform::PointerEventData& eventData) {
    if (eventData.button != Platform::InputButton::Left || !IsActive())
        return;
    auto local =
        Platform::RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect().get(), eventData.position);
    if (!local)
        return;
    UpdateBounds();
    // Passes the whole pointer travel since OnBeginDrag together with the content's start
    // position, so rounding errors of single events do not add up.
    const Vector2 position = EngineScroll::DragPosition(m_ContentStartPosition, *local - m_PointerStartLocalCursor,
                                                        m_Content->GetAnchoredPosition(), m_ViewBounds, m_ContentBounds,
                                                        m_Horizontal, m_Vertical, Engine(m_MovementType));
    SetContentAnchoredPosition(position);
    m_OnDrag.Invoke(normalizedPosition());
}

// Does not ask IsActive, so a drag still ends if the component lost its content or was disabled
// meanwhile. The time stored here restarts the wait before automatic looping.
void CScrollRect::OnEndDrag(Platform::PointerEventData& eventData) {
    if (eventData.button != Platform::InputButton::Left)
        return;
    dragEndTime = static_cast<float>(Platform::Time::RealtimeSinceStartup());
    m_Dragging = false;
    m_OnEndDrag.Invoke(normalizedPosition());
}

void CScrollRect::OnScroll(Platform::PointerEventData& eventData) {
    if (!IsActive())
        return;
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    const Vector2 delta = EngineScroll::WheelDelta(eventData.scrollDelta, m_Horizontal, m_Vertical);
    // Lasts until the end of the next LateUpdate, which triples the elasticity while it is set.
    if (eventData.IsScrolling())
        m_Scrolling = true;
    Vector2 position = m_Content->GetAnchoredPosition() + delta * m_ScrollSensitivity;
    // The bounds still describe the current position, so the planned move is passed as a delta and
    // its overshoot is corrected before anything is applied. For other movement types, LateUpdate
    // deals with content out of range.
    if (m_MovementType == MovementType::Clamped)
        position = position + CalculateOffset(position - m_Content->GetAnchoredPosition());
    SetContentAnchoredPosition(position);
    UpdateBounds();
}

// --- frame step -------------------------------------------------------------------------------------------------

float CScrollRect::EaseInOutCubic(float start, float end, float value) {
    // Expects value in 0..1 and does not clamp it. From 0 to 1, value 0.25 gives v = 0.5 and 0.5 *
    // 0.125 = 0.0625; value 0.75 gives w = -0.5 and 0.5 * 1.875 = 0.9375. Both branches meet at
    // 0.5.
    const float v = value * 2, half = (end - start) / 2;
    if (v < 1)
        return half * v * v * v + start;
    const float w = v - 2;
    return half * (w * w * w + 2) + start;
}

// The order matters: motion first, then drag velocity measured against the previous position, then
// the change report that overwrites that position, and last the loop, which can start its next leg
// in the frame in which one ended.
void CScrollRect::LateUpdate() {
    if (!m_Content)
        return;
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    const float dt = Platform::Time::UnscaledDeltaTime();
    Vector2 offset = CalculateOffset({});

    if (m_AutoScrolling) {
        // Progress is clamped, so a late frame still lands on the goal; the tiny lower limit
        // avoids division by zero. With a duration of 0.4 s, 0.1 s after the start gives t = 0.25
        // and e = 0.0625, so a sixteenth of the way.
        const float t =
            Platform::Mathf::Clamp01((static_cast<float>(Platform::Time::UnscaledTime()) - m_AutoScrollStartTime) /
                                     std::max(m_AutoScrollDuration, std::numeric_limits<float>::denorm_min()));
        const float e = Platform::Mathf::Clamp01(EaseInOutCubic(0, 1, t));
        SetContentAnchoredPosition(m_ContentStartPosition + (m_AutoScrollPosition - m_ContentStartPosition) * e);
        if (Platform::Mathf::Approximately(t, 1))
            m_AutoScrolling = false;
    }

    // Runs while the content is out of range or still has speed, and not during a drag, where the
    // pointer decides the position.
    if (!m_Dragging && (SqrMagnitude(offset) >= 1e-10f || SqrMagnitude(m_Velocity) >= 1e-10f)) {
        Vector2 position = m_Content->GetAnchoredPosition();
        for (int axis = 0; axis < 2; ++axis)
            At(position, axis) = EngineScroll::ReleaseStep(At(position, axis), At(m_Velocity, axis), At(offset, axis),
                                                           Engine(m_MovementType), m_Elasticity * (m_Scrolling ? 3 : 1),
                                                           m_Inertia, m_DecelerationRate, dt);
        if (m_MovementType == MovementType::Clamped) {
            // Inertia may have carried the clamped content past an edge, so the overshoot is
            // computed again for the new position. The updated offset is also what
            // UpdateScrollbars receives below.
            offset = CalculateOffset(position - m_Content->GetAnchoredPosition());
            position = position + offset;
        }
        SetContentAnchoredPosition(position);
    }

    // Smooths the drag speed that becomes inertia on release. Moving 10 units in 0.02 s measures
    // 500 units per second; the factor is 0.2, so a velocity of 0 rises to 100. Frames of 0.1 s or
    // longer take the measured speed whole. A zero dt is skipped because it is a divisor.
    if (m_Dragging && m_Inertia && !m_AutoScrolling && dt > 0) {
        const Vector2 measured = (m_Content->GetAnchoredPosition() - m_PrevPosition) * (1 / dt);
        m_Velocity = m_Velocity + (measured - m_Velocity) * Platform::Mathf::Clamp01(dt * 10);
    }

    // Listeners hear only of real changes, including a change of view or content size without any
    // movement.
    if (!(m_ViewBounds == m_PrevViewBounds) || !(m_ContentBounds == m_PrevContentBounds) ||
        SqrMagnitude(m_Content->GetAnchoredPosition() - m_PrevPosition) >= 1e-10f) {
        UpdateScrollbars(offset);
        m_OnValueChanged.Invoke(normalizedPosition());
        UpdatePrevData();
    }
    UpdateScrollbarVisibility();
    m_Scrolling = false;
    LoopStep();
}

// Starts after beginLoopTime without a drag, scrolls to the right child, then alternates between
// left and right each time a timed scroll has ended. OnBeginDrag breaks the cycle, and OnEndDrag
// restarts the wait.
void CScrollRect::LoopStep() {
    if (LoopScroll && !loopScroll_ing && !m_Dragging && !m_AutoScrolling &&
        Platform::Time::RealtimeSinceStartup() > static_cast<double>(dragEndTime) + beginLoopTime) {
        const int count = m_Content->ChildCount();
        // rightChildIndex is added to the child count, so it must be negative: with 5 children, -1
        // selects index 4. A value of 0 or more fails the range check below.
        const int right = count + rightChildIndex;
        if (leftChildIndex < 0 || leftChildIndex >= count || right < 0 || right >= count) {
            // Logs once per run of failures; the flag is reset as soon as both indices are valid.
            if (!m_LoopErrorLogged)
                Platform::Log::Error(kLoopChildMissing);
            m_LoopErrorLogged = true;
            return;
        }
        m_LoopErrorLogged = false;
        loopScroll_ing = true;
        leftChild = std::dynamic_pointer_cast<RectTransform>(m_Content->GetChild(leftChildIndex));
        rightChild = std::dynamic_pointer_cast<RectTransform>(m_Content->GetChild(right));
        ScrollTo(rightChild, fullTime, rightOffset);
        // Makes the leg after this one go to the left child.
        scrollToFirst = true;
    }
    // Also reached in the call that started the loop if ScrollTo found the content already at the
    // right child and began no timed scroll.
    if (loopScroll_ing && !m_AutoScrolling) {
        const bool first = scrollToFirst;
        scrollToFirst = !scrollToFirst;
        ScrollTo(first ? leftChild : rightChild, fullTime, first ? leftOffset : rightOffset);
    }
}

// Brings the target to the content's own origin by moving the content. A duration above zero only
// records the motion for LateUpdate; otherwise the content jumps. It needs an explicit viewport,
// as the fallback of viewRect is not used here.
void CScrollRect::ScrollTo(const std::shared_ptr<RectTransform>& target, float duration, float offset) {
    if (!m_Viewport || !m_Content || !target) {
        Platform::Log::Error(kScrollToNeedsViewport);
        return;
    }
    m_Velocity = {};
    // Positions and sizes are read below, so pending layout changes must be applied first.
    Platform::CanvasUpdateRegistry::ForceCanvasUpdate();
    auto self = GetTransform();
    const Vector3 c = self->InverseTransformPoint(m_Content->GetPosition());
    const Vector3 p = self->InverseTransformPoint(target->GetPosition());
    // The content has to move against the target's distance from it: content at x = 0 and target
    // at x = 300 give a goal of -300.
    Vector2 goal{c.x - p.x, c.y - p.y};
    // With both axes enabled the offset goes to the horizontal one only.
    if (m_Horizontal)
        goal.x += offset;
    else if (m_Vertical)
        goal.y += offset;
    const Platform::Rect contentRect = m_Content->GetRect(), viewportRect = m_Viewport->GetRect();
    // Stops the right edge of the content from passing the viewport's: widths of 1000 and 400
    // allow x down to -600. Content narrower than the viewport gives a limit of 0. Looping is
    // exempt and may scroll further.
    if (!LoopScroll)
        goal.x = std::max(goal.x, -std::max(0.0f, contentRect.width - viewportRect.width));
    goal.y = std::min(goal.y, std::max(0.0f, contentRect.height - viewportRect.height));
    // A goal within 0.1 units counts as reached, and no timed scroll begins.
    if (std::sqrt(SqrMagnitude(m_Content->GetAnchoredPosition() - goal)) <= 0.1f)
        return;
    if (duration <= 0) {
        m_Content->SetAnchoredPosition(goal);
        return;
    }
    m_AutoScrolling = true;
    m_AutoScrollDuration = duration;
    m_AutoScrollStartTime = static_cast<float>(Platform::Time::UnscaledTime());
    m_ContentStartPosition = m_Content->GetAnchoredPosition();
    m_AutoScrollPosition = goal;
}

// --- fade -------------------------------------------------------------------------------------------------------

void CScrollRect::SetActiveAlphaFade(bool active) {
    // Does nothing without a CanvasGroup on the object, because that is what carries the alpha.
    auto owner = GetSceneObject();
    auto group = owner ? owner->GetComponent<Platform::CanvasGroup>() : nullptr;
    if (!group)
        return;
    // The object must be active before fading in to be visible during the fade; when fading out it
    // is deactivated only on completion.
    if (active)
        owner->SetActive(true);
    // The tween holds weak references, so it does not keep the group or this component alive. Its
    // callbacks become harmless once they are gone.
    std::weak_ptr<Platform::CanvasGroup> weakGroup = group;
    std::weak_ptr<CScrollRect> self = std::dynamic_pointer_cast<CScrollRect>(shared_from_this());
    Platform::Tween::To(
        [weakGroup] {
            auto g = weakGroup.lock();
            return g ? g->Alpha() : 0.0f;
        },
        [weakGroup](float alpha) {
            if (auto g = weakGroup.lock(); g && !g->IsDestroyed())
                g->SetAlpha(alpha);
        },
        active ? 1.0f : 0.0f, kFadeDuration,
        [self, active] {
            if (auto s = self.lock(); s && !s->IsDestroyed())
                s->OnCompleteAlphaFade(active);
        });
}

void CScrollRect::OnCompleteAlphaFade(bool active) {
    auto owner = GetSceneObject();
    if (!active && owner && owner->GetComponent<Platform::CanvasGroup>())
        owner->SetActive(false);
}

// --- scrollbars and layout --------------------------------------------------------------------------------------

bool CScrollRect::hScrollingNeeded() const {
    if (!Platform::Application::IsPlaying())
        return true;
    return m_ContentBounds.Size().x > m_ViewBounds.Size().x + 0.01f;
}

bool CScrollRect::vScrollingNeeded() const {
    if (!Platform::Application::IsPlaying())
        return true;
    return m_ContentBounds.Size().y > m_ViewBounds.Size().y + 0.01f;
}

void CScrollRect::UpdateScrollbars(Vector2 offset) {
    // The handle shows the visible share of the content and shrinks on overshoot: view 400 and
    // content 1000 give 0.4, or 0.3 when pulled 100 units too far. Empty content gives a full
    // handle, even when a fixed size is set.
    auto handle = [](float view, float contentSize, float axisOffset, bool sizeOverride, float fixed) {
        if (contentSize <= 0)
            return 1.0f;
        return sizeOverride ? fixed : Platform::Mathf::Clamp01((view - std::fabs(axisOffset)) / contentSize);
    };
    if (m_HorizontalScrollbar) {
        m_HorizontalScrollbar->SetSize(handle(m_ViewBounds.Size().x, m_ContentBounds.Size().x, offset.x,
                                              m_HorizontalScrollbarSizeOverride, m_HorizontalScrollbarSize));
        m_HorizontalScrollbar->SetValue(horizontalNormalizedPosition());
    }
    if (m_VerticalScrollbar) {
        m_VerticalScrollbar->SetSize(handle(m_ViewBounds.Size().y, m_ContentBounds.Size().y, offset.y,
                                            m_VerticalScrollbarSizeOverride, m_VerticalScrollbarSize));
        m_VerticalScrollbar->SetValue(verticalNormalizedPosition());
    }
}

void CScrollRect::UpdateScrollbarVisibility() {
    UpdateOneScrollbarVisibility(vScrollingNeeded(), m_Vertical, m_VerticalScrollbarVisibility, m_VerticalScrollbar);
    UpdateOneScrollbarVisibility(hScrollingNeeded(), m_Horizontal, m_HorizontalScrollbarVisibility,
                                 m_HorizontalScrollbar);
}

void CScrollRect::UpdateOneScrollbarVisibility(bool scrollingNeeded, bool axisEnabled, ScrollbarVisibility visibility,
                                               const std::shared_ptr<Platform::Scrollbar>& scrollbar) {
    if (!scrollbar)
        return;
    auto owner = scrollbar->GetSceneObject();
    if (!owner)
        return;
    // A permanent scrollbar follows whether its axis is enabled; the other modes follow only
    // whether the content exceeds the view.
    const bool show = visibility == ScrollbarVisibility::Permanent ? axisEnabled : scrollingNeeded;
    if (owner->ActiveSelf() != show)
        owner->SetActive(show);
}

void CScrollRect::UpdateCachedData() {
    auto self = GetTransform();
    m_HorizontalScrollbarRect = m_HorizontalScrollbar
                                    ? std::dynamic_pointer_cast<RectTransform>(m_HorizontalScrollbar->GetTransform())
                                    : nullptr;
    m_VerticalScrollbarRect =
        m_VerticalScrollbar ? std::dynamic_pointer_cast<RectTransform>(m_VerticalScrollbar->GetTransform()) : nullptr;
    auto view = viewRect();
    // If the view is the component's own rectangle, its parent is not this component, so viewport
    // expansion stays off.
    const bool viewIsChild = view && view->GetParent() == self;
    // A missing scrollbar passes this test so that a view with only one bar can still expand. A
    // bar placed under another parent turns expansion off for both.
    const bool hIsChild = !m_HorizontalScrollbarRect || m_HorizontalScrollbarRect->GetParent() == self;
    const bool vIsChild = !m_VerticalScrollbarRect || m_VerticalScrollbarRect->GetParent() == self;
    const bool siblings = viewIsChild && hIsChild && vIsChild;
    m_HSliderExpand = siblings && m_HorizontalScrollbarRect &&
                      m_HorizontalScrollbarVisibility == ScrollbarVisibility::AutoHideAndExpandViewport;
    m_VSliderExpand = siblings && m_VerticalScrollbarRect &&
                      m_VerticalScrollbarVisibility == ScrollbarVisibility::AutoHideAndExpandViewport;
    m_HSliderHeight = m_HorizontalScrollbarRect ? m_HorizontalScrollbarRect->GetRect().height : 0;
    m_VSliderWidth = m_VerticalScrollbarRect ? m_VerticalScrollbarRect->GetRect().width : 0;
}

// The caller must have checked the view. Skips the adjustment made by UpdateBounds, so the
// scrolling tests during layout compare the measured content size with the view.
void CScrollRect::RecomputeRawBounds() {
    auto view = viewRect();
    m_ViewBounds = EngineScroll::ViewBounds(*view);
    m_ContentBounds = GetBounds();
}

// Begins with the view stretched over the whole component, then takes away space for the bars that
// prove necessary. Each cut can change the need for the other bar, so bounds are measured again
// between steps.
void CScrollRect::SetLayoutHorizontal() {
    // Releases what the last pass drove. UpdateScrollbarLayout adds its entries later in the same
    // pass, so clearing there would lose the view's entry.
    m_Tracker.Clear();
    auto view = viewRect();
    if (!view)
        return;
    if (m_HSliderExpand || m_VSliderExpand) {
        m_Tracker.Add(this, view,
                      DrivenTransformProperties::Anchors | DrivenTransformProperties::SizeDelta |
                          DrivenTransformProperties::AnchoredPosition);
        view->SetAnchorMin({0, 0});
        view->SetAnchorMax({1, 1});
        view->SetSizeDelta({0, 0});
        view->SetAnchoredPosition({0, 0});
        Platform::LayoutRebuilder::ForceRebuildLayoutImmediate(m_Content);
        RecomputeRawBounds();
    }
    if (m_VSliderExpand && vScrollingNeeded()) {
        // Anchors are stretched, so a negative size delta is an inset: a bar 20 wide with spacing
        // 4 gives -24. The content is laid out again because its size may depend on the view's
        // width.
        view->SetSizeDelta({-(m_VSliderWidth + m_VerticalScrollbarSpacing), view->GetSizeDelta().y});
        Platform::LayoutRebuilder::ForceRebuildLayoutImmediate(m_Content);
        RecomputeRawBounds();
    }
    if (m_HSliderExpand && hScrollingNeeded()) {
        view->SetSizeDelta({view->GetSizeDelta().x, -(m_HSliderHeight + m_HorizontalScrollbarSpacing)});
        RecomputeRawBounds();
    }
    // The horizontal bar may have made the vertical one necessary: content 390 high fits a view of
    // 400 but not the 380 left by a bar 20 high. Width 0 shows that no room was reserved yet, and
    // a negative height that the horizontal bar took some.
    if (m_VSliderExpand && vScrollingNeeded() && view->GetSizeDelta().x == 0 && view->GetSizeDelta().y < 0)
        view->SetSizeDelta({-(m_VSliderWidth + m_VerticalScrollbarSpacing), view->GetSizeDelta().y});
}

// Depends on the view size set by SetLayoutHorizontal, which decides whether each bar has to leave
// room for the other.
void CScrollRect::SetLayoutVertical() {
    UpdateScrollbarLayout();
    if (viewRect())
        RecomputeRawBounds();
}

// Stretches each bar along its own axis and shortens it where the other bar needs the corner. Only
// properties of that axis are driven, so the bar's thickness and cross position stay as set on the
// object.
void CScrollRect::UpdateScrollbarLayout() {
    if (m_VSliderExpand && m_HorizontalScrollbar && m_HorizontalScrollbarRect) {
        auto& bar = *m_HorizontalScrollbarRect;
        m_Tracker.Add(this, m_HorizontalScrollbarRect,
                      DrivenTransformProperties::AnchorMinX | DrivenTransformProperties::AnchorMaxX |
                          DrivenTransformProperties::SizeDeltaX | DrivenTransformProperties::AnchoredPositionX);
        bar.SetAnchorMin({0, bar.GetAnchorMin().y});
        bar.SetAnchorMax({1, bar.GetAnchorMax().y});
        bar.SetAnchoredPosition({0, bar.GetAnchoredPosition().y});
        // The horizontal bar gives way only while the vertical one is needed: width 20 and spacing
        // 4 shorten it by 24, otherwise it spans the full width.
        const float width = vScrollingNeeded() ? -(m_VerticalScrollbarSpacing + m_VSliderWidth) : 0;
        bar.SetSizeDelta({width, bar.GetSizeDelta().y});
    }
    if (m_HSliderExpand && m_VerticalScrollbar && m_VerticalScrollbarRect) {
        auto& bar = *m_VerticalScrollbarRect;
        m_Tracker.Add(this, m_VerticalScrollbarRect,
                      DrivenTransformProperties::AnchorMinY | DrivenTransformProperties::AnchorMaxY |
                          DrivenTransformProperties::SizeDeltaY | DrivenTransformProperties::AnchoredPositionY);
        bar.SetAnchorMin({bar.GetAnchorMin().x, 0});
        bar.SetAnchorMax({bar.GetAnchorMax().x, 1});
        bar.SetAnchoredPosition({bar.GetAnchoredPosition().x, 0});
        const float height = hScrollingNeeded() ? -(m_HSliderHeight + m_HorizontalScrollbarSpacing) : 0;
        bar.SetSizeDelta({bar.GetSizeDelta().x, height});
    }
}

} // namespace Tarsel::UI
