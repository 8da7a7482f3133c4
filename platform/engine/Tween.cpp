/*
 * Steps a list of running tweens from one player-loop system whose closure owns that list. To
 * reads the start value and adds an entry, Advance moves the entries along, and Finish does the
 * last write whether time, Kill or a non-positive duration ended the tween. The static handle is
 * weak, so the list goes with its system and a later To builds a new one.
 */
#include "platform/engine/Tween.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/PlayerLoop.h"
#include "platform/engine/Time.h"
#include "platform/engine/detail/EngineState.h"

namespace Platform {
namespace {

struct Running {
    int id;
    std::function<void(float)> setter;
    float from, target, duration, elapsed = 0;
    std::function<void()> onComplete;
};

struct TweenState {
    std::vector<std::shared_ptr<Running>> tweens;
    int nextId = 1;
};

// Owned by the Update-phase system; it ends when the engine clears its systems (the weak pointer then expires).
std::weak_ptr<TweenState> s_state;

// Guarded separately, so a throwing setter does not prevent the completion callback.
void Finish(Running& t) {
    detail::Guarded([&] { t.setter(t.target); });
    if (t.onComplete)
        detail::Guarded([&] { t.onComplete(); });
}

void Advance(TweenState& state) {
    const float dt = Time::DeltaTime();
    // A tween started by a callback is not in this copy and first moves on the next run.
    auto walk = state.tweens; // callbacks may start or kill tweens
    for (auto& t : walk) {
        if (std::find(state.tweens.begin(), state.tweens.end(), t) == state.tweens.end())
            continue; // killed meanwhile
        t->elapsed += dt;
        if (t->elapsed >= t->duration) {
            // Removed before the callbacks, so inside them IsActive is false and Kill cannot
            // finish it twice.
            std::erase(state.tweens, t);
            Finish(*t);
            continue;
        }
        // From 10 to 20 with 0.5 of 2 seconds elapsed, this gives 12.5.
        const float v = t->from + (t->target - t->from) * (t->elapsed / t->duration);
        detail::Guarded([&] { t->setter(v); });
    }
}

TweenState& State() {
    if (!Engine::Current())
        throw std::logic_error("Tween needs a Platform::Engine");
    if (auto state = s_state.lock())
        return *state;
    auto state = std::make_shared<TweenState>();
    PlayerLoop::InsertSystem(PlayerLoopPhase::Update, Tween::kSystemName, [state] { Advance(*state); });
    s_state = state;
    return *state;
}

} // namespace

int Tween::To(std::function<float()> getter, std::function<void(float)> setter, float target, float duration,
              std::function<void()> onComplete) {
    if (!getter || !setter)
        throw std::invalid_argument("Tween needs a getter and a setter");
    auto& state = State();
    auto t = std::make_shared<Running>(
        Running{state.nextId++, std::move(setter), getter(), target, duration, 0, std::move(onComplete)});
    // Written this way so that a NaN duration also finishes at once.
    if (!(duration > 0)) {
        Finish(*t);
        return t->id;
    }
    state.tweens.push_back(t);
    return t->id;
}

bool Tween::Kill(int id, bool complete) {
    auto state = s_state.lock();
    if (!state)
        return false;
    auto it = std::find_if(state->tweens.begin(), state->tweens.end(), [id](const auto& t) { return t->id == id; });
    if (it == state->tweens.end())
        return false;
    auto t = *it;
    state->tweens.erase(it);
    if (complete)
        Finish(*t);
    return true;
}

bool Tween::IsActive(int id) {
    auto state = s_state.lock();
    return state &&
           std::any_of(state->tweens.begin(), state->tweens.end(), [id](const auto& t) { return t->id == id; });
}

} // namespace Platform
