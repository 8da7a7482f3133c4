// foliage-graph-editor/Layout.h
//
// Layout — the immediate-mode layout toolkit the placement graph's editor draws its node panels with. Every
// operation is called anew for each GUI event (BeginEvent hands it the event); between events only the fields
// persist. It places, it does not draw: the host GUI layer (LayoutGui) supplies the controls' values, and every
// placed control is recorded in `placed` with its rectangle (internal and display coordinates), so a test or a
// host sees exactly what went where.
//  - Cursor: Par starts a row (x = field x + margin, y below the previous row after `padding`, height - padding)
//    and grows the field; Inset hands out the next cell (a width up to 1.0001 is a share of field width - margin
//    - rightMargin, above that pixels); each cell gives up `padding` pixels on its right, so cells abut. A rect
//    whose width and height are both below 0.9 stands for "the next default row" (Par() then Inset()).
//  - View: display = internal x zoom + scroll. Zoom follows the wheel (a turn towards the user zooms out) or a
//    control-drag, by zoomStep of the current zoom, within minZoom..maxZoom, keeping the point under the mouse.
//  - Change protocol: SetChange(true) sets the sticky `change` and `lastChange` and raises OnBeforeChange;
//    subscribing and unsubscribing are safe from any thread.
//  - Fields: labels are drawn only above zoom 0.3; an edit sets the change marks and asks for an undo record
//    (one per discrete edit, one per drag-change); DragChangeField steps by the value's magnitude every 5 pixels.
//  - DragDrop: one rectangle of the whole editor at a time (the id is shared); a press inside the toolbar
//    rectangle never starts one. States: the press event reports Pressed, later events Drag, the release Released.
// Threads: the editor's GUI thread, except OnBeforeChange subscription.
#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/ui/imgui/GUIEvent.h"

namespace Platform {
class Texture2D;
}

namespace FoliageGraph {

// The host GUI layer: the value editors and buttons the toolkit lays out. The defaults answer with the value
// they were given (no control attached).
class LayoutGui {
public:
    virtual ~LayoutGui() = default;
    virtual bool Button(Platform::Rect /*display*/, const std::string& /*label*/) { return false; }
    virtual bool Toggle(Platform::Rect /*display*/, bool value) { return value; }
    virtual float FloatField(Platform::Rect /*display*/, float value) { return value; }
    virtual std::int32_t IntField(Platform::Rect /*display*/, std::int32_t value) { return value; }
    virtual Platform::Vector2 VectorField(Platform::Rect /*display*/, Platform::Vector2 value) { return value; }
    virtual std::int32_t Popup(Platform::Rect /*display*/, std::int32_t selected) { return selected; }
    virtual std::shared_ptr<Platform::Texture2D> TextureField(Platform::Rect /*display*/,
                                                              std::shared_ptr<Platform::Texture2D> value) {
        return value;
    }
    virtual std::int32_t LayersField(Platform::Rect /*display*/, std::int32_t mask) { return mask; }
};

// The names of the undo records asked for; fetching empties both lists.
class UndoHistory {
public:
    static void Record(const std::string& name);
    static std::pair<std::vector<std::string>, std::vector<std::string>> Fetch();
};

// An optional argument: when not overridden the layout's own setting applies.
struct LayoutVal {
    float val = 0;
    bool ovd = false;
    LayoutVal() = default;
    LayoutVal(bool b) : val(b ? 1.0f : 0.0f), ovd(true) {}
    LayoutVal(float f) : val(f), ovd(true) {}
    LayoutVal(double f) : val(static_cast<float>(f)), ovd(true) {}
    LayoutVal(int i) : val(static_cast<float>(i)), ovd(true) {}
    void Verify(float def) {
        if (!ovd)
            val = def;
    }
    void Verify(bool def) { Verify(def ? 1.0f : 0.0f); }
    explicit operator bool() const { return val > 0.5f; }
    float F() const { return val; }
    int I() const { return static_cast<int>(val); }
};

class Layout {
public:
    using Val = LayoutVal;
    enum class IconAligment : std::int32_t { resize = 0, min = 1, max = 2, center = 3 };
    enum class DragState : std::int32_t { Pressed = 0, Drag = 1, Released = 2 };
    enum class DragSide : std::int32_t { right, left, top, bottom, rightTop, leftTop, rightBottom, leftBottom };
    using ChangeAction = std::function<void()>;

