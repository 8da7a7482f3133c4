// Feeds outside bytes to the streaming scene as its base file. Invariants: refused or loaded without reading
// past the bytes, tables sized by the checked header only (a hostile header cannot make it allocate beyond its
// limits), and camera and block updates over a loaded scene stay inside its tables.
#include <cstdint>
#include <vector>

#include "fuzz/support/FuzzSupport.h"
#include "world/pvs/PrecomputedVisibilitySceneAsync.h"

using Vorex::Fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    PVS::PrecomputedVisibilitySceneAsync scene(bytes);
    if (!scene.IsLoaded())
        return 0;
    const auto n = static_cast<std::size_t>(scene.CullingObjCount());
    Check(n * 8 + 40 <= size, "manifest table backed by the file");
    std::vector<std::int64_t> show(n), hide(n);
    std::int32_t sc = 0, hc = 0;
    for (float p = -10; p < 100; p += 13) {
        scene.UpdateBlock({p, 0, p});
        scene.UpdateCameraPos({p, 5, p}, show, hide, sc, hc);
        Check(sc == 0 && hc == 0, "no cells, no lists");
    }
    scene.Unload();
    return 0;
}
