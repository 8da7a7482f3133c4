#include "platform/ui/imgui/detail/GUIContext.h"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/Engine.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/PlayerLoop.h"
#include "platform/engine/Screen.h"
#include "platform/log/Log.h"

namespace Platform::detail {
namespace {

constexpr const char* kInputSystemName = "Input";
constexpr const char* kNoEngine = "Input and GUI need a Platform::Engine";
constexpr const char* kUnknownGUIException = "Unknown exception in a GUI callback";

// Only the two loop systems own the context; when the engine clears them this expires.
std::weak_ptr<GUIContext> s_context;

Vector2 ToGUI(Vector2 screenPosition) {
    return {screenPosition.x, static_cast<float>(Screen::Height()) - screenPosition.y};
}

Touch* OpenTouch(InputState& input, int fingerId) {
    for (auto it = input.touches.rbegin(); it != input.touches.rend(); ++it)
        if (it->fingerId == fingerId && it->phase != TouchPhase::Ended)
            return &*it;
    return nullptr;
}

void MoveTouch(Touch& touch, Vector2 position) {
    touch.deltaPosition = touch.deltaPosition + (position - touch.position);
    touch.position = position;
}

void RunPass(GUIState& gui, const GUIEvent& event) {
    gui.current = event;
    gui.nextControlId = 1;
    if (event.type == GUIEventType::MouseDown && event.button == 0)
        gui.pressPosition = event.mousePosition;
    const bool repaint = event.type == GUIEventType::Repaint;
    if (repaint)
        gui.building.clear();
    const Rect screen{0, 0, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
    auto callbacks = gui.callbacks; // a callback may add or remove callbacks
    for (auto& entry : callbacks) {
        auto owner = entry.owner.lock();
        if (!owner || owner->IsDestroyed() || !owner->IsActiveAndEnabled())
            continue;
        bool stillRegistered = std::any_of(gui.callbacks.begin(), gui.callbacks.end(),
                                           [&](const GUICallbackEntry& e) { return e.id == entry.id; });
        if (!stillRegistered)
            continue;
        gui.groups.assign(1, GUIGroup{{0, 0}, screen, false});
        gui.inPass = true;
        try {
            entry.onGUI();
        } catch (const std::exception& e) {
            Log::Exception(e);
        } catch (...) {
            Log::Exception(kUnknownGUIException);
        }
        gui.inPass = false;
        if (gui.groups.size() != 1)
            Log::Error(GUI::kUnclosedGroup);
        gui.groups.clear();
    }
    if (repaint) {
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
    return s_context.lock().get(); // kept alive by the loop systems
}

GUIContext& EnsureGUIContext() {
    if (!Engine::Current())
        throw std::logic_error(kNoEngine);
    RequireMainThread("Input and GUI");
    if (auto context = s_context.lock())
        return *context;
    auto context = std::make_shared<GUIContext>();
    PlayerLoop::InsertSystem(
        PlayerLoopPhase::EarlyUpdate, kInputSystemName, [context] { LatchInput(*context); }, true);
    PlayerLoop::InsertSystem(PlayerLoopPhase::PostLateUpdate, GUI::kSystemName, [context] { RunGUIPhase(*context); });
    s_context = context;
    return *context;
}

void LatchInput(GUIContext& context) {
    auto& input = context.input;
    auto queued = std::move(input.queued);
    input.queued.clear();
    input.down.fill(false);
    input.up.fill(false);
    input.keysDown.clear();
    input.keysUp.clear();
    input.inputString.clear();
    input.guiEvents.clear();
    std::erase_if(input.touches, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
    for (auto& touch : input.touches) {
        touch.phase = TouchPhase::Stationary;
        touch.deltaPosition = {};
    }

    for (auto& e : queued) {
        GUIEvent gui;
        gui.mousePosition = ToGUI(e.position);
        gui.button = e.button;
        switch (e.kind) {
        case ScriptedInput::Kind::PointerDown:
            input.held[e.button] = true;
            input.down[e.button] = true;
            input.mousePosition = e.position;
            gui.type = GUIEventType::MouseDown;
            input.guiEvents.push_back(std::move(gui));
            break;
        case ScriptedInput::Kind::PointerUp:
            input.held[e.button] = false;
            input.up[e.button] = true;
            input.mousePosition = e.position;
            gui.type = GUIEventType::MouseUp;
            input.guiEvents.push_back(std::move(gui));
            break;
        case ScriptedInput::Kind::PointerMove: {
            Vector2 delta = e.position - input.mousePosition;
            input.mousePosition = e.position;
            gui.delta = {delta.x, -delta.y};
            auto held = std::find(input.held.begin(), input.held.end(), true);
            gui.type = held == input.held.end() ? GUIEventType::MouseMove : GUIEventType::MouseDrag;
            gui.button = held == input.held.end() ? 0 : static_cast<int>(held - input.held.begin());
            input.guiEvents.push_back(std::move(gui));
            break;
        }
        case ScriptedInput::Kind::TouchBegin:
            input.touches.push_back(Touch{e.fingerId, e.position, {}, TouchPhase::Began});
            break;
        case ScriptedInput::Kind::TouchMove:
            if (auto* touch = OpenTouch(input, e.fingerId)) {
                MoveTouch(*touch, e.position);
                if (touch->phase != TouchPhase::Began)
                    touch->phase = TouchPhase::Moved;
            }
            break;
        case ScriptedInput::Kind::TouchEnd:
            if (auto* touch = OpenTouch(input, e.fingerId)) {
                MoveTouch(*touch, e.position);
                touch->phase = TouchPhase::Ended;
            }
            break;
        case ScriptedInput::Kind::KeyDown:
            input.keysHeld.insert(e.key);
            input.keysDown.insert(e.key);
            input.inputString += e.character;
            gui.type = GUIEventType::KeyDown;
            gui.mousePosition = ToGUI(input.mousePosition);
            gui.keyCode = e.key;
            gui.character = e.character;
            input.guiEvents.push_back(std::move(gui));
            break;
        case ScriptedInput::Kind::KeyUp:
            input.keysHeld.erase(e.key);
            input.keysUp.insert(e.key);
            gui.type = GUIEventType::KeyUp;
            gui.mousePosition = ToGUI(input.mousePosition);
            gui.keyCode = e.key;
            input.guiEvents.push_back(std::move(gui));
            break;
        }
    }
}

void RunGUIPhase(GUIContext& context) {
    auto& gui = context.gui;
    std::erase_if(gui.callbacks, [](const GUICallbackEntry& e) {
        auto owner = e.owner.lock();
        return !owner || owner->IsDestroyed();
    });
    auto events = context.input.guiEvents;
    GUIEvent repaint;
    repaint.type = GUIEventType::Repaint;
    repaint.mousePosition = ToGUI(context.input.mousePosition);
    events.push_back(std::move(repaint));
    for (const auto& event : events)
        RunPass(gui, event);
}

} // namespace Platform::detail