    struct Placed {
        std::string kind;
        Platform::Rect rect;    // internal coordinates
        Platform::Rect display; // display coordinates
        std::string text;
        std::string icon;
        std::string tooltip;
    };

    static constexpr int kNoSliderDrag = -20000000;
    static constexpr float kNoSliderValue = -142857;
    static constexpr int kNoDrag = -2000000000;

    // The event this pass handles (null: none) and the host layer; resets the pass's control ids.
    void BeginEvent(Platform::GUIEvent* current, LayoutGui* host = nullptr);
    const Platform::GUIEvent* CurrentEvent() const { return event; }

    // ---- cursor ----
    void Par(Val height = {}, Val margin = {}, Val padding = {});
    Platform::Rect Inset(Val width = {}, Val margin = {}, Val rightMargin = {}, Val padding = {});
    Platform::Rect ParInset(Val height = {}, Val width = {}, Val margin = {}, Val rightMargin = {},
                            Val verticalPadding = {}, Val horizontalPadding = {});
    Platform::Rect AutoRect(Platform::Rect rect);

    // ---- view ----
    Platform::Rect ToDisplay(Platform::Rect r) const {
        return {r.x * zoom + scroll.x, r.y * zoom + scroll.y, r.width * zoom, r.height * zoom};
    }
    Platform::Vector2 ToDisplay(Platform::Vector2 p) const { return {p.x * zoom + scroll.x, p.y * zoom + scroll.y}; }
    Platform::Rect ToInternal(Platform::Rect r) const {
        return {(r.x - scroll.x) / zoom, (r.y - scroll.y) / zoom, r.width / zoom, r.height / zoom};
    }
    Platform::Vector2 ToInternal(Platform::Vector2 p) const {
        return {(p.x - scroll.x) / zoom, (p.y - scroll.y) / zoom};
    }
    void Zoom();
    void Scroll();
    void ScrollWheel(int step = 3);
    void Focus(Platform::Vector2 point);

    // ---- change protocol ----
    void SetChange(bool changed);
    // Returns an id for RemoveBeforeChange.
    int AddBeforeChange(ChangeAction action);
    void RemoveBeforeChange(int id);

    // ---- controls ----
    void Label(const std::string& label, Platform::Rect rect = {}, Val fontSize = {});
    void DrawHead(const std::string& title);
    bool Button(const std::string& label, Platform::Rect rect = {}, Val monitor = {}, Val disabled = {},
                const std::string& icon = "", const std::string& tooltip = "");
    bool Toggle(bool src, const std::string& label, Platform::Rect rect = {}, Val monitor = {});
    float Field(float src, const std::string& label = "", Platform::Rect rect = {}, float min = -200000000,
                float max = 200000000, bool limit = true, Val fieldSize = {}, Val monitor = {});
    std::int32_t Field(std::int32_t src, const std::string& label = "", Platform::Rect rect = {},
                       float min = -200000000, float max = 200000000, bool limit = true, Val fieldSize = {},
                       Val monitor = {});
    Platform::Vector2 Field(Platform::Vector2 src, const std::string& label = "", Platform::Rect rect = {},
                            float min = -200000000, float max = 200000000, bool limit = true, Val fieldSize = {},
                            Val monitor = {}, float p1 = -200000000, float p2 = 200000000);
    // An enumeration selector; the value travels as its underlying integer.
    std::int32_t EnumField(std::int32_t src, const std::string& label = "", Platform::Rect rect = {});
    // An object field for a picture (object references compare by identity).
    std::shared_ptr<Platform::Texture2D> Field(const std::shared_ptr<Platform::Texture2D>& src,
                                               const std::string& label = "", Platform::Rect rect = {});
    // A layer-mask selector; without a label the layout's fieldSize itself becomes 1 (and stays so).
    std::int32_t LayersField(std::int32_t src, const std::string& label = "", Platform::Rect rect = {});
    float DragChangeField(float val, Platform::Rect sliderRect, float min = std::numeric_limits<float>::lowest(),
                          float max = std::numeric_limits<float>::max(), float minStep = 0.2f);
    static float StepRound(float src);

