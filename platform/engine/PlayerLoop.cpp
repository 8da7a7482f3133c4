/*
 * Keeps an ordered list of systems per phase and lets callers insert, remove, read and replace
 * them. The engine's own work is an entry in the same lists, marked by a flag and a type and
 * carrying id 0, while inserted systems get ids from a counter. Systems are held by shared
 * pointer, so one dropped from a list can still be marked not live for whoever holds it.
 * InitPlayerLoop lays down the engine entries that SetPlayerLoop later relies on finding.
 */
#include "platform/engine/PlayerLoop.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <unordered_map>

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

namespace {

constexpr const char* kEngineWorkName = "EngineWork";

// Both the initial lists and the check of an installed loop rest on this, so the two agree on
// which phases hold an engine entry.
bool HasEngineWork(PlayerLoopPhase phase) {
    return phase == PlayerLoopPhase::FixedUpdate || phase == PlayerLoopPhase::Update ||
           phase == PlayerLoopPhase::PreLateUpdate;
}

// Tells by type, not by id, because an entry new to the loop also has id 0.
bool IsEngineWork(const PlayerLoop::Entry& entry) {
    return entry.type == std::type_index(typeid(PlayerLoop::EngineWork));
}

// Always throws, so code after a failed check does not run; the later indexing by phase depends on
// that.
void Refuse(const std::string& why) {
    throw std::invalid_argument("PlayerLoop::SetPlayerLoop: " + why);
}

} // namespace

namespace detail {

void InitPlayerLoop(EngineState& state) {
    for (int i = 0; i < kPlayerLoopPhaseCount; ++i) {
        state.systems[static_cast<std::size_t>(i)].clear();
        if (HasEngineWork(static_cast<PlayerLoopPhase>(i)))
            state.systems[static_cast<std::size_t>(i)].push_back(std::make_shared<LoopSystem>(
                LoopSystem{0, kEngineWorkName, {}, false, true, typeid(PlayerLoop::EngineWork), true}));
    }
}

} // namespace detail

int PlayerLoop::InsertSystem(PlayerLoopPhase phase, std::string name, std::function<void()> fn, bool atFront) {
    RequireMainThread("PlayerLoop::InsertSystem");
    auto& state = detail::State("PlayerLoop::InsertSystem");
    auto index = static_cast<std::size_t>(phase);
    // A negative phase turns into a huge unsigned index, so this one comparison rejects values on
    // both sides of the range.
    if (index >= state.systems.size())
        throw std::invalid_argument("PlayerLoop::InsertSystem: unknown phase");
    if (!fn)
        throw std::invalid_argument("PlayerLoop::InsertSystem: the system '" + name + "' has no function");
    auto system = std::make_shared<detail::LoopSystem>(
        detail::LoopSystem{state.nextSystemId++, std::move(name), std::move(fn), atFront});
    auto& list = state.systems[index];
    if (atFront) {
        // Finds the end of the leading front group, which keeps front systems in insertion order.
        // With A at the front, then the engine's work, then B, a new front system C lands between
        // A and the engine's work.
        auto firstBack =
            std::find_if(list.begin(), list.end(), [](const auto& s) { return s->engineWork || !s->atFront; });
        list.insert(firstBack, system);
    } else {
        list.push_back(system);
    }
    return system->id;
}

bool PlayerLoop::RemoveSystem(int id) {
    RequireMainThread("PlayerLoop::RemoveSystem");
    auto* state = detail::TryState();
    // Engine entries have id 0, so without this check RemoveSystem(0) would take the engine's work
    // out of the loop.
    if (!state || id <= 0)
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
    // An unknown phase raises std::out_of_range here, through at().
    for (auto& s : state.systems.at(static_cast<std::size_t>(phase)))
        if (!s->engineWork)
            names.push_back(s->name);
    return names;
}

std::vector<PlayerLoop::Phase> PlayerLoop::GetCurrentPlayerLoop() {
    RequireMainThread("PlayerLoop::GetCurrentPlayerLoop");
    auto& state = detail::State("PlayerLoop::GetCurrentPlayerLoop");
    std::vector<Phase> loop;
    for (int i = 0; i < kPlayerLoopPhaseCount; ++i) {
        Phase phase{static_cast<PlayerLoopPhase>(i), {}};
        // Entries are copies, so editing them leaves the running loop alone; the id is what ties
        // an entry back to its system when the list is installed.
        for (auto& s : state.systems[static_cast<std::size_t>(i)])
            phase.subSystems.push_back(Entry{s->type, s->name, s->fn, s->id});
        loop.push_back(std::move(phase));
    }
    return loop;
}

