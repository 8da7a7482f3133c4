// platform/render/LightProbes.h
//
// LightProbeGroup — baked light probes placed in a scene (their positions, world space as stored, and their baked
// coefficients, one probe per position; a group with fewer coefficients than positions gives black probes for the
// rest). LightProbes — the scene's light-probe data that renderers blend: the probes of every enabled group, as of
// the last Tetrahedralize. GetInterpolatedProbe blends the probes nearest a position (inverse-distance weights over
// the four nearest; a position on a probe takes that probe; no probes give a cleared probe). TetrahedralizeAsync is
// the engine's background rebuild: headless it rebuilds at once and counts the requests apart.
// Groups coming or going (a probe scene loaded or unloaded additively) change nothing until Tetrahedralize runs,
// as the engine rebuilds its probe tetrahedra only when asked. Headless the tetrahedra are the probe list itself;
// TetrahedralizeCount says how often it was rebuilt.
// Threads: main thread only.
#pragma once
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"
#include "platform/render/SphericalHarmonicsL2.h"

namespace Platform {

class LightProbeGroup : public Behaviour {
public:
    std::vector<Vector3> probePositions;
    std::vector<SphericalHarmonicsL2> bakedProbes;

    void OnEnable() override;
    void OnDisable() override;
};

class LightProbes {
public:
    // Rebuilds the data from the enabled groups, in the order they were enabled.
    static void Tetrahedralize();
    static void TetrahedralizeAsync();
    static const std::vector<Vector3>& Positions();
    // The baked coefficients, one per position.
    static const std::vector<SphericalHarmonicsL2>& BakedProbes();
    static SphericalHarmonicsL2 GetInterpolatedProbe(Vector3 position);
    static int TetrahedralizeAsyncCount();
    static int Count() { return static_cast<int>(Positions().size()); }
    static int TetrahedralizeCount();
};

} // namespace Platform