    // ---- icons ----
    // The cached texture of `name`; a name not seen before is entered with none.
    std::shared_ptr<Platform::Texture2D> GetIcon(const std::string& name);
    // `name` with the two-digit frame of an animation of `frames` at 5 frames a second of the given clock.
    static std::string AnimatedIconName(const std::string& name, int frames, int seconds, int milliseconds);
    void Icon(const std::string& name, Platform::Rect rect, IconAligment horizontal = IconAligment::center,
              IconAligment vertical = IconAligment::center);
    void Element(const std::string& name, Platform::Rect rect, Platform::Rect offset = {});

    // ---- blocks and arrays ----
    Platform::Rect GetBackgroundRect(const std::function<void(Layout&)>& onGUI, bool fullWidth = true);
    void DrawLayer(const std::function<void(Layout&, bool, int)>& onGUI, int& selectedNum, int num,
                   int heightSpacing = 3, int widthOffset = 3);
    template <class T>
    void DrawArrayAdd(std::vector<T>& layers, int& selected, Platform::Rect rect, bool reverse = false,
                      const std::function<T()>& createElement = {}, const std::function<void(int)>& onAdded = {});
    template <class T>
    void DrawArrayRemove(std::vector<T>& layers, int& selected, Platform::Rect rect, bool reverse = false,
                         const std::function<void(int)>& onBeforeRemove = {},
                         const std::function<void(int)>& onRemoved = {});
    template <class T>
    void DrawArrayDown(std::vector<T>& layers, int& selected, Platform::Rect rect, bool dispUp = false,
                       const std::function<void(int, int)>& onSwitch = {});
    template <class T>
    void DrawArrayUp(std::vector<T>& layers, int& selected, Platform::Rect rect, bool dispDown = false,
                     const std::function<void(int, int)>& onSwitch = {});

    // ---- drag and drop ----
    using DragAction = std::function<void(Platform::Vector2, Platform::Rect)>;
    bool DragDrop(Platform::Rect initialRect, int id, const DragAction& onDrag = {}, const DragAction& onPress = {},
                  const DragAction& onRelease = {});

    // ---- state ----
    Platform::Rect field;
    Platform::Rect cursor;
    Platform::Rect lastRect;
    int margin = 10;
    int rightMargin = 10;
    int lineHeight = 18;
    int verticalPadding = 2;
    int horizontalPadding = 3;
    const void* undoObject = nullptr;
    std::string undoName;
    bool m_UndoDirty = false;
    bool m_Lock = false;
    int m_State = 0;
    Platform::Vector2 scroll{0, 0};
    float zoom = 1;
    float zoomStep = 0.0625f;
    float minZoom = 0.25f;
    float maxZoom = 2;
    int scrollButton = 2;
    std::map<std::string, std::shared_ptr<Platform::Texture2D>> icons;
    std::map<std::string, Platform::Rect> elementStyles; // borders applied per element name
    Platform::Vector2 sliderClickPos{0, 0};
    int sliderDraggingId = kNoSliderDrag;
    float sliderOriginalValue = kNoSliderValue;
    bool change = false;
    bool lastChange = false;
    float fieldSize = 0.5f;
    float sliderSize = 0.5f;
    bool monitorChange = true;
    bool markup = false;
    bool useEvent = false;
    bool disabled = false;
    int fontSize = 11;
    int iconOffset = 4;
    bool dragChange = false;
    bool slider = false;
    bool delayed = false;
    DragState dragState = DragState::Pressed;
    Platform::Rect dragRect;
    Platform::Vector2 dragPos{0, 0};
    Platform::Vector2 dragDelta{0, 0};
    Platform::Vector2 dragOffset{0, 0};
    DragSide dragSide = DragSide::right;
    Platform::Rect dragInitialRect;

    std::vector<Placed> placed;
    // The font size the last label was drawn at.
    int lastFontSize = 0;

