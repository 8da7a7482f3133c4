// platform/engine/Time.h
//
// Time — the engine clock as game code reads it. Step(dt) advances it: dt is the unscaled frame time,
// DeltaTime() is dt * TimeScale(), and inside a fixed step DeltaTime() is FixedDeltaTime(). Fixed steps
// come from an accumulator of scaled time (a time scale of 0 stops them). RealtimeSinceStartup() follows
// the engine's clock: with the manual clock (tests) it is the sum of the stepped dts, with the wall clock
// the real time since the engine started.
// Threads: setters and most getters main thread only; RealtimeSinceStartup and FrameCount from any thread.
#pragma once

namespace Platform {

class Time {
public:
    static float DeltaTime();
    static float UnscaledDeltaTime();
    // Scaled game time since the engine started (at the start of the current frame).
    static double TimeSinceStart();
    static double UnscaledTime();
    // Game time of the current (or last) fixed step.
    static double FixedTime();
    // Frames completed; 0 during the first frame.
    static int FrameCount();
    static float TimeScale();
    // A negative or non-finite scale throws std::invalid_argument.
    static void SetTimeScale(float scale);
    static float FixedDeltaTime();
    // Must be > 0 and finite (std::invalid_argument otherwise). Default 0.02.
    static void SetFixedDeltaTime(float seconds);
    static double RealtimeSinceStartup();
    static bool InFixedTimeStep();
};

} // namespace Platform
