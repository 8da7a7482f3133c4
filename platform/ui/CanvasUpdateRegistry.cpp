/*
 * Collects canvas elements and layout roots in two queues and rebuilds them in staged passes.
 * State() creates the shared state on first use and installs the end-of-frame system whose closure
 * owns it; the queries and unregistering only look at a state that already exists. PerformUpdate
 * moves the queues out before running, with a flag that blocks re-entry.
 */
#include "platform/ui/CanvasUpdateRegistry.h"

#include <algorithm>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/engine/PlayerLoop.h"
#include "platform/engine/detail/EngineState.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"

namespace Platform {
namespace {

struct RegistryState {
    std::vector<std::weak_ptr<ICanvasElement>> elements;
    // Same length and order as `elements`: entry i of both describes one element, so insertions
    // and removals must touch both.
    std::vector<const ICanvasElement*> keys; // beside `elements`, so a gone element can still be unregistered
    std::vector<std::weak_ptr<RectTransform>> layoutRoots;
    bool rebuildingLayout = false;
};

// Owned by the PostLateUpdate system; it ends when the engine clears its systems.
std::weak_ptr<RegistryState> s_state;

// An element that is not an Object counts as gone only once its pointer has expired.
bool Gone(const std::shared_ptr<ICanvasElement>& element) {
    if (!element)
        return true;
    auto* object = dynamic_cast<const Object*>(element.get());
    return object && object->IsDestroyed();
}

void PerformUpdate(RegistryState& state) {
    if (state.rebuildingLayout)
        return;
    state.rebuildingLayout = true;
    // The queues are taken whole: what registers during the pass is refused, so nothing is lost here.
    auto elements = std::move(state.elements);
    auto roots = std::move(state.layoutRoots);
    // A moved-from vector has unspecified contents, so the queues are cleared explicitly before
    // the stages run.
    state.elements.clear();
    state.keys.clear();
    state.layoutRoots.clear();
    // Locks again in every stage, so an element destroyed by an earlier stage is skipped in the
    // later ones.
    auto each = [&](auto&& fn) {
        for (auto& weak : elements)
            if (auto element = weak.lock(); !Gone(element))
                detail::Guarded([&] { fn(*element); });
    };
    each([](ICanvasElement& e) { e.Rebuild(CanvasUpdate::Prelayout); });
    each([](ICanvasElement& e) { e.Rebuild(CanvasUpdate::Layout); });
    for (auto& weak : roots)
        if (auto rect = weak.lock(); rect && !rect->IsDestroyed())
            detail::Guarded([&] { LayoutRebuilder::ForceRebuildLayoutImmediate(rect); });
    each([](ICanvasElement& e) { e.Rebuild(CanvasUpdate::PostLayout); });
    each([](ICanvasElement& e) { e.LayoutComplete(); });
    state.rebuildingLayout = false;
}

RegistryState* State() {
    if (!Engine::Current())
        return nullptr;
    if (auto state = s_state.lock())
        return state.get();
    auto state = std::make_shared<RegistryState>();
    // The closure's copy keeps the state alive after this function returns; `s_state` alone would
    // let it expire at once.
    PlayerLoop::InsertSystem(PlayerLoopPhase::PostLateUpdate, CanvasUpdateRegistry::kSystemName,
                             [state] { PerformUpdate(*state); });
    s_state = state;
    return state.get();
}

} // namespace

bool CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(const std::shared_ptr<ICanvasElement>& element) {
    auto* state = State();
    if (!state || state->rebuildingLayout || !element)
        return false;
    if (std::find(state->keys.begin(), state->keys.end(), element.get()) == state->keys.end()) {
        state->elements.push_back(element);
        state->keys.push_back(element.get());
    }
    return true;
}

void CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(const ICanvasElement* element) {
    auto state = s_state.lock();
    if (!state || state->rebuildingLayout)
        return;
    // Compares addresses without dereferencing, so an element whose weak pointer has already
    // expired is still found.
    auto it = std::find(state->keys.begin(), state->keys.end(), element);
    if (it == state->keys.end())
        return;
    auto index = it - state->keys.begin();
    state->keys.erase(it);
    state->elements.erase(state->elements.begin() + index);
}

bool CanvasUpdateRegistry::IsRebuildingLayout() {
    auto state = s_state.lock();
    return state && state->rebuildingLayout;
}

void CanvasUpdateRegistry::ForceCanvasUpdate() {
    if (auto* state = State())
        PerformUpdate(*state);
}

int CanvasUpdateRegistry::QueuedElementCount() {
    auto state = s_state.lock();
    return state ? static_cast<int>(state->elements.size()) : 0;
}

// Not refused during a pass: the running pass has already taken its roots, so a rectangle queued
// meanwhile waits for the next update.
void CanvasUpdateRegistry::QueueLayoutRoot(const std::shared_ptr<RectTransform>& rect) {
    auto* state = State();
    if (!state || !rect)
        return;
    for (auto& weak : state->layoutRoots)
        if (weak.lock() == rect)
            return;
    state->layoutRoots.push_back(rect);
}

} // namespace Platform
