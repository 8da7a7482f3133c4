// platform/ui/imgui/GUI.h
//
// GUI — the immediate-mode interface: controls are drawn (and report their clicks) by calling functions
// during a GUI pass, with nothing kept between frames but the caller's own state.
//
// Taking part: a behaviour registers a GUI callback, usually in its Awake:
//     m_guiId = GUI::AddCallback(std::static_pointer_cast<Behaviour>(shared_from_this()), [this] { OnGUI(); });
// and may remove it with GUI::RemoveCallback(m_guiId). The callback runs in every GUI pass while its owner is
// active and enabled, in the order of registration; once the owner is destroyed the entry is dropped. A
// throwing callback is logged at exception level and the pass goes on with the next one.
//
// The GUI phase is a system at the back of PostLateUpdate ("GUI"): for each pointer and key event of the
// frame, as Platform::Input reports it (see platform/input/Input.h), one pass with that event, then one
// Repaint pass. Controls handle input in event passes and draw in the Repaint pass, which records a draw
// command per drawn control; DrawCommands() is the list of the frame's Repaint pass, so a test inspects
// what was on screen. The GUI only reads input; the input step advances it.
//
// A button is clicked when the primary pointer goes down inside it and comes up inside it again (it holds
// the "hot control" in between); a pointer release ends any hold after its pass. Rectangles are GUI pixels
// from the top-left corner; inside an area, window or scroll view they are relative to its content, and
// input outside the visible part of a scroll view or area is not seen by the controls in it.
//
// Control functions called outside a GUI pass throw std::logic_error; an area or scroll view left open at
// the end of a callback is closed and logged as an error.
// Threads: main thread only.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/imgui/GUIEvent.h"
#include "platform/ui/imgui/GUISkin.h"
#include "platform/ui/imgui/GUIStyle.h"

namespace Platform {

enum class GUIDrawKind { Box, Label, Button, Toggle, TextField, Window, ScrollView };

struct GUIDrawCommand {
    GUIDrawKind kind = GUIDrawKind::Box;
    // Screen rectangle in GUI pixels (offsets of enclosing areas applied).
    Rect rect;
    std::string text;
    GUIStyle style;
    // The style state drawn: `active` while the control is held down, else `normal`.
    GUIStyleState state;
    int controlId = 0;
    bool pressed = false; // held down by the pointer
    bool on = false;      // a toggle's value
    bool focused = false; // a text field with the keyboard focus
};

class GUI {
public:
    static constexpr const char* kSystemName = "GUI";
    static constexpr const char* kOutsidePass = "GUI functions can only be called from a GUI callback";
    static constexpr const char* kUnclosedGroup = "GUI: an area, window or scroll view was left open by a GUI callback";

    // Registry. `owner` must be non-null and `onGUI` non-empty (std::invalid_argument). Needs an engine.
    static int AddCallback(const std::shared_ptr<Behaviour>& owner, std::function<void()> onGUI);
    // False when no callback has this id.
    static bool RemoveCallback(int id);

    static bool InPass();
    // The event of the current pass (std::logic_error outside a pass).
    static GUIEvent& CurrentEvent();

    static void Box(const Rect& position, std::string_view text);
    static void Box(const Rect& position, std::string_view text, const GUIStyle& style);
    static void Label(const Rect& position, std::string_view text);
    static void Label(const Rect& position, std::string_view text, const GUIStyle& style);
    // True in the pass in which a click on it completes.
    static bool Button(const Rect& position, std::string_view text);
    static bool Button(const Rect& position, std::string_view text, const GUIStyle& style);
    // `value`, flipped in the pass in which a click on it completes.
    static bool Toggle(const Rect& position, bool value, std::string_view text);
    static bool Toggle(const Rect& position, bool value, std::string_view text, const GUIStyle& style);
    // A single-line field: a press inside gives it the keyboard focus; then typed characters are appended
    // (up to `maxLength` code points when >= 0), Backspace removes the last one, Return or Escape ends the
    // focus. Returns the edited text.
    static std::string TextField(const Rect& position, std::string_view text, int maxLength = -1);
    static std::string TextField(const Rect& position, std::string_view text, const GUIStyle& style,
                                 int maxLength = -1);

    // A window box with `title`; `contents(id)` draws inside it, relative to its rectangle. Returns the
    // rectangle (windows here are not dragged).
    static Rect Window(int id, const Rect& position, const std::function<void(int)>& contents, std::string_view title);
    // Controls until EndArea are placed relative to `position` and clipped to it.
    static void BeginArea(const Rect& position);
    static void EndArea();
    // A viewport `position` onto the content rectangle `viewRect`, scrolled by `scrollPosition`; a drag that
    // starts inside it on no control scrolls it. Returns the scroll position, kept within the content.
    static Vector2 BeginScrollView(const Rect& position, Vector2 scrollPosition, const Rect& viewRect);
    static void EndScrollView();

    // Default styles of the current engine. Needs an engine.
    static GUISkin& Skin();
    // A fresh control id of the current pass (1, 2, ... in call order, so a control keeps its id from pass to pass
    // while the callbacks call the same controls); for controls drawn by a caller's own code. std::logic_error
    // outside a pass.
    static int GetControlID();
    // The control holding the pointer (0: none) and the control with the keyboard focus (0: none).
    static int HotControl();
    static int KeyboardControl();
    // Draw commands of the last completed Repaint pass (empty without an engine).
    static const std::vector<GUIDrawCommand>& DrawCommands();
};

} // namespace Platform
