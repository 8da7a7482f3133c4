/*
 * Creates the GUI state on first need and runs the GUI phase each frame. The phase drops callbacks
 * with dead owners, turns the frame's input into GUI events, and runs a pass for each, ending with
 * Repaint so that drawing reflects what the events changed. The registered system owns the context
 * and s_context only observes it, so the state ends with the system. Hot control, keyboard focus
 * and press position carry over between passes, while control ids and groups start afresh.
 */
#include "platform/ui/imgui/detail/GUIContext.h"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/Engine.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/PlayerLoop.h"
#include "platform/engine/Screen.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"

namespace Platform::detail {
namespace {

constexpr const char* kUnknownGUIException = "Unknown exception in a GUI callback";

// Only the GUI phase owns the context; when the engine clears its systems this expires.
std::weak_ptr<GUIContext> s_context;

Vector2 ToGUI(Vector2 screenPosition) {
    // Flips y: on a screen 1080 high, y 1000 becomes 80.
    return {screenPosition.x, static_cast<float>(Screen::Height()) - screenPosition.y};
}

// The GUI's view of one input event: GUI coordinates, pointer moves split into moves and drags.
GUIEvent ToGUIEvent(const InputEvent& e) {
    GUIEvent gui;
    gui.mousePosition = ToGUI(e.position);
    gui.button = e.button;
    switch (e.type) {
    case InputEventType::PointerDown:
        gui.type = GUIEventType::MouseDown;
        break;
    case InputEventType::PointerUp:
        gui.type = GUIEventType::MouseUp;
        break;
    case InputEventType::PointerMove:
        // A movement has no origin, so its y is only negated, not subtracted from the height.
        gui.delta = {e.delta.x, -e.delta.y};
        // A negative button marks a move rather than a drag, and is replaced by 0 in the GUI
        // event.
        gui.type = e.button < 0 ? GUIEventType::MouseMove : GUIEventType::MouseDrag;
        gui.button = e.button < 0 ? 0 : e.button;
        break;
    case InputEventType::KeyDown:
        gui.type = GUIEventType::KeyDown;
        gui.keyCode = e.keyCode;
        gui.character = e.character;
        break;
    case InputEventType::KeyUp:
        gui.type = GUIEventType::KeyUp;
        gui.keyCode = e.keyCode;
        break;
    }
    return gui;
}

void RunPass(GUIState& gui, const GUIEvent& event) {
    // Controls work on this copy, so Use() in one pass leaves the event list untouched.
    gui.current = event;
    gui.nextControlId = 1;
    // Kept for the drag passes that follow, where BeginScrollView checks whether the press began
    // inside it.
    if (event.type == GUIEventType::MouseDown && event.button == 0)
        gui.pressPosition = event.mousePosition;
    const bool repaint = event.type == GUIEventType::Repaint;
    if (repaint)
        gui.building.clear();
    const Rect screen{0, 0, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
    auto callbacks = gui.callbacks; // a callback may add or remove callbacks
    for (auto& entry : callbacks) {
        // The locked pointer keeps the owner alive while its callback runs.
        auto owner = entry.owner.lock();
        if (!owner || owner->IsDestroyed() || !owner->IsActiveAndEnabled())
            continue;
        // The loop walks a copy, so an entry removed by an earlier callback has to be looked up in
        // the live list. One added during the pass first runs in the next pass.
        bool stillRegistered = std::any_of(gui.callbacks.begin(), gui.callbacks.end(),
                                           [&](const GUICallbackEntry& e) { return e.id == entry.id; });
        if (!stillRegistered)
            continue;
        // Every callback starts with just the screen group, whatever the one before left open. The
        // id counter is not reset here, so ids stay distinct across callbacks.
        gui.groups.assign(1, GUIGroup{{0, 0}, screen, false});
        gui.inPass = true;
        try {
            entry.onGUI();
        } catch (const std::exception& e) {
            Log::Exception(e);
        } catch (...) {
            Log::Exception(kUnknownGUIException);
        }
        // Reached after a throw too, since both handlers fall through to it.
        gui.inPass = false;
        if (gui.groups.size() != 1)
            Log::Error(GUI::kUnclosedGroup);
        gui.groups.clear();
    }
    if (repaint) {
        // Commands are published only once the pass is complete, so readers never see a half-built
        // list.
        gui.drawn = std::move(gui.building);
        gui.building.clear();
    }
    // A release ends every hold, even of a control that was not drawn again.
    if (event.type == GUIEventType::MouseUp && event.button == 0)
        gui.hotControl = 0;
    // A press on no control takes the keyboard focus away.
    if (event.type == GUIEventType::MouseDown && gui.current.type != GUIEventType::Used)
        gui.keyboardControl = 0;
}

} // namespace

GUIContext* TryGUIContext() {
    if (!Engine::Current())
        return nullptr;
    return s_context.lock().get(); // kept alive by the GUI phase
}

GUIContext& EnsureGUIContext() {
    if (!Engine::Current())
        throw std::logic_error(Input::kNoEngine);
    RequireMainThread(Input::kMainThreadUser);
    if (auto context = s_context.lock())
        return *context;
    auto context = std::make_shared<GUIContext>();
    // The lambda's copy of the shared pointer is what keeps the context alive after this function
    // returns.
    PlayerLoop::InsertSystem(PlayerLoopPhase::PostLateUpdate, GUI::kSystemName, [context] { RunGUIPhase(*context); });
    s_context = context;
    return *context;
}

void RunGUIPhase(GUIContext& context) {
    auto& gui = context.gui;
    std::erase_if(gui.callbacks, [](const GUICallbackEntry& e) {
        auto owner = e.owner.lock();
        return !owner || owner->IsDestroyed();
    });
    // The events are gathered before the first pass, so nothing a callback does can change the
    // list being walked.
    std::vector<GUIEvent> events;
    for (const auto& e : Input::Events())
        events.push_back(ToGUIEvent(e));
    // The frame's wheel turn as one event, y positive towards the user as GUI axes run.
    if (const Vector2 wheel = Input::MouseScrollDelta(); wheel.x != 0 || wheel.y != 0) {
        GUIEvent scroll;
        scroll.type = GUIEventType::ScrollWheel;
        scroll.mousePosition = ToGUI(Input::MousePosition());
        scroll.delta = {wheel.x, -wheel.y};
        events.push_back(std::move(scroll));
    }
    GUIEvent repaint;
    repaint.type = GUIEventType::Repaint;
    repaint.mousePosition = ToGUI(Input::MousePosition());
    events.push_back(std::move(repaint));
    for (const auto& event : events)
        RunPass(gui, event);
}

} // namespace Platform::detail
