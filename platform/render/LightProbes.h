// platform/render/LightProbes.h
//
// LightProbeGroup — baked light probes placed in a scene (their positions, world space as stored). LightProbes — the
// scene's light-probe data that renderers blend: the probes of every enabled group, as of the last Tetrahedralize.
// Groups coming or going (a probe scene loaded or unloaded additively) change nothing until Tetrahedralize runs,
// as the engine rebuilds its probe tetrahedra only when asked. Headless the tetrahedra are the probe list itself;
// TetrahedralizeCount says how often it was rebuilt.
// Threads: main thread only.
#pragma once
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"

namespace Platform {

class LightProbeGroup : public Behaviour {
public:
    std::vector<Vector3> probePositions;

    void OnEnable() override;
    void OnDisable() override;
};

class LightProbes {
public:
    // Rebuilds the data from the enabled groups, in the order they were enabled.
    static void Tetrahedralize();
    static const std::vector<Vector3>& Positions();
    static int Count() { return static_cast<int>(Positions().size()); }
    static int TetrahedralizeCount();
};

} // namespace Platform
