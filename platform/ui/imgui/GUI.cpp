/*
 * Implements immediate-mode controls on the state of the running pass. A control moves its
 * rectangle to screen coordinates through the top of the group stack, reacts to the current event,
 * and records a draw command if the pass is Repaint. A press survives between passes in hotControl
 * and text focus in keyboardControl, both matched by ids handed out in call order, so callbacks
 * need to make the same control calls from pass to pass. Areas and scroll views push a group that
 * the matching End call pops, while a window pushes and pops its own.
 */
#include "platform/ui/imgui/GUI.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/log/Log.h"
#include "platform/text/Utf.h"
#include "platform/ui/imgui/detail/GUIContext.h"

namespace Platform {
namespace {

using detail::GUIGroup;
using detail::GUIState;

// Hands out the live state by reference, so events used and groups pushed here are seen by later
// controls in the pass.
GUIState& PassState() {
    auto* context = detail::TryGUIContext();
    if (!context || !context->gui.inPass)
        throw std::logic_error(GUI::kOutsidePass);
    return context->gui;
}

Rect ToScreen(const GUIState& gui, const Rect& r) {
    // Offsets are stored in screen coordinates when a group is pushed, so only the top one is
    // added, not the sum of the stack. The base group that RunPass pushes keeps back() valid.
    const auto& top = gui.groups.back();
    return {r.x + top.offset.x, r.y + top.offset.y, r.width, r.height};
}

bool Contains(const Rect& r, Vector2 p) {
    // Right and bottom edges are excluded: a rectangle at x 0 with width 10 contains 9.5 but not
    // 10, so two touching buttons never both claim a point.
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x);
    float y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width);
    float y1 = std::min(a.y + a.height, b.y + b.height);
    // Rectangles that do not overlap give a zero size instead of a negative one, which Contains
    // then rejects for every point and Record skips.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The pointer is over the visible part of `screen`.
bool Hit(const GUIState& gui, const Rect& screen) {
    auto p = gui.current.mousePosition;
    return Contains(gui.groups.back().clip, p) && Contains(screen, p);
}

// Callers fill this by position, as in {id, pressed, on, focused}, so changing the field order
// changes their meaning.
struct DrawFlags {
    int controlId = 0;
    bool pressed = false;
    bool on = false;
    bool focused = false;
};

void Record(GUIState& gui, GUIDrawKind kind, const Rect& screen, std::string_view text, const GUIStyle& style,
            DrawFlags flags = {}) {
    // Controls call this in every pass; the check here is what keeps event passes from drawing.
    if (gui.current.type != GUIEventType::Repaint)
        return;
    auto visible = Intersect(gui.groups.back().clip, screen);
    if (visible.width <= 0 || visible.height <= 0)
        return; // scrolled or clipped out of sight
    GUIDrawCommand command;
    command.kind = kind;
    // The whole rectangle is kept even when only part of it is visible; clipping decides only
    // whether there is a command.
    command.rect = screen;
    command.text = std::string(text);
    command.style = style;
    command.state = flags.pressed ? style.active : style.normal;
    command.controlId = flags.controlId;
    command.pressed = flags.pressed;
    command.on = flags.on;
    command.focused = flags.focused;
    gui.building.push_back(std::move(command));
}

// Press-and-release handling shared by buttons and toggles. True when a click completes on the control.
bool Clicked(GUIState& gui, const Rect& screen, int id) {
    auto& e = gui.current;
    switch (e.type) {
    case GUIEventType::MouseDown:
        if (e.button == 0 && Hit(gui, screen)) {
            // The id is remembered across passes, so the release can be matched to this press.
            // Using the event stops a later overlapping control from taking the same press.
            gui.hotControl = id;
            e.Use();
        }
        return false;
    case GUIEventType::MouseDrag:
        if (gui.hotControl == id)
            e.Use();
        return false;
    case GUIEventType::MouseUp:
        if (e.button == 0 && gui.hotControl == id) {
            // The hold ends wherever the pointer is released, but only a release over the visible
            // part counts as a click.
            gui.hotControl = 0;
            bool inside = Hit(gui, screen);
            e.Use();
            return inside;
        }
        return false;
    default:
        return false;
    }
}

void PushGroup(GUIState& gui, const Rect& screen, Vector2 contentOrigin, bool scrollView) {
    // Intersecting with the parent's clip makes the top clip cover all enclosing groups, so Hit
    // needs to test just one.
    gui.groups.push_back(GUIGroup{contentOrigin, Intersect(gui.groups.back().clip, screen), scrollView});
}

void PopGroup(GUIState& gui, bool scrollView, const char* what) {
    // The base screen group is never popped, and the scrollView flag keeps EndArea from closing a
    // scroll view or the reverse.
    if (gui.groups.size() <= 1 || gui.groups.back().scrollView != scrollView)
        throw std::logic_error(std::string(what) + " does not match an open " +
                               (scrollView ? "BeginScrollView" : "BeginArea"));
    gui.groups.pop_back();
}

std::size_t CodePoints(std::string_view text) {
    // Every code point has exactly one byte that is not a continuation byte, so "é", two bytes
    // long, counts as 1.
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return !Utf::IsUtf8Continuation(static_cast<unsigned char>(c)); }));
}

