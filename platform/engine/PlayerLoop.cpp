#include "platform/engine/PlayerLoop.h"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/MainThread.h"
#include "platform/engine/detail/EngineState.h"

namespace Platform {

const char* PlayerLoopPhaseName(PlayerLoopPhase phase) {
    switch (phase) {
    case PlayerLoopPhase::Initialization:
        return "Initialization";
    case PlayerLoopPhase::EarlyUpdate:
        return "EarlyUpdate";
    case PlayerLoopPhase::FixedUpdate:
        return "FixedUpdate";
    case PlayerLoopPhase::PreUpdate:
        return "PreUpdate";
    case PlayerLoopPhase::Update:
        return "Update";
    case PlayerLoopPhase::PreLateUpdate:
        return "PreLateUpdate";
    case PlayerLoopPhase::PostLateUpdate:
        return "PostLateUpdate";
    }
    return "Unknown";
}

int PlayerLoop::InsertSystem(PlayerLoopPhase phase, std::string name, std::function<void()> fn, bool atFront) {
    RequireMainThread("PlayerLoop::InsertSystem");
    auto& state = detail::State("PlayerLoop::InsertSystem");
    auto index = static_cast<std::size_t>(phase);
    if (index >= state.systems.size())
        throw std::invalid_argument("PlayerLoop::InsertSystem: unknown phase");
    if (!fn)
        throw std::invalid_argument("PlayerLoop::InsertSystem: the system '" + name + "' has no function");
    auto system = std::make_shared<detail::LoopSystem>(
        detail::LoopSystem{state.nextSystemId++, std::move(name), std::move(fn), atFront});
    auto& list = state.systems[index];
    if (atFront) {
        auto firstBack = std::find_if(list.begin(), list.end(), [](const auto& s) { return !s->atFront; });
        list.insert(firstBack, system);
    } else {
        list.push_back(system);
    }
    return system->id;
}

bool PlayerLoop::RemoveSystem(int id) {
    RequireMainThread("PlayerLoop::RemoveSystem");
    auto* state = detail::TryState();
    if (!state)
        return false;
    for (auto& list : state->systems) {
        auto it = std::find_if(list.begin(), list.end(), [id](const auto& s) { return s->id == id; });
        if (it != list.end()) {
            (*it)->live = false; // a walk holding it skips it
            list.erase(it);
            return true;
        }
    }
    return false;
}

std::vector<std::string> PlayerLoop::SystemNames(PlayerLoopPhase phase) {
    std::vector<std::string> names;
    auto& state = detail::State("PlayerLoop::SystemNames");
    for (auto& s : state.systems.at(static_cast<std::size_t>(phase)))
        names.push_back(s->name);
    return names;
}

} // namespace Platform
