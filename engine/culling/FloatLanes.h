// engine/culling/FloatLanes.h
//
// FloatLanes and LaneMasks — four floats and four 32-bit masks in one vector register (the compiler's vector
// extension), for the culling loops over arrays of records. Each lane computes what the same scalar operations
// give, and a comparison gives -1 in a lane where it holds, 0 elsewhere. LoadLanes reads four consecutive floats
// at any address; ZeroByteLanes reads four consecutive bytes, -1 in the lanes of those that are 0. AbsLanes is
// fabs in each lane.
#pragma once
#include <cstdint>
#include <cstring>

namespace ElvoraEngine {

using FloatLanes = float __attribute__((vector_size(16)));
using LaneMasks = std::int32_t __attribute__((vector_size(16)));

inline FloatLanes LoadLanes(const float* at) {
    FloatLanes lanes;
    std::memcpy(&lanes, at, sizeof lanes);
    return lanes;
}

inline FloatLanes AbsLanes(FloatLanes lanes) {
    LaneMasks bits;
    std::memcpy(&bits, &lanes, sizeof bits);
    bits &= 0x7fffffff;
    std::memcpy(&lanes, &bits, sizeof lanes);
    return lanes;
}

inline LaneMasks ZeroByteLanes(const std::uint8_t* at) {
    using ByteLanes = std::uint8_t __attribute__((vector_size(4)));
    ByteLanes bytes;
    std::memcpy(&bytes, at, sizeof bytes);
    return __builtin_convertvector(bytes, LaneMasks) == 0;
}

} // namespace ElvoraEngine