void PopCodePoint(std::string& text) {
    while (!text.empty()) {
        // Bytes are removed from the end until a lead byte has gone: for "é" the continuation byte
        // goes first, then the lead byte, and the loop stops.
        bool continuation = Utf::IsUtf8Continuation(static_cast<unsigned char>(text.back()));
        text.pop_back();
        if (!continuation)
            return;
    }
}

bool Printable(const std::string& character) {
    if (character.empty())
        return false;
    auto lead = static_cast<unsigned char>(character[0]);
    // Rejects ASCII control characters and DEL by the first byte; lead bytes of multi-byte
    // characters are 0x80 or more and pass.
    return lead >= 0x20 && lead != 0x7F;
}

} // namespace

int GUI::AddCallback(const std::shared_ptr<Behaviour>& owner, std::function<void()> onGUI) {
    if (!owner)
        throw std::invalid_argument("GUI::AddCallback: the owner is null");
    if (!onGUI)
        throw std::invalid_argument("GUI::AddCallback: the callback is empty");
    auto& gui = detail::EnsureGUIContext().gui;
    int id = gui.nextCallbackId++;
    gui.callbacks.push_back({id, owner, std::move(onGUI)});
    return id;
}

bool GUI::RemoveCallback(int id) {
    auto* context = detail::TryGUIContext();
    if (!context)
        return false;
    return std::erase_if(context->gui.callbacks, [id](const detail::GUICallbackEntry& e) { return e.id == id; }) > 0;
}

bool GUI::InPass() {
    auto* context = detail::TryGUIContext();
    return context && context->gui.inPass;
}

GUIEvent& GUI::CurrentEvent() {
    return PassState().current;
}

void GUI::Box(const Rect& position, std::string_view text) {
    Box(position, text, PassState().skin.box);
}

void GUI::Box(const Rect& position, std::string_view text, const GUIStyle& style) {
    auto& gui = PassState();
    Record(gui, GUIDrawKind::Box, ToScreen(gui, position), text, style);
}

void GUI::Label(const Rect& position, std::string_view text) {
    Label(position, text, PassState().skin.label);
}

void GUI::Label(const Rect& position, std::string_view text, const GUIStyle& style) {
    auto& gui = PassState();
    Record(gui, GUIDrawKind::Label, ToScreen(gui, position), text, style);
}

bool GUI::Button(const Rect& position, std::string_view text) {
    return Button(position, text, PassState().skin.button);
}

bool GUI::Button(const Rect& position, std::string_view text, const GUIStyle& style) {
    auto& gui = PassState();
    // An id is taken in every pass, even if the control is clipped away, because skipping one
    // would shift the ids of the controls after it.
    int id = gui.nextControlId++;
    auto screen = ToScreen(gui, position);
    bool clicked = Clicked(gui, screen, id);
    Record(gui, GUIDrawKind::Button, screen, text, style, {id, gui.hotControl == id});
    return clicked;
}

bool GUI::Toggle(const Rect& position, bool value, std::string_view text) {
    return Toggle(position, value, text, PassState().skin.toggle);
}

bool GUI::Toggle(const Rect& position, bool value, std::string_view text, const GUIStyle& style) {
    auto& gui = PassState();
    int id = gui.nextControlId++;
    auto screen = ToScreen(gui, position);
    // The flip happens in the MouseUp pass, where nothing is drawn. The caller has to store the
    // returned value and pass it back for the Repaint pass to show it.
    if (Clicked(gui, screen, id))
        value = !value;
    Record(gui, GUIDrawKind::Toggle, screen, text, style, {id, gui.hotControl == id, value});
    return value;
}

std::string GUI::TextField(const Rect& position, std::string_view text, int maxLength) {
    return TextField(position, text, PassState().skin.textField, maxLength);
}

