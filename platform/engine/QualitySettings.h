// platform/engine/QualitySettings.h
//
// QualitySettings — the quality level's values that content code reads: the LOD bias (1 when made; distances
// used for level-of-detail choices are divided by it). Process-wide; the process reset puts it back to 1.
// Threads: main thread only.
#pragma once

namespace Platform {

class QualitySettings {
public:
    static float lodBias();
    static void SetLodBias(float bias);
};

} // namespace Platform
