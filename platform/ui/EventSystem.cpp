/*
 * Turns the frame's input into UI events: a raycast finds the front graphic under the pointer, a
 * walk up its ancestors finds the object with a fitting handler, and Execute calls that object's
 * behaviours. Enabled event systems and raycasters sit in two process-wide lists of weak pointers,
 * kept up to date by OnEnable and OnDisable. Press, move and release share one PointerEventData
 * per button, and the fields set by the press decide what later moves and the release send.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <utility>

#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace Platform {
namespace {

// Enabled event systems in the order they were enabled; the last is current. Main thread only.
std::vector<std::weak_ptr<EventSystem>>& Systems() {
    static std::vector<std::weak_ptr<EventSystem>> systems;
    return systems;
}

// Enabled raycasters in the order they were enabled. Main thread only.
std::vector<std::weak_ptr<GraphicRaycaster>>& Raycasters() {
    static std::vector<std::weak_ptr<GraphicRaycaster>> raycasters;
    return raycasters;
}

// Registration happens as a side effect of initialising this constant; nothing reads its value.
// The reset empties both lists, so no entry outlives it.
[[maybe_unused]] const bool kResetRegistered = ProcessReset::Register(ProcessReset::Layer::Platform, "EventSystem", [] {
    Systems().clear();
    Raycasters().clear();
});

// Drops dead entries along with `gone`. With null for `gone`, as RaycastAll passes it, the call
// only prunes.
template <class T> void Forget(std::vector<std::weak_ptr<T>>& list, const T* gone) {
    std::erase_if(list, [gone](const std::weak_ptr<T>& w) {
        auto p = w.lock();
        return !IsAlive(p) || p.get() == gone;
    });
}

// Calls `call` on every live, active and enabled behaviour of `target` that implements H.
template <class H, class F> bool Each(SceneObject& target, F&& call) {
    bool handled = false;
    auto components = target.GetAllComponents(); // a handler may add or remove components
    for (auto& c : components) {
        auto behaviour = std::dynamic_pointer_cast<Behaviour>(c);
        auto handler = std::dynamic_pointer_cast<H>(c);
        // Checked just before the call, so a handler that disables a later component of the same
        // object keeps that one from being called.
        if (!behaviour || !handler || !behaviour->IsActiveAndEnabled())
            continue;
        // Set before the call: a handler that throws still counts as having handled the event, and
        // the remaining components still get theirs.
        handled = true;
        try {
            call(*handler);
        } catch (const std::exception& e) {
            Log::Exception(e);
        }
    }
    return handled;
}

// Applies the same filter as Each, so an object found through CanHandle is one on which Execute
// has something to call.
template <class H> bool Has(const SceneObject& target) {
    for (auto& c : target.GetAllComponents()) {
        auto behaviour = std::dynamic_pointer_cast<Behaviour>(c);
        if (behaviour && std::dynamic_pointer_cast<H>(c) && behaviour->IsActiveAndEnabled())
            return true;
    }
    return false;
}

// Drawing order of the graphics below `object`: depth first, parents before children.
void CollectGraphics(const SceneObject& object, std::vector<std::shared_ptr<Graphic>>& out) {
    // An inactive object cuts off its whole branch, not just its own graphics.
    if (!object.ActiveInHierarchy())
        return;
    for (auto& g : object.GetComponents<Graphic>())
        out.push_back(g);
    auto t = object.GetTransform();
    for (int i = 0; i < t->ChildCount(); ++i)
        if (auto child = t->GetChild(i)->GetSceneObject())
            CollectGraphics(*child, out);
}

// Corners 0 and 2 serve as the lower and upper bounds, edges included. With corners (100, 100) and
// (200, 150), the point (200, 150) is inside and (201, 120) is not.
bool Contains(const Graphic& graphic, Vector2 point) {
    auto rect = std::dynamic_pointer_cast<RectTransform>(graphic.GetTransform());
    if (!rect)
        return false;
    std::array<Vector3, 4> corners;
    rect->GetWorldCorners(corners);
    return point.x >= corners[0].x && point.x <= corners[2].x && point.y >= corners[0].y && point.y <= corners[2].y;
}

} // namespace

bool RaycastResult::IsValid() const {
    return IsAlive(gameObject);
}

namespace ExecuteEvents {

bool Execute(const std::shared_ptr<SceneObject>& target, BaseEventData& data, EventKind kind) {
    if (!IsAlive(target))
        return false;
    // Each cast gives null when the data is of another type; the `&&` in the cases below then
    // returns false before a handler is looked for.
    auto* pointer = dynamic_cast<PointerEventData*>(&data);
    auto* axis = dynamic_cast<AxisEventData*>(&data);
    auto& o = *target;
    switch (kind) {
    case EventKind::PointerEnter:
        return pointer && Each<IPointerEnterHandler>(o, [&](auto& h) { h.OnPointerEnter(*pointer); });
    case EventKind::PointerExit:
        return pointer && Each<IPointerExitHandler>(o, [&](auto& h) { h.OnPointerExit(*pointer); });
    case EventKind::PointerDown:
        return pointer && Each<IPointerDownHandler>(o, [&](auto& h) { h.OnPointerDown(*pointer); });
    case EventKind::PointerUp:
        return pointer && Each<IPointerUpHandler>(o, [&](auto& h) { h.OnPointerUp(*pointer); });
    case EventKind::PointerClick:
        return pointer && Each<IPointerClickHandler>(o, [&](auto& h) { h.OnPointerClick(*pointer); });
    case EventKind::InitializePotentialDrag:
        return pointer &&
               Each<IInitializePotentialDragHandler>(o, [&](auto& h) { h.OnInitializePotentialDrag(*pointer); });
    case EventKind::BeginDrag:
        return pointer && Each<IBeginDragHandler>(o, [&](auto& h) { h.OnBeginDrag(*pointer); });
    case EventKind::Drag:
        return pointer && Each<IDragHandler>(o, [&](auto& h) { h.OnDrag(*pointer); });
    case EventKind::EndDrag:
        return pointer && Each<IEndDragHandler>(o, [&](auto& h) { h.OnEndDrag(*pointer); });
    case EventKind::Drop:
        return pointer && Each<IDropHandler>(o, [&](auto& h) { h.OnDrop(*pointer); });
    case EventKind::Scroll:
        return pointer && Each<IScrollHandler>(o, [&](auto& h) { h.OnScroll(*pointer); });
    case EventKind::UpdateSelected:
        // From here on, kinds other than Move accept any event data and pass it on as the base
        // type.
        return Each<IUpdateSelectedHandler>(o, [&](auto& h) { h.OnUpdateSelected(data); });
    case EventKind::Select:
        return Each<ISelectHandler>(o, [&](auto& h) { h.OnSelect(data); });
    case EventKind::Deselect:
        return Each<IDeselectHandler>(o, [&](auto& h) { h.OnDeselect(data); });
    case EventKind::Move:
        return axis && Each<IMoveHandler>(o, [&](auto& h) { h.OnMove(*axis); });
    case EventKind::Submit:
        return Each<ISubmitHandler>(o, [&](auto& h) { h.OnSubmit(data); });
    case EventKind::Cancel:
        return Each<ICancelHandler>(o, [&](auto& h) { h.OnCancel(data); });
    }
    return false;
}

// Must name the same interface per kind as Execute. If the two differed, GetEventHandler would
// pick objects on which Execute does nothing.
bool CanHandle(const SceneObject& o, EventKind kind) {
    switch (kind) {
    case EventKind::PointerEnter:
        return Has<IPointerEnterHandler>(o);
    case EventKind::PointerExit:
        return Has<IPointerExitHandler>(o);
    case EventKind::PointerDown:
        return Has<IPointerDownHandler>(o);
    case EventKind::PointerUp:
        return Has<IPointerUpHandler>(o);
    case EventKind::PointerClick:
        return Has<IPointerClickHandler>(o);
    case EventKind::InitializePotentialDrag:
        return Has<IInitializePotentialDragHandler>(o);
    case EventKind::BeginDrag:
        return Has<IBeginDragHandler>(o);
    case EventKind::Drag:
        return Has<IDragHandler>(o);
    case EventKind::EndDrag:
        return Has<IEndDragHandler>(o);
    case EventKind::Drop:
        return Has<IDropHandler>(o);
    case EventKind::Scroll:
        return Has<IScrollHandler>(o);
    case EventKind::UpdateSelected:
        return Has<IUpdateSelectedHandler>(o);
    case EventKind::Select:
        return Has<ISelectHandler>(o);
    case EventKind::Deselect:
        return Has<IDeselectHandler>(o);
    case EventKind::Move:
        return Has<IMoveHandler>(o);
    case EventKind::Submit:
        return Has<ISubmitHandler>(o);
    case EventKind::Cancel:
        return Has<ICancelHandler>(o);
    }
    return false;
}

std::shared_ptr<SceneObject> GetEventHandler(const std::shared_ptr<SceneObject>& root, EventKind kind) {
    if (!IsAlive(root))
        return nullptr;
    // Starts at `root` itself, so an object's own handler wins over its ancestors'. Destroyed
    // owners are passed over and the walk goes on.
    for (auto t = root->GetTransform(); t; t = t->GetParent())
        if (auto owner = t->GetSceneObject(); IsAlive(owner) && CanHandle(*owner, kind))
            return owner;
    return nullptr;
}

std::shared_ptr<SceneObject> ExecuteHierarchy(const std::shared_ptr<SceneObject>& root, BaseEventData& data,
                                              EventKind kind) {
    // The handler is chosen before anything is called, and only that one object receives the
    // event; it does not travel on to further ancestors.
    auto handler = GetEventHandler(root, kind);
    if (handler)
        Execute(handler, data, kind);
    return handler;
}

} // namespace ExecuteEvents

void GraphicRaycaster::Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) {
    auto owner = GetSceneObject();
    auto canvas = owner ? owner->GetComponent<Canvas>() : nullptr;
    if (!canvas)
        return;
    std::vector<std::shared_ptr<Graphic>> graphics;
    // Takes in the whole branch below the canvas object, including graphics that belong to nested
    // canvases.
    CollectGraphics(*owner, graphics);
    auto self = std::static_pointer_cast<GraphicRaycaster>(shared_from_this());
    for (std::size_t i = 0; i < graphics.size(); ++i) {
        auto& g = graphics[i];
        // The cheap tests come first; the walk up through the canvas groups runs only for graphics
        // that hold the point.
        if (!g->IsActiveAndEnabled() || !g->RaycastTarget() || !Contains(*g, eventData.position) ||
            !CanvasGroup::AllowsRaycasts(*g->GetSceneObject()))
            continue;
        auto own = g->GetCanvas();
        RaycastResult hit;
        hit.gameObject = g->GetSceneObject();
        hit.module = self;
        // A graphic under a nested canvas is sorted by its own canvas's order, not by that of the
        // canvas being raycast.
        hit.sortingOrder = own ? own->SortingOrder() : canvas->SortingOrder();
        // The index counts rejected graphics too, so depths may have gaps but keep the drawing
        // order: if the middle one of three is not a target, the hits have depths 0 and 2.
        hit.depth = static_cast<int>(i);
        hit.screenPosition = eventData.position;
        results.push_back(std::move(hit));
    }
}

std::shared_ptr<EventSystem> EventSystem::Current() {
    auto& systems = Systems();
    // Pruning first makes the last entry a live one. When the current system is disabled, the one
    // enabled before it becomes current again.
    std::erase_if(systems, [](const std::weak_ptr<EventSystem>& s) { return !IsAlive(s.lock()); });
    return systems.empty() ? nullptr : systems.back().lock();
}

void EventSystem::OnEnable() {
    Systems().push_back(std::static_pointer_cast<EventSystem>(shared_from_this()));
}

void EventSystem::OnDisable() {
    Forget<EventSystem>(Systems(), this);
}

void GraphicRaycaster::OnEnable() {
    Raycasters().push_back(std::static_pointer_cast<GraphicRaycaster>(shared_from_this()));
}

void GraphicRaycaster::OnDisable() {
    Forget<GraphicRaycaster>(Raycasters(), this);
}

void EventSystem::RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const {
    results.clear();
    // Null matches no live raycaster, so this only removes dead entries.
    Forget<GraphicRaycaster>(Raycasters(), nullptr);
    auto raycasters = Raycasters(); // a raycast may enable or disable raycasters
    for (auto& weak : raycasters)
        if (auto r = weak.lock(); IsAlive(r) && r->IsActiveAndEnabled())
            r->Raycast(eventData, results);
    // Hits given as (order, depth) (1, 0), (0, 5), (1, 3) come out as (1, 3), (1, 0), (0, 5). Full
    // ties keep the order in which the raycasters were enabled, because the sort is stable.
    std::stable_sort(results.begin(), results.end(), [](const RaycastResult& a, const RaycastResult& b) {
        if (a.sortingOrder != b.sortingOrder)
            return a.sortingOrder > b.sortingOrder;
        return a.depth > b.depth;
    });
}

void EventSystem::SetSelectedGameObject(const std::shared_ptr<SceneObject>& selected) {
    if (selected == m_selected)
        return;
    BaseEventData data;
    // The new selection is stored before OnDeselect is sent, so a handler that asks for the
    // selected object already sees the new one.
    auto old = std::exchange(m_selected, selected);
    ExecuteEvents::Execute(old, data, EventKind::Deselect);
    ExecuteEvents::Execute(m_selected, data, EventKind::Select);
}

RaycastResult EventSystem::FirstHit(PointerEventData& data) const {
    std::vector<RaycastResult> hits;
    RaycastAll(data, hits);
    // With no hit the stored raycast is reset, so handlers do not see the target of an earlier
    // event. Its object is then null, which the callers pass on as "nothing under the pointer".
    data.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
    return data.pointerCurrentRaycast;
}

void EventSystem::UpdateEnter(PointerEventData& data, const std::shared_ptr<SceneObject>& target) {
    if (target == data.pointerEnter)
        return;
    // Exit from the old object and its ancestors that the new target is not under; enter the new chain.
    auto common = [&]() -> std::shared_ptr<Transform> {
        if (!IsAlive(target) || !IsAlive(data.pointerEnter))
            return nullptr;
        for (auto t = data.pointerEnter->GetTransform(); t; t = t->GetParent())
            if (target->GetTransform()->IsChildOf(*t))
                return t;
        return nullptr;
    }();
    if (IsAlive(data.pointerEnter))
        for (auto t = data.pointerEnter->GetTransform(); t && t != common; t = t->GetParent())
            ExecuteEvents::Execute(t->GetSceneObject(), data, EventKind::PointerExit);
    // Changed between the two loops: exit handlers still see the old object in pointerEnter, enter
    // handlers the new one.
    data.pointerEnter = target;
    if (IsAlive(target))
        for (auto t = target->GetTransform(); t && t != common; t = t->GetParent())
            ExecuteEvents::Execute(t->GetSceneObject(), data, EventKind::PointerEnter);
}

// Enter events go out first, then the press fields are reset before OnPointerDown, so its handlers
// see this press's position and raycast. clickCount and pointerPress are updated only after that
// call.
void EventSystem::ProcessPress(PointerEventData& data) {
    auto hit = FirstHit(data);
    auto target = hit.gameObject;
    UpdateEnter(data, target);
    data.eligibleForClick = true;
    data.delta = {};
    data.dragging = false;
    data.used = false;
    data.pressPosition = data.position;
    data.pointerPressRaycast = hit;
    auto press = ExecuteEvents::ExecuteHierarchy(target, data, EventKind::PointerDown);
    // An object that handles only clicks still becomes the press object; otherwise the release
    // could not match it and would send no click.
    if (!press)
        press = ExecuteEvents::GetEventHandler(target, EventKind::PointerClick);
    float now = static_cast<float>(Time::RealtimeSinceStartup());
    // The gap is measured from press to press. Presses on one object at 1.0, 1.2 and 1.4 s count
    // 1, 2, 3; another object or a gap of 0.3 s or more starts again at 1.
    if (press && press == data.lastPress && now - data.clickTime < kMultiClickTime)
        ++data.clickCount;
    else
        data.clickCount = 1;
    data.clickTime = now;
    data.pointerPress = press;
    data.rawPointerPress = target;
    // Searched separately from the press object, so the two may differ: a button inside a
    // draggable panel is pressed while the panel is the one to drag.
    data.pointerDrag = ExecuteEvents::GetEventHandler(target, EventKind::Drag);
    if (data.pointerDrag)
        ExecuteEvents::Execute(data.pointerDrag, data, EventKind::InitializePotentialDrag);
}

// Sends up, then click or drop, then end of drag, and last the enter and exit changes. The target
// is found once at the start, so what the handlers move or hide does not change it for this
// release.
void EventSystem::ProcessRelease(PointerEventData& data) {
    auto hit = FirstHit(data);
    auto target = hit.gameObject;
    ExecuteEvents::Execute(data.pointerPress, data, EventKind::PointerUp);
    auto clickHandler = ExecuteEvents::GetEventHandler(target, EventKind::PointerClick);
    // A click needs the press and release to lead to the same handler, with no drag between them;
    // a drag has already cleared eligibleForClick. Drop goes to what lies under the pointer, not
    // to the dragged object.
    if (data.pointerPress && data.pointerPress == clickHandler && data.eligibleForClick)
        ExecuteEvents::Execute(data.pointerPress, data, EventKind::PointerClick);
    else if (data.pointerDrag && data.dragging)
        ExecuteEvents::ExecuteHierarchy(target, data, EventKind::Drop);
    data.eligibleForClick = false;
    // Kept for the click count of the next press. If a drag has already cleared the press object
    // this becomes null, and the next press counts as 1.
    data.lastPress = std::exchange(data.pointerPress, nullptr);
    data.rawPointerPress.reset();
    // Comes after the drop, and `dragging` and `pointerDrag` are cleared only afterwards, so both
    // kinds of handler still see the drag's data.
    if (data.pointerDrag && data.dragging)
        ExecuteEvents::Execute(data.pointerDrag, data, EventKind::EndDrag);
    data.dragging = false;
    data.pointerDrag.reset();
    UpdateEnter(data, target);
}

void EventSystem::ProcessMove(PointerEventData& data) {
    auto hit = FirstHit(data);
    UpdateEnter(data, hit.gameObject);
    // Without a drag handler from the press, a move only changes enter and exit; the press object
    // stays eligible for a click however far the pointer goes.
    if (!data.pointerDrag)
        return;
    Vector2 moved = data.position - data.pressPosition;
    // Compares squares to avoid a root, measured from the press position: a move of (6, 8) gives
    // 100 and starts the drag, (6, 7) gives 85 and does not.
    if (!data.dragging && moved.x * moved.x + moved.y * moved.y >= kDragThreshold * kDragThreshold) {
        ExecuteEvents::Execute(data.pointerDrag, data, EventKind::BeginDrag);
        // Set after the call, so OnBeginDrag still sees `dragging` as false. The same move then
        // goes on to send the first OnDrag.
        data.dragging = true;
    }
    if (data.dragging) {
        // A drag leaves the pressed object: no click on release.
        if (data.pointerPress != data.pointerDrag) {
            // The press object gets its OnPointerUp now. Clearing pointerPress afterwards keeps
            // the release from sending a second one.
            ExecuteEvents::Execute(data.pointerPress, data, EventKind::PointerUp);
            data.eligibleForClick = false;
            data.pointerPress.reset();
            data.rawPointerPress.reset();
        }
        // Also covers an object that is both pressed and dragged: it stays the press object and
        // gets OnPointerUp at release, but no click.
        data.eligibleForClick = false;
        ExecuteEvents::Execute(data.pointerDrag, data, EventKind::Drag);
    }
}

void EventSystem::Update() {
    // Only the current system handles input, so several enabled systems do not send the same
    // events twice.
    if (Current().get() != this)
        return;
    for (const auto& e : Input::Events()) {
        switch (e.type) {
        case InputEventType::PointerDown:
        case InputEventType::PointerUp: {
            auto& data = m_pointers[static_cast<std::size_t>(e.button)];
            // Buttons 0, 1 and 2 get the ids -1, -2 and -3.
            data.pointerId = -1 - e.button;
            data.button = static_cast<InputButton>(e.button);
            // Must be computed before the position is overwritten. ProcessPress then sets it to
            // zero, so only a release passes it on.
            data.delta = e.position - data.position;
            data.position = e.position;
            e.type == InputEventType::PointerDown ? ProcessPress(data) : ProcessRelease(data);
            break;
        }
        case InputEventType::PointerMove: {
            // The move belongs to the held button's pointer (the primary one when none is held).
            auto& data = m_pointers[static_cast<std::size_t>(e.button < 0 ? 0 : e.button)];
            data.delta = e.delta;
            data.position = e.position;
            ProcessMove(data);
            break;
        }
        case InputEventType::KeyDown:
            if (e.keyCode == KeyCode::Return && IsAlive(m_selected)) {
                BaseEventData submit;
                ExecuteEvents::Execute(m_selected, submit, EventKind::Submit);
            }
            break;
        case InputEventType::KeyUp:
            break;
        }
    }
    Vector2 scroll = Input::MouseScrollDelta();
    if (scroll.x != 0 || scroll.y != 0) {
        // The wheel borrows the primary button's pointer data, so its position and current raycast
        // change as well.
        auto& data = m_pointers[0];
        data.position = Input::MousePosition();
        data.scrollDelta = scroll;
        auto hit = FirstHit(data);
        ExecuteEvents::ExecuteHierarchy(hit.gameObject, data, EventKind::Scroll);
        // Reset so that IsScrolling is false again for later events that use this pointer.
        data.scrollDelta = {};
    }
    // Runs after the input, so an object selected by one of this frame's handlers is already the
    // one that gets the update.
    if (IsAlive(m_selected)) {
        BaseEventData data;
        ExecuteEvents::Execute(m_selected, data, EventKind::UpdateSelected);
    }
}

} // namespace Platform