std::string GUI::TextField(const Rect& position, std::string_view text, const GUIStyle& style, int maxLength) {
    auto& gui = PassState();
    int id = gui.nextControlId++;
    auto screen = ToScreen(gui, position);
    std::string result(text);
    auto& e = gui.current;
    if (e.type == GUIEventType::MouseDown && e.button == 0 && Hit(gui, screen)) {
        gui.keyboardControl = id;
        e.Use();
    } else if (e.type == GUIEventType::KeyDown && gui.keyboardControl == id) {
        if (e.keyCode == KeyCode::Backspace) {
            // An empty text stays empty, and the key is still used.
            PopCodePoint(result);
        } else if (e.keyCode == KeyCode::Return || e.keyCode == KeyCode::Escape) {
            gui.keyboardControl = 0;
        } else if (Printable(e.character) && (maxLength < 0 || CodePoints(result) + CodePoints(e.character) <=
                                                                   static_cast<std::size_t>(maxLength))) {
            // The limit counts code points: with maxLength 5, "abcd" accepts "é" and then refuses
            // more. A text that is already too long is not cut.
            result += e.character;
        }
        // The focused field uses every KeyDown, including refused characters, so later controls do
        // not react to it.
        e.Use();
    }
    Record(gui, GUIDrawKind::TextField, screen, result, style, {id, false, false, gui.keyboardControl == id});
    return result;
}

Rect GUI::Window(int id, const Rect& position, const std::function<void(int)>& contents, std::string_view title) {
    auto& gui = PassState();
    auto screen = ToScreen(gui, position);
    // The command carries the caller's window id, which does not come from nextControlId and may
    // equal a control's id.
    Record(gui, GUIDrawKind::Window, screen, title, gui.skin.window, {id});
    PushGroup(gui, screen, {screen.x, screen.y}, false);
    const auto depth = gui.groups.size();
    if (contents)
        contents(id);
    // Groups the contents left open are dropped here, so controls after the window keep the right
    // offset and clip. If the contents throw, this is skipped and RunPass clears the stack.
    if (gui.groups.size() != depth) {
        Log::Error(kUnclosedGroup);
        gui.groups.resize(depth);
    }
    gui.groups.pop_back();
    return position;
}

void GUI::BeginArea(const Rect& position) {
    auto& gui = PassState();
    auto screen = ToScreen(gui, position);
    PushGroup(gui, screen, {screen.x, screen.y}, false);
}

void GUI::EndArea() {
    PopGroup(PassState(), false, "GUI::EndArea");
}

Vector2 GUI::BeginScrollView(const Rect& position, Vector2 scrollPosition, const Rect& viewRect) {
    auto& gui = PassState();
    auto screen = ToScreen(gui, position);
    auto& e = gui.current;
    // A drag that began inside the view scrolls it, wherever the pointer is now.
    if (e.type == GUIEventType::MouseDrag && gui.hotControl == 0 &&
        Contains(gui.groups.back().clip, gui.pressPosition) && Contains(screen, gui.pressPosition)) {
        // Dragging down by 10 moves a scroll position of 30 to 20. An outer view runs first and
        // uses the drag, so a nested view does not scroll as well.
        scrollPosition = scrollPosition - e.delta; // content follows the finger
        e.Use();
    }
    auto clampAxis = [](float value, float low, float high) {
        // NaN would pass through std::clamp unchanged, so non-finite values go to the start of the
        // content.
        if (!std::isfinite(value))
            return low;
        // std::clamp requires low not to exceed high, which fails when the content is smaller than
        // the viewport; the view then stays at low.
        return std::clamp(value, low, std::max(low, high));
    };
    // Content from 0 to 500 in a viewport of 200 scrolls from 0 to 300.
    scrollPosition.x = clampAxis(scrollPosition.x, viewRect.x, viewRect.x + viewRect.width - position.width);
    scrollPosition.y = clampAxis(scrollPosition.y, viewRect.y, viewRect.y + viewRect.height - position.height);
    Record(gui, GUIDrawKind::ScrollView, screen, {}, gui.skin.scrollView);
    // With the viewport at y 50 and a scroll of 30, content y 0 lands at screen y 20 and content y
    // 30 at the viewport's top edge.
    PushGroup(gui, screen, {screen.x - scrollPosition.x, screen.y - scrollPosition.y}, true);
    return scrollPosition;
}

void GUI::EndScrollView() {
    PopGroup(PassState(), true, "GUI::EndScrollView");
}

GUISkin& GUI::Skin() {
    return detail::EnsureGUIContext().gui.skin;
}

int GUI::GetControlID() {
    return PassState().nextControlId++;
}

int GUI::HotControl() {
    auto* context = detail::TryGUIContext();
    return context ? context->gui.hotControl : 0;
}

int GUI::KeyboardControl() {
    auto* context = detail::TryGUIContext();
    return context ? context->gui.keyboardControl : 0;
}

const std::vector<GUIDrawCommand>& GUI::DrawCommands() {
    // Static, so the returned reference stays valid when there is no context.
    static const std::vector<GUIDrawCommand> none;
    auto* context = detail::TryGUIContext();
    // This list is replaced after the Repaint pass ends, so a callback reading it while drawing
    // still sees the previous one.
    return context ? context->gui.drawn : none;
}

} // namespace Platform
