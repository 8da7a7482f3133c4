/*
 * Runs one shared generator state: InitState and SetState replace it, and draws advance it through
 * Next().
 */
#include "platform/engine/Random.h"

#include "platform/process/ProcessReset.h"

namespace Platform {
namespace {

Random::State Seeded(int seed) {
    Random::State s;
    std::uint32_t words[4];
    std::uint32_t x = static_cast<std::uint32_t>(seed);
    for (auto& w : words) {
        w = x;
        x = 1812433253u * (x ^ (x >> 30)) + 1u;
    }
    s = {words[0], words[1], words[2], words[3]};
    // An all-zero state would stay zero for ever.
    if ((s.s0 | s.s1 | s.s2 | s.s3) == 0)
        s.s3 = 1;
    return s;
}

Random::State& Current() {
    static Random::State state = Seeded(0);
    return state;
}

// The oldest word is mixed into `t` before the shift overwrites it; the new last word is both
// state and result.
std::uint32_t Next() {
    auto& s = Current();
    std::uint32_t t = s.s0 ^ (s.s0 << 11);
    s.s0 = s.s1;
    s.s1 = s.s2;
    s.s2 = s.s3;
    s.s3 = s.s3 ^ (s.s3 >> 19) ^ t ^ (t >> 8);
    return s.s3;
}

[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "Random", [] { Current() = Seeded(0); });

} // namespace

void Random::InitState(int seed) {
    Current() = Seeded(seed);
}
Random::State Random::GetState() {
    return Current();
}
void Random::SetState(State state) {
    Current() = state;
}

// Divides the low 23 bits (0 to 8388607) by 8388607, so 0 and 1 can both come out.
float Random::Value() {
    return static_cast<float>(Next() & 0x7FFFFFu) / static_cast<float>(0x7FFFFFu);
}

float Random::Range(float min, float max) {
    return min + (max - min) * Value();
}

int Random::RangeInt(int min, int max) {
    // An empty range draws nothing, so the sequence does not advance.
    if (max <= min)
        return min;
    // The 64-bit subtraction keeps wide ranges from overflowing int. For (3, 7) the span is 4,
    // giving 3 to 6.
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
    return static_cast<int>(min + static_cast<std::int64_t>(Next() % span));
}

} // namespace Platform
