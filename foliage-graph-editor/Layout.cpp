/*
 * Lays out and runs an immediate-mode editor view. BeginEvent must come first for each GUI event:
 * it sets the event, the host and the markup flag, under which controls only take up space. Par
 * opens a row, Inset cuts cells from it, and controls without a rectangle do both through
 * AutoRect. Value fields go through ValueField and Edited, which record undo names and raise
 * change actions. The undo lists are shared by the whole process behind one lock; the remaining
 * state belongs to the Layout object.
 */
#include "foliage-graph-editor/Layout.h"

#include <cmath>

namespace FoliageGraph {

namespace {

std::mutex& UndoLock() {
    static std::mutex lock;
    return lock;
}

// The reference is used only while UndoLock is held, as Record and Fetch do.
std::vector<std::string>& UndoList() {
    static std::vector<std::string> list;
    return list;
}

std::vector<std::string>& RedoList() {
    static std::vector<std::string> list;
    return list;
}

// The edges count as inside on all four sides.
bool Inside(Platform::Rect r, Platform::Vector2 p) {
    return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

bool IsRelease(const Platform::GUIEvent* e) {
    return e && e->RawType() == Platform::GUIEventType::MouseUp;
}

} // namespace

void UndoHistory::Record(const std::string& name) {
    std::lock_guard lock(UndoLock());
    UndoList().push_back(name);
    // A new edit makes the redo entries meaningless, so they go in the same locked step.
    RedoList().clear();
}

std::pair<std::vector<std::string>, std::vector<std::string>> UndoHistory::Fetch() {
    std::lock_guard lock(UndoLock());
    // Hands both lists to the caller and leaves them empty. Doing it under one lock means that a
    // record made at the same time is either in this result or in the next one.
    return {std::exchange(UndoList(), {}), std::exchange(RedoList(), {})};
}

void Layout::BeginEvent(Platform::GUIEvent* current, LayoutGui* host) {
    event = current;
    gui = host;
    // Drag fields are numbered in drawing order, so restarting at 1 gives a field the same number
    // in each event as long as the order stays the same. A running drag is recognised by that
    // number.
    m_NextId = 1;
    markup = current && current->type == Platform::GUIEventType::Layout;
}

void Layout::Place(const std::string& kind, Platform::Rect rect, const std::string& text, const std::string& icon,
                   const std::string& tooltip) {
    placed.push_back({kind, rect, ToDisplay(rect), text, icon, tooltip});
}

// ---- cursor ----

void Layout::Par(Val height, Val marginArg, Val padding) {
    height.Verify(static_cast<float>(lineHeight));
    marginArg.Verify(static_cast<float>(margin));
    padding.Verify(static_cast<float>(verticalPadding));
    const int h = height.I(), m = marginArg.I(), p = padding.I();
    // The new row starts below the previous one. With the old row ending at 56, a height of 18 and
    // a padding of 2 give y = 58 and a row height of 16, so it ends at 74, exactly 18 further
    // down.
    cursor = {field.x + static_cast<float>(m), cursor.y + cursor.height + static_cast<float>(p), 0,
              static_cast<float>(h - p)};
    // The field only grows to take in the row; it never shrinks here.
    field.height = std::max(field.height, cursor.y + cursor.height);
}

Platform::Rect Layout::Inset(Val width, Val marginArg, Val rightMarginArg, Val padding) {
    width.Verify(1.0f);
    marginArg.Verify(static_cast<float>(margin));
    rightMarginArg.Verify(static_cast<float>(rightMargin));
    padding.Verify(static_cast<float>(verticalPadding));
    float w = width.F();
    // Widths up to 1 are shares of the field without its margins, larger ones are plain units. In
    // a field 200 wide with margins of 10 on both sides, 0.5 becomes 90. The limit sits slightly
    // above 1 so that a rounded 1 still means the full width.
    if (w < 1.0001f)
        w *= field.width - static_cast<float>(marginArg.I()) - static_cast<float>(rightMarginArg.I());
    // The cursor moves by the full width while the cell is narrower by the padding, which leaves
    // the gap before the next cell. A width of 90 with a padding of 2 gives a cell of 88, and the
    // next cell starts 90 further on.
    cursor.x += w;
    lastRect = {cursor.x - w, field.y + cursor.y, w - static_cast<float>(padding.I()), cursor.height};
    return lastRect;
}

Platform::Rect Layout::ParInset(Val height, Val width, Val marginArg, Val rightMarginArg, Val verticalPaddingArg,
                                Val horizontalPaddingArg) {
    Par(height, marginArg, verticalPaddingArg);
    return Inset(width, marginArg, rightMarginArg, horizontalPaddingArg);
}

Platform::Rect Layout::AutoRect(Platform::Rect rect) {
    // A rectangle smaller than 0.9 both ways means that none was given. The control then takes a
    // full-width row of its own, which moves the cursor.
    if (rect.width < 0.9f && rect.height < 0.9f) {
        Par();
        return Inset();
    }
    return rect;
}

// ---- view ----

void Layout::Zoom() {
    if (!event)
        return;
    float d = 0;
    // A wheel delta of 3 counts as one step, as does a drag of 15 units with the left button and
    // Control held.
    if (event->type == Platform::GUIEventType::ScrollWheel)
        d = event->delta.y / 3;
    else if (event->type == Platform::GUIEventType::MouseDrag && event->button == 0 && event->control)
        d = event->delta.y / 15;
    if (std::fabs(d) < 0.001f)
        return;
    // The step grows with the current zoom, so a notch changes the view by the same ratio at each
    // level. A positive delta zooms out. The change is then cut so that the result stops at the
    // limits.
    const float s = d * zoom * zoomStep;
    float c = -s;
    if (zoom + c > maxZoom)
        c = maxZoom - zoom;
    if (zoom + c < minZoom)
        c = minZoom - zoom;
    const float old = zoom;
    const float next = zoom + c;
    if (next >= minZoom && next <= maxZoom) {
        const Platform::Vector2 mouse = Mouse();
        // Keeps the point under the mouse in place. With the mouse at 110, scroll at 10, zoom 1
        // and a change of 0.5, scroll becomes -40; the point at 100 then shows at 100 * 1.5 - 40 =
        // 110 again.
        scroll = {scroll.x - (mouse.x - scroll.x) / old * c, scroll.y - (mouse.y - scroll.y) / old * c};
        zoom = next;
    }
}

void Layout::Scroll() {
    if (event && event->type == Platform::GUIEventType::MouseDrag &&
        (event->button == scrollButton || (event->button == 0 && event->alt)))
        scroll = scroll + event->delta;
}

void Layout::ScrollWheel(int step) {
    // One notch moves the view by step lines: a delta of 3 with a line height of 18 and a step of
    // 3 scrolls by 54.
    if (event && event->type == Platform::GUIEventType::ScrollWheel)
        scroll.y -= event->delta.y / 3 * static_cast<float>(lineHeight) * static_cast<float>(step);
}

void Layout::Focus(Platform::Vector2 point) {
    // Solves point * zoom + scroll = centre of the field. In a field 400 wide at zoom 2, the point
    // 50 needs a scroll of 100, because 50 * 2 + 100 = 200.
    scroll = {field.width * 0.5f - point.x * zoom, field.height * 0.5f - point.y * zoom};
}

// ---- change protocol ----

void Layout::RaiseBeforeChange() {
    // The list is copied under the lock and run outside it, so an action may add or remove actions
    // itself. Such changes take effect from the next raise.
    std::vector<std::pair<int, ChangeAction>> actions;
    {
        std::lock_guard lock(m_ChangeLock);
        actions = m_BeforeChange;
    }
    for (auto& [id, action] : actions)
        action();
}

void Layout::SetChange(bool changed) {
    if (changed) {
        // change stays set once something has changed, while lastChange tells only about the
        // latest control. Both are set before the actions run, so the actions can read them.
        change = lastChange = true;
        RaiseBeforeChange();
    } else {
        lastChange = false;
    }
}

int Layout::AddBeforeChange(ChangeAction action) {
    std::lock_guard lock(m_ChangeLock);
    m_BeforeChange.emplace_back(m_NextChangeId, std::move(action));
    // The number is the only handle for RemoveBeforeChange, so the caller has to keep it to take
    // the action out again.
    return m_NextChangeId++;
}

void Layout::RemoveBeforeChange(int id) {
    std::lock_guard lock(m_ChangeLock);
    // A number that is not in the list removes nothing.
    std::erase_if(m_BeforeChange, [id](const auto& entry) { return entry.first == id; });
}

// ---- controls ----

void Layout::Label(const std::string& label, Platform::Rect rect, Val size) {
    size.Verify(static_cast<float>(fontSize));
    rect = AutoRect(rect);
    // The font follows the zoom and is rounded to a whole size, halves going to the even neighbour
    // in the default rounding mode: 11 at zoom 0.5 is 5.5 and becomes 6.
    lastFontSize = static_cast<int>(std::nearbyint(zoom * size.F()));
    Place("Label", rect, label);
}

void Layout::DrawHead(const std::string& title) {
    Element("FMagic_Window_Header", {field.x, field.y, field.width, 16});
    Par(14);
    Platform::Rect cell = Inset(field.width);
    cell.height = 25;
    // Moves the title up as the view shrinks: by 2 at zoom 1 and by 5 at zoom 0.5. The size below
    // goes from 11 to 15 over the same range, so the title shrinks more slowly than the rest.
    cell.y -= (1 - zoom) * 6 + 2;
    Label(title, cell, 19 - 8 * zoom);
}

bool Layout::Button(const std::string& label, Platform::Rect rect, Val monitor, Val disabledArg,
                    const std::string& icon, const std::string& tooltip) {
    monitor.Verify(monitorChange);
    disabledArg.Verify(disabled || m_Lock);
    rect = AutoRect(rect);
    // Placed before the markup check, so that the measuring pass takes up the same space as the
    // real one.
    Place("Button", rect, label, icon, tooltip);
    if (markup)
        return false;
    // A disabled button never reaches the host, and without a host it counts as not pressed.
    const bool pressed = !static_cast<bool>(disabledArg) && gui && gui->Button(ToDisplay(rect), label);
    if (static_cast<bool>(monitor))
        SetChange(pressed);
    return pressed;
}

bool Layout::Toggle(bool src, const std::string& label, Platform::Rect rect, Val monitor) {
    monitor.Verify(monitorChange);
    rect = AutoRect(rect);
    // The box takes the left 20 units and the label gets what remains.
    const Platform::Rect box{rect.x, rect.y, 20, rect.height};
    Place("Toggle", box);
    Label(label, {rect.x + 20, rect.y, rect.width - 20, rect.height});
    if (markup)
        return src;
    const bool value = gui ? gui->Toggle(ToDisplay(box), src) : src;
    if (static_cast<bool>(monitor))
        SetChange(value != src);
    return value;
}

Platform::Rect Layout::ValueArea(Platform::Rect rect, const std::string& label, Val fieldSizeArg) {
    fieldSizeArg.Verify(fieldSize);
    // Without a label the value gets the whole width. With a label and a share of 0.4, a width of
    // 100 splits into 60 for the label and 40 for the value.
    const float share = label.empty() ? 1.0f : fieldSizeArg.F();
    const Platform::Rect labelRect{rect.x, rect.y, rect.width * (1 - share), rect.height};
    const Platform::Rect value{rect.x + rect.width * (1 - share), rect.y, rect.width * share, rect.height};
    // Labels vanish when the view is zoomed far out.
    if (!label.empty() && zoom > 0.3f)
        Place("FieldLabel", labelRect, label);
    Place("Field", value, label);
    return value;
}

// Compares the old and new value, records undo once per edit and reports the change. While a drag
// runs, m_UndoDirty stays set, so its many small changes make one record. Outside a drag it is
// cleared at once, and the next edit records again.
template <class T> T Layout::Edited(const T& src, const T& edited, bool monitor) {
    const bool differs = !(edited == src);
    if (differs && !m_UndoDirty) {
        if (undoObject)
            UndoHistory::Record(undoName);
        m_UndoDirty = true;
        // One record per discrete edit; a drag-change keeps the mark until its release.
        if (sliderOriginalValue == kNoSliderValue)
            m_UndoDirty = false;
    }
    if (monitor)
        SetChange(differs);
    return edited;
}

template <class T, class Control, class Limit>
T Layout::ValueField(const T& src, const std::string& label, Platform::Rect rect, Val fieldSizeArg, Val monitor,
                     Control control, Limit limit) {
    monitor.Verify(monitorChange);
    rect = AutoRect(rect);
    const Platform::Rect value = ValueArea(rect, label, fieldSizeArg);
    if (markup)
        return src;
    // control runs only when a host exists, which is why the callers' lambdas can use gui
    // unchecked. The limit applies without a host as well, so a value that starts outside its
    // range is pulled in and counts as an edit.
    return Edited(src, limit(gui ? control(ToDisplay(value)) : src), static_cast<bool>(monitor));
}

float Layout::Field(float src, const std::string& label, Platform::Rect rect, float min, float max, bool limit,
                    Val fieldSizeArg, Val monitor) {
    return ValueField(
        src, label, rect, fieldSizeArg, monitor, [&](Platform::Rect r) { return gui->FloatField(r, src); },
        [&](float v) { return limit ? std::clamp(v, min, max) : v; });
}

std::int32_t Layout::Field(std::int32_t src, const std::string& label, Platform::Rect rect, float min, float max,
                           bool limit, Val fieldSizeArg, Val monitor) {
    return ValueField(
        src, label, rect, fieldSizeArg, monitor, [&](Platform::Rect r) { return gui->IntField(r, src); },
        [&](std::int32_t v) {
            // Compared as doubles, which hold each 32-bit integer exactly; as a float, 16777217
            // would turn into 16777216.
            return limit ? static_cast<std::int32_t>(
                               std::clamp(static_cast<double>(v), static_cast<double>(min), static_cast<double>(max)))
                         : v;
        });
}

Platform::Vector2 Layout::Field(Platform::Vector2 src, const std::string& label, Platform::Rect rect, float min,
                                float max, bool limit, Val fieldSizeArg, Val monitor, float p1, float p2) {
    return ValueField(
        src, label, rect, fieldSizeArg, monitor, [&](Platform::Rect r) { return gui->VectorField(r, src); },
        [&](Platform::Vector2 v) {
            // The two axes have separate ranges: min to max for x, p1 to p2 for y.
            return limit ? Platform::Vector2{std::clamp(v.x, min, max), std::clamp(v.y, p1, p2)} : v;
        });
}

std::int32_t Layout::EnumField(std::int32_t src, const std::string& label, Platform::Rect rect) {
    return ValueField(
        src, label, rect, Val{}, Val{}, [&](Platform::Rect r) { return gui->Popup(r, src); },
        [](std::int32_t v) { return v; });
}

std::shared_ptr<Platform::Texture2D> Layout::Field(const std::shared_ptr<Platform::Texture2D>& src,
                                                   const std::string& label, Platform::Rect rect) {
    // Edited compares the pointers here, so choosing another texture object is an edit even if its
    // pixels are equal.
    return ValueField(
        src, label, rect, Val{}, Val{}, [&](Platform::Rect r) { return gui->TextureField(r, src); },
        [](std::shared_ptr<Platform::Texture2D> v) { return v; });
}

std::int32_t Layout::LayersField(std::int32_t src, const std::string& label, Platform::Rect rect) {
    if (label.empty())
        fieldSize = 1;
    return ValueField(
        src, label, rect, Val{}, Val{}, [&](Platform::Rect r) { return gui->LayersField(r, src); },
        [](std::int32_t v) { return v; });
}

float Layout::DragChangeField(float val, Platform::Rect sliderRect, float min, float max, float minStep) {
    const Platform::Rect display = ToDisplay(sliderRect);
    // Taken before the early return and in each event, so that the fields drawn later keep their
    // numbers.
    const int id = m_NextId++;
    Place("DragChange", sliderRect);
    if (!event)
        return val;
    if (event->type == Platform::GUIEventType::MouseDown && Inside(display, Mouse())) {
        // The press stores the start position and value; later events work from these, not from
        // the value passed in.
        sliderClickPos = Mouse();
        sliderOriginalValue = val;
        sliderDraggingId = id;
    }
    if (sliderDraggingId == id) {
        // Five units of mouse travel make one tick, and the cast drops the remainder on both
        // sides: 23 units give 4 ticks, and fewer than 5 leave the value alone.
        const auto ticks = static_cast<int>((Mouse().x - sliderClickPos.x) / 5);
        // Starting again from the original value in each event means that dragging back to the
        // start restores it.
        float v = sliderOriginalValue;
        for (int i = 0; i < std::abs(ticks); ++i) {
            // The step is chosen anew for each tick, so it changes as the value crosses a
            // threshold. From 9.8, three ticks upwards give 10, 10.5 and 11: one step of 0.2 and
            // two of 0.5.
            const float m = std::fabs(v);
            float step = m > 499.999f   ? 10
                         : m > 199.999f ? 5
                         : m > 99.999f  ? 2
                         : m > 39.999f  ? 1
                         : m > 9.999f   ? 0.5f
                         : m > 4.999f   ? 0.2f
                         : m > 1.99f    ? 0.1f
                         : m > 0.99f    ? 0.02f
                                        : 0.01f;
            step = std::max(step, minStep);
            v += ticks > 0 ? step : -step;
            // Rounding to four decimals after each tick keeps float errors from adding up over a
            // long drag.
            v = static_cast<float>(std::nearbyint(static_cast<double>(v) * 10000.0) / 10000.0);
            v = std::clamp(v, min, max);
        }
        val = v;
    }
    if (IsRelease(event)) {
        sliderDraggingId = kNoSliderDrag;
        sliderOriginalValue = kNoSliderValue;
        // Ends the single undo record of the drag, so that the next edit makes its own.
        m_UndoDirty = false;
    }
    return val;
}

float Layout::StepRound(float src) {
    const float m = std::fabs(src);
    const float scale = m < 1 ? 1000.0f : m < 10 ? 100.0f : m < 100 ? 10.0f : 1.0f;
    // Cuts towards zero to about three significant digits: 12.34 becomes 12.3, 0.1234 becomes
    // 0.123 and -1.239 becomes -1.23.
    return std::trunc(src * scale) / scale;
}

// ---- icons ----

std::shared_ptr<Platform::Texture2D> Layout::GetIcon(const std::string& name) {
    // Asking for an unknown name adds an empty entry and returns null, so the map also lists the
    // icons that drawing has asked for. Icon and Element call this for that effect alone.
    const auto [at, fresh] = icons.try_emplace(name);
    return fresh ? nullptr : at->second;
}

std::string Layout::AnimatedIconName(const std::string& name, int frames, int seconds, int milliseconds) {
    if (frames <= 0)
        return name;
    // Plays five frames a second, numbered from 1. At 2 seconds and 400 milliseconds t is 12, so
    // with 8 frames the number is 12 mod 8 + 1 = 5 and the name ends in "05".
    const double t = seconds * 5.0 + milliseconds * 5.0 / 1000.0;
    const int frame = static_cast<int>(std::fmod(t, frames)) + 1;
    return name + (frame < 10 ? "0" : "") + std::to_string(frame);
}

void Layout::Icon(const std::string& name, Platform::Rect rect, IconAligment, IconAligment) {
    GetIcon(name);
    Place("Icon", rect, "", name);
}

void Layout::Element(const std::string& name, Platform::Rect rect, Platform::Rect offset) {
    GetIcon(name);
    elementStyles.try_emplace(name);
    Platform::Rect display = ToDisplay(rect);
    // The offset widens the box outwards, with x, y, width and height as its left, top, right and
    // bottom borders. It is added after the conversion to display units, so it does not scale with
    // the zoom; Place would convert the rectangle without it.
    display = {display.x - offset.x, display.y - offset.y, display.width + offset.x + offset.width,
               display.height + offset.y + offset.height};
    placed.push_back({"Element", rect, display, "", name, ""});
}

// ---- blocks ----

Platform::Rect Layout::GetBackgroundRect(const std::function<void(Layout&)>& onGUI, bool fullWidth) {
    const Platform::Rect startCursor = cursor;
    const int m = margin, rm = rightMargin;
    const bool wasMarkup = markup;
    const std::size_t placedBefore = placed.size();
    // Runs the content with markup on, so its controls move the cursor but leave the host and the
    // values alone. The callback runs again for the real drawing and must lay out the same rows
    // both times.
    markup = true;
    onGUI(*this);
    markup = wasMarkup;
    Par(0, 0);
    Platform::Rect r{startCursor.x, startCursor.y + field.y, cursor.x - startCursor.x,
                     cursor.y + cursor.height - startCursor.y};
    // The measured width is only how far the cursor moved, so a full-width background takes its
    // sides from the field.
    if (fullWidth) {
        r.x = field.x;
        r.width = field.width;
    }
    cursor = startCursor;
    margin = m;
    rightMargin = rm;
    placed.resize(placedBefore); // the measurement leaves no trace
    return r;
}

void Layout::DrawLayer(const std::function<void(Layout&, bool, int)>& onGUI, int& selectedNum, int num,
                       int heightSpacing, int widthOffset) {
    Par(0);
    const bool selected = selectedNum == num;
    // The content is measured first because the background has to be placed before it. The spacing
    // rows here match those around the real drawing below; otherwise the background would not fit.
    Platform::Rect back = GetBackgroundRect([&](Layout& l) {
        l.Par(heightSpacing, 0);
        onGUI(l, selected, num);
        l.Par(heightSpacing, 0);
    });
    // Moving the left side in and taking twice the offset off the width narrows the background
    // equally on both sides.
    back.x += static_cast<float>(widthOffset);
    back.width -= 2.0f * static_cast<float>(widthOffset);
    placed.push_back({selected ? "LayerSelected" : "Layer", back, ToDisplay(back), std::to_string(num), "", ""});
    // The content below is still drawn with the selected flag worked out earlier; the new choice
    // shows from the next pass. The markup check keeps a surrounding measurement from selecting.
    if (!markup && event && event->type == Platform::GUIEventType::MouseDown && Inside(ToDisplay(back), Mouse()))
        selectedNum = num;
    const bool savedChange = change;
    // Cleared so that lastChange ends up telling whether this layer changed. The earlier mark is
    // merged back afterwards, so a change made before this layer is not lost.
    change = false;
    Par(heightSpacing, 0);
    onGUI(*this, selected, num);
    Par(heightSpacing, 0);
    Par(0, 0);
    lastChange = change;
    change = savedChange || change;
}

// ---- drag and drop ----

bool Layout::DragDrop(Platform::Rect initialRect, int id, const DragAction& onDrag, const DragAction& onPress,
                      const DragAction& onRelease) {
    if (!event || Inside(toolbarRect, Mouse()))
        return false;
    // Works in the layout's own units, so a drag follows the mouse at different zoom levels.
    const Platform::Vector2 m = ToInternal(Mouse());
    // Dragging is the assumption for the item that holds the drag; a press or release in the same
    // event overrides it below.
    if (dragId == id)
        dragState = DragState::Drag;
    if (event->type == Platform::GUIEventType::MouseDown && event->button == 0 && Inside(initialRect, m)) {
        // Remembers where the item was grabbed. With its left side at 100 and the mouse at 110 the
        // offset is -10, so moving the mouse to 150 puts the item at 140 without a jump.
        dragOffset = {initialRect.x - m.x, initialRect.y - m.y};
        dragId = id;
        dragState = DragState::Pressed;
    }
    if (IsRelease(event) && dragId == id)
        dragState = DragState::Released;
    if (dragId != id)
        return false;
    // The difference has to be taken before the old position is overwritten.
    dragDelta = m - dragPos;
    dragPos = m;
    dragRect = {m.x + dragOffset.x, m.y + dragOffset.y, initialRect.width, initialRect.height};
    const DragAction& action = dragState == DragState::Pressed ? onPress
                               : dragState == DragState::Drag  ? onDrag
                                                               : onRelease;
    if (action)
        action(dragPos, dragRect);
    // Freed only after the release action has run, so the action still sees which item was
    // dragged. The call returns true for the release event too.
    if (dragState == DragState::Released)
        dragId = kNoDrag;
    return true;
}

} // namespace FoliageGraph
