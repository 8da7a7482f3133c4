// engine/core/Time.h
//
// Time — the engine layer's frame clock: the engine's time and frame delta at the start of the current tick.
// Threads: written by Update on the main thread at the start of each tick; read from any thread (the worker
// included) without a lock. A reader may see the previous frame's value, which its users accept.
#pragma once
#include <atomic>

namespace ElvoraEngine {

class Time {
public:
    static float CurTime() { return time.load(std::memory_order_relaxed); }
    static float DeltaTime() { return deltatime.load(std::memory_order_relaxed); }
    // Copies the engine's clock. Called from ElvoraEngineTick::Tick only.
    static void Update();

    static inline std::atomic<float> time{0};
    static inline std::atomic<float> deltatime{0};
};

} // namespace ElvoraEngine