    static inline int dragId = kNoDrag;
    static inline Platform::Rect toolbarRect{};

private:
    void Place(const std::string& kind, Platform::Rect rect, const std::string& text = "", const std::string& icon = "",
               const std::string& tooltip = "");
    void RaiseBeforeChange();
    // After a field's value control: marks, undo and the change protocol.
    template <class T> T Edited(const T& src, const T& edited, bool monitor);
    // A value field of any kind: its rect, the value area, the host's control and the limits, then Edited.
    template <class T, class Control, class Limit>
    T ValueField(const T& src, const std::string& label, Platform::Rect rect, Val fieldSizeArg, Val monitor,
                 Control control, Limit limit);
    template <class T>
    void MoveSelected(std::vector<T>& layers, int& selected, Platform::Rect rect, int step, bool shownReversed,
                      const std::function<void(int, int)>& onSwitch);
    Platform::Rect ValueArea(Platform::Rect rect, const std::string& label, Val fieldSizeArg);
    Platform::Vector2 Mouse() const { return event ? event->mousePosition : Platform::Vector2{}; }

    Platform::GUIEvent* event = nullptr;
    LayoutGui* gui = nullptr;
    int m_NextId = 1;
    std::mutex m_ChangeLock;
    std::vector<std::pair<int, ChangeAction>> m_BeforeChange;
    int m_NextChangeId = 1;
};

// ---- array buttons ----

template <class T>
void Layout::DrawArrayAdd(std::vector<T>& layers, int& selected, Platform::Rect rect, bool reverse,
                          const std::function<T()>& createElement, const std::function<void(int)>& onAdded) {
    if (Button("", rect, false, Val{}, "Add", "Add new array element")) {
        RaiseBeforeChange();
        layers.push_back(createElement ? createElement() : T{});
        if (selected < 0) {
            if (onAdded)
                onAdded(static_cast<int>(layers.size()) - 1);
        } else {
            if (reverse)
                selected += 1;
            if (onAdded)
                onAdded(selected);
            selected = static_cast<int>(layers.size()) - 1;
        }
        change = lastChange = false;
    }
}

template <class T>
void Layout::DrawArrayRemove(std::vector<T>& layers, int& selected, Platform::Rect rect, bool reverse,
                             const std::function<void(int)>& onBeforeRemove,
                             const std::function<void(int)>& onRemoved) {
    const bool none = selected == -1;
    if (none)
        selected = static_cast<int>(layers.size()) - 1;
    if (Button("", rect, false, Val{}, "Remove", "Remove element") && selected >= 0 &&
        selected < static_cast<int>(layers.size())) {
        RaiseBeforeChange();
        const int index = selected;
        if (onBeforeRemove)
            onBeforeRemove(index);
        layers.erase(layers.begin() + index);
        if (onRemoved)
            onRemoved(index);
        if (reverse)
            selected -= 1;
        selected = std::clamp(selected, 0, std::max(static_cast<int>(layers.size()) - 1, 0));
        change = lastChange = false;
    }
    if (none)
        selected = -1;
}

template <class T>
void Layout::MoveSelected(std::vector<T>& layers, int& selected, Platform::Rect rect, int step, bool shownReversed,
                          const std::function<void(int, int)>& onSwitch) {
    // Lists shown last element first name the direction as it looks.
    const bool looksUp = (step < 0) != shownReversed;
    const int target = selected + step;
    if (Button("", rect, false, Val{}, looksUp ? "Up" : "Down",
               std::string("Move selected ") + (looksUp ? "up" : "down")) &&
        selected >= 0 && selected < static_cast<int>(layers.size()) && target >= 0 &&
        target < static_cast<int>(layers.size())) {
        RaiseBeforeChange();
        std::swap(layers[static_cast<std::size_t>(selected)], layers[static_cast<std::size_t>(target)]);
        const int old = selected;
        selected = target;
        if (onSwitch)
            onSwitch(old, selected);
        change = lastChange = false;
    }
}

template <class T>
void Layout::DrawArrayDown(std::vector<T>& layers, int& selected, Platform::Rect rect, bool dispUp,
                           const std::function<void(int, int)>& onSwitch) {
    MoveSelected(layers, selected, rect, 1, dispUp, onSwitch);
}

template <class T>
void Layout::DrawArrayUp(std::vector<T>& layers, int& selected, Platform::Rect rect, bool dispDown,
                         const std::function<void(int, int)>& onSwitch) {
    MoveSelected(layers, selected, rect, -1, dispDown, onSwitch);
}

} // namespace FoliageGraph
