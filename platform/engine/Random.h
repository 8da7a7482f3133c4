// platform/engine/Random.h
//
// Random — the engine's one global random sequence, as game code reads it: seeded with InitState, its whole state
// saved and put back with GetState/SetState (so a caller that needs a repeatable sequence of its own can seed,
// draw and restore, leaving the sequence other code sees unchanged), floats in a closed range, integers in a half-open
// one. The generator is a 128-bit xorshift whose four words are filled from the seed by a multiplicative step, so the
// same seed always gives the same sequence on every platform.
// Threads: main thread only.
#pragma once
#include <cstdint>

namespace Platform {

class Random {
public:
    struct State {
        std::uint32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
        friend bool operator==(const State&, const State&) = default;
    };

    static void InitState(int seed);
    static State GetState();
    static void SetState(State state);
    // Uniform in [0, 1], both ends included.
    static float Value();
    // Uniform in [min, max] (min and max may come in either order).
    static float Range(float min, float max);
    // Uniform integer in [min, max), max excluded; min when max is not above it.
    static int RangeInt(int min, int max);
};

} // namespace Platform
