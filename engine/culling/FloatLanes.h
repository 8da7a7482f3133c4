// engine/culling/FloatLanes.h
//
// FloatLanes and LaneMasks — four floats and four 32-bit masks in one vector register (the compiler's vector
// extension), for the culling loops over arrays of records. Each lane computes what the same scalar operations
// give, and a comparison gives -1 in a lane where it holds, 0 elsewhere. LoadLanes reads four consecutive floats
// at any address.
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

} // namespace ElvoraEngine