void PlayerLoop::SetPlayerLoop(const std::vector<Phase>& loop) {
    RequireMainThread("PlayerLoop::SetPlayerLoop");
    auto& state = detail::State("PlayerLoop::SetPlayerLoop");
    // Everything is checked before anything changes.
    if (loop.size() != static_cast<std::size_t>(kPlayerLoopPhaseCount))
        Refuse("the loop must hold every phase once");
    // Serves twice: first to check the ids in the new loop, then, as kept systems are taken out of
    // it, to leave behind those that were dropped.
    std::unordered_map<int, std::shared_ptr<detail::LoopSystem>> known;
    for (auto& list : state.systems)
        for (auto& s : list)
            if (!s->engineWork)
                known.emplace(s->id, s);
    std::set<int> seen;
    for (int i = 0; i < kPlayerLoopPhaseCount; ++i) {
        const auto& phase = loop[static_cast<std::size_t>(i)];
        if (phase.phase != static_cast<PlayerLoopPhase>(i))
            Refuse(std::string("phase ") + PlayerLoopPhaseName(static_cast<PlayerLoopPhase>(i)) + " is out of place");
        int engineEntries = 0;
        for (const auto& entry : phase.subSystems) {
            // Only the place of an engine entry matters; its name, id and delegate are neither
            // checked nor used.
            if (IsEngineWork(entry)) {
                ++engineEntries;
                continue;
            }
            if (!entry.updateDelegate)
                Refuse("the entry '" + entry.name + "' has no update delegate");
            // The set spans all phases, so an id that appears in Update and again in PreUpdate is
            // refused too, as the second insert reports false.
            if (entry.id != 0 && (!known.count(entry.id) || !seen.insert(entry.id).second))
                Refuse("the entry '" + entry.name + "' names an id the loop does not have, or twice");
        }
        if (engineEntries != (HasEngineWork(phase.phase) ? 1 : 0))
            Refuse(std::string("the engine's work of ") + PlayerLoopPhaseName(phase.phase) +
                   " must stand in its phase once");
    }

    // Built aside so that the old lists stay whole while engine entries are looked up in them.
    std::array<std::vector<std::shared_ptr<detail::LoopSystem>>, kPlayerLoopPhaseCount> systems;
    for (int i = 0; i < kPlayerLoopPhaseCount; ++i) {
        const auto index = static_cast<std::size_t>(i);
        const auto& phase = loop[index];
        const bool withEngine = HasEngineWork(phase.phase);
        // Starts false in a phase without engine work, where there is no entry to stand before.
        bool beforeEngine = withEngine;
        for (const auto& entry : phase.subSystems) {
            if (IsEngineWork(entry)) {
                auto engine = std::find_if(state.systems[index].begin(), state.systems[index].end(),
                                           [](const auto& s) { return s->engineWork; });
                // The lookup finds an entry because InitPlayerLoop adds one to these phases,
                // RemoveSystem refuses its id, and every installed loop is checked to hold it
                // once.
                systems[index].push_back(*engine);
                beforeEngine = false;
                continue;
            }
            std::shared_ptr<detail::LoopSystem> system;
            if (entry.id != 0) {
                system = known[entry.id];
                known.erase(entry.id);
            } else {
                system = std::make_shared<detail::LoopSystem>(
                    detail::LoopSystem{state.nextSystemId++, entry.name, entry.updateDelegate, false});
            }
            // A kept system keeps its own delegate: it may be the one running this call.
            system->name = entry.name;
            system->type = entry.type;
            // In a phase without engine work a kept system retains its earlier flag, since its
            // place there says nothing about front or back. A new one gets false, so a later front
            // insertion goes ahead of it.
            if (withEngine || entry.id == 0)
                system->atFront = beforeEngine;
            systems[index].push_back(std::move(system));
        }
    }
    // What remains in known was named by no entry of the new loop.
    for (auto& [id, left] : known)
        left->live = false; // a walk holding it skips it
    state.systems = std::move(systems);
}

} // namespace Platform
