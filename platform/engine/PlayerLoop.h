// platform/engine/PlayerLoop.h
//
// PlayerLoop — the phases of one engine frame and the systems inserted into them. Each frame runs the
// phases in enum order. Within a phase the systems inserted with atFront run first, then the engine's own
// work for that phase (behaviour FixedUpdate / Start+Update / LateUpdate), then the systems inserted at
// the back; each group in insertion order. FixedUpdate systems run once per fixed step (0..n per frame).
// A system removed during a frame no longer runs, even later in the same phase; a system inserted during a
// frame first runs the next time its phase starts. A throwing system is logged at exception level and the
// phase goes on.
// Threads: main thread only.
#pragma once
#include <functional>
#include <string>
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
    // Returns the system's id (> 0). An empty `fn` throws std::invalid_argument.
    static int InsertSystem(PlayerLoopPhase phase, std::string name, std::function<void()> fn, bool atFront = false);
    // False when no system has this id.
    static bool RemoveSystem(int id);
    // Names of the systems of `phase` in the order they run.
    static std::vector<std::string> SystemNames(PlayerLoopPhase phase);
};

} // namespace Platform
