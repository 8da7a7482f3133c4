// platform/engine/PlayerLoop.h
//
// PlayerLoop — the phases of one engine frame and the systems inserted into them. Each frame runs the
// phases in enum order. Within a phase the systems inserted with atFront run first, then the engine's own
// work for that phase (behaviour FixedUpdate / Start+Update / LateUpdate), then the systems inserted at
// the back; each group in insertion order. FixedUpdate systems run once per fixed step (0..n per frame).
// A system removed during a frame no longer runs, even later in the same phase; a system inserted during a
// frame first runs the next time its phase starts. A throwing system is logged at exception level and the
// phase goes on.
// The loop can also be read whole (GetCurrentPlayerLoop: every phase in order, each with its ordered entries,
// the engine's own work being an entry of its phase) and a changed copy installed (SetPlayerLoop), which then
// runs in exactly the order given. Installing follows the rules of insertion and removal above.
// Threads: main thread only.
#pragma once
#include <functional>
#include <string>
#include <typeindex>
#include <vector>

namespace Platform {

enum class PlayerLoopPhase {
    Initialization,
    EarlyUpdate,
    FixedUpdate,
    PreUpdate,
    Update,
    PreLateUpdate,
    PostLateUpdate
};

inline constexpr int kPlayerLoopPhaseCount = 7;

const char* PlayerLoopPhaseName(PlayerLoopPhase phase);

class PlayerLoop {
public:
    // Marker types of the entries the engine makes: its own work in FixedUpdate, Update and PreLateUpdate (the
    // behaviour callbacks of that phase), and the systems added with InsertSystem.
    struct EngineWork {};
    struct InsertedSystem {};

    // One entry of a phase. `id` is the engine's (0 for its own work and for an entry that is new to the loop);
    // `updateDelegate` is empty for the engine's own work.
    struct Entry {
        std::type_index type = typeid(InsertedSystem);
        std::string name;
        std::function<void()> updateDelegate;
        int id = 0;
    };
    struct Phase {
        PlayerLoopPhase phase;
        std::vector<Entry> subSystems;
    };

    // Every phase in enum order with its entries in the order they run.
    static std::vector<Phase> GetCurrentPlayerLoop();
    // Installs `loop`: it must hold every phase once, in enum order, each engine-work entry once in its own phase,
    // each engine id at most once and only ids the loop has; every other entry needs an update delegate. A kept id
    // keeps its system and delegate and takes the entry's name, type and place; an entry with id 0 becomes a new
    // system; systems left out are removed. A system that stands before its phase's engine work counts as inserted at
    // the front. A list that breaks a rule raises std::invalid_argument and changes nothing.
    static void SetPlayerLoop(const std::vector<Phase>& loop);

    // Returns the system's id (> 0). An empty `fn` throws std::invalid_argument.
    static int InsertSystem(PlayerLoopPhase phase, std::string name, std::function<void()> fn, bool atFront = false);
    // False when no system has this id.
    static bool RemoveSystem(int id);
    // Names of the systems of `phase` in the order they run.
    static std::vector<std::string> SystemNames(PlayerLoopPhase phase);
};

} // namespace Platform
