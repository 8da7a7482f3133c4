// platform/ui/EventSystem.h
//
// The UI event system: event data, the handler interfaces a component implements to receive UI events, the
// dispatch (ExecuteEvents), the graphic raycaster and the EventSystem behaviour that turns this frame's input
// into pointer, drag, scroll and submit events.
//
// Raycasts: every enabled GraphicRaycaster (on a canvas object) reports the graphics under a screen point that
// are active, enabled and raycast targets, not under a canvas group that lets raycasts through, whose world rectangle
// (screen pixels, overlay canvases) holds the point. RaycastAll orders all hits front to back: higher canvas sorting
// order first, then later in the hierarchy's drawing order (depth first, parents before children) first.
//
// Dispatch: Execute calls the handler of `kind` on every active and enabled behaviour of one object that
// implements it; ExecuteHierarchy sends to the nearest object at or above the given one that has such a
// handler and returns it (null when none has).
//
// Input (EventSystem::Update): per mouse button a PointerEventData. Press: the nearest pointer-down handler at
// or above the hit receives OnPointerDown; the press object is that handler's object, or else the nearest click
// handler; the drag handler is found and told OnInitializePotentialDrag. Move while pressed: beyond the drag
// threshold the drag begins (OnBeginDrag, then OnDrag per move). Release: OnPointerUp to the press object, then
// OnPointerClick when the click handler under the pointer is the press object and no drag took place, then
// OnDrop and OnEndDrag after a drag. Enter and exit follow the object under the pointer. The wheel sends OnScroll
// to the handler under the pointer; Return sends OnSubmit to the selected object. Clicks within 0.3 s of real
// time count up clickCount.
// Threads: main thread only.
#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/ui/UIBehaviour.h"

namespace Platform {

class SceneObject;
class Canvas;

struct RaycastResult {
    std::shared_ptr<SceneObject> gameObject;
    std::shared_ptr<class GraphicRaycaster> module;
    int sortingOrder = 0;
    int depth = 0; // drawing order within the canvas
    Vector2 screenPosition;
    bool IsValid() const;
};

class BaseEventData {
public:
    virtual ~BaseEventData() = default;
    bool used = false;
    void Use() { used = true; }
};

enum class InputButton { Left = 0, Right = 1, Middle = 2 };

class PointerEventData : public BaseEventData {
public:
    int pointerId = -1;
    InputButton button = InputButton::Left;
    Vector2 position;
    Vector2 delta;
    Vector2 pressPosition;
    Vector2 scrollDelta;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    std::shared_ptr<SceneObject> pointerEnter;
    // The camera that shows what the pointer entered (a canvas drawn by a camera); null for screen-space canvases.
    std::shared_ptr<class Camera> enterEventCamera;
    std::shared_ptr<SceneObject> pointerPress;
    std::shared_ptr<SceneObject> rawPointerPress;
    std::shared_ptr<SceneObject> pointerDrag;
    std::shared_ptr<SceneObject> lastPress; // the press object of the previous release, for click counting
    bool eligibleForClick = false;
    bool dragging = false;
    float clickTime = 0; // real time of the last click
    int clickCount = 0;

    // The wheel moved in this event.
    bool IsScrolling() const { return scrollDelta.x * scrollDelta.x + scrollDelta.y * scrollDelta.y > 0; }
};

enum class MoveDirection { Left, Up, Right, Down, None };

class AxisEventData : public BaseEventData {
public:
    Vector2 moveVector;
    MoveDirection moveDir = MoveDirection::None;
};

// Handler interfaces. A behaviour implements those it wants.
struct IPointerEnterHandler {
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
struct IPointerExitHandler {
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& eventData) = 0;
};
struct IPointerDownHandler {
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
struct IPointerUpHandler {
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
struct IPointerClickHandler {
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
struct IInitializePotentialDragHandler {
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
struct IBeginDragHandler {
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& eventData) = 0;
};
struct IEndDragHandler {
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};
struct IDropHandler {
    virtual ~IDropHandler() = default;
    virtual void OnDrop(PointerEventData& eventData) = 0;
};
struct IScrollHandler {
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& eventData) = 0;
};
struct IUpdateSelectedHandler {
    virtual ~IUpdateSelectedHandler() = default;
    virtual void OnUpdateSelected(BaseEventData& eventData) = 0;
};
struct ISelectHandler {
    virtual ~ISelectHandler() = default;
    virtual void OnSelect(BaseEventData& eventData) = 0;
};
struct IDeselectHandler {
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect(BaseEventData& eventData) = 0;
};
struct IMoveHandler {
    virtual ~IMoveHandler() = default;
    virtual void OnMove(AxisEventData& eventData) = 0;
};
struct ISubmitHandler {
    virtual ~ISubmitHandler() = default;
    virtual void OnSubmit(BaseEventData& eventData) = 0;
};
struct ICancelHandler {
    virtual ~ICancelHandler() = default;
    virtual void OnCancel(BaseEventData& eventData) = 0;
};

enum class EventKind {
    PointerEnter,
    PointerExit,
    PointerDown,
    PointerUp,
    PointerClick,
    InitializePotentialDrag,
    BeginDrag,
    Drag,
    EndDrag,
    Drop,
    Scroll,
    UpdateSelected,
    Select,
    Deselect,
    Move,
    Submit,
    Cancel,
};

namespace ExecuteEvents {
// True when some behaviour of `target` handled the event. Pointer kinds need PointerEventData and Move needs
// AxisEventData; other data is refused (false, nothing called).
bool Execute(const std::shared_ptr<SceneObject>& target, BaseEventData& data, EventKind kind);
// The object that handled it (nearest at or above `root`), or null.
std::shared_ptr<SceneObject> ExecuteHierarchy(const std::shared_ptr<SceneObject>& root, BaseEventData& data,
                                              EventKind kind);
// The nearest object at or above `root` with a handler of `kind`, or null.
std::shared_ptr<SceneObject> GetEventHandler(const std::shared_ptr<SceneObject>& root, EventKind kind);
bool CanHandle(const SceneObject& object, EventKind kind);
} // namespace ExecuteEvents

// Put on a canvas object: finds the graphics of that canvas under a point.
class GraphicRaycaster : public UIBehaviour {
public:
    // Appends the hits in no particular order (RaycastAll sorts). Subclasses may add to it.
    virtual void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results);
    void OnEnable() override;
    void OnDisable() override;
};

class EventSystem : public UIBehaviour {
public:
    static constexpr float kDragThreshold = 10; // pixels
    static constexpr float kMultiClickTime = 0.3f;

    // The last enabled event system, or null.
    static std::shared_ptr<EventSystem> Current();

    // Clears `results` and fills it with every raycaster's hits, front to back.
    void RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const;

    std::shared_ptr<SceneObject> CurrentSelectedGameObject() const { return m_selected; }
    // Sends OnDeselect to the old and OnSelect to the new object (null deselects).
    void SetSelectedGameObject(const std::shared_ptr<SceneObject>& selected);

    // The data of a mouse button's pointer (0..2), for inspection.
    const PointerEventData& PointerData(int button) const { return m_pointers[static_cast<std::size_t>(button)]; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    RaycastResult FirstHit(PointerEventData& data) const;
    void ProcessPress(PointerEventData& data);
    void ProcessRelease(PointerEventData& data);
    void ProcessMove(PointerEventData& data);
    void UpdateEnter(PointerEventData& data, const std::shared_ptr<SceneObject>& target);

    PointerEventData m_pointers[3];
    std::shared_ptr<SceneObject> m_selected;
};

} // namespace Platform
