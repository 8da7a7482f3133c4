// platform/engine/QualitySettings.h
//
// QualitySettings — the quality level's values that content code reads: the LOD bias (1 when made; distances
// used for level-of-detail choices are divided by it) and the maximum level of detail (0 when made: the finest level
// allowed). Process-wide; the process reset puts them back.
// Threads: main thread only.
#pragma once

namespace Platform {

class QualitySettings {
public:
    static float lodBias();
    static void SetLodBias(float bias);
    static int maximumLODLevel();
    static void SetMaximumLODLevel(int level);
};

} // namespace Platform
