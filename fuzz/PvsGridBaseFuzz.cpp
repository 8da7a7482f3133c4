// Feeds outside bytes to the grid scene as a grid base file and walks a viewer over the grid. Invariants: the
// scene is refused or loaded without reading past the bytes (AddressSanitizer sees the exact buffer), its lists
// never hold more ids than the file's manifest table, and every reported id is one of that table's.
#include <cstdint>
#include <set>
#include <vector>

#include "fuzz/support/FuzzSupport.h"
#include "world/pvs/PrecomputedVisibilityScene.h"

using Vorex::Fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    PVS::PrecomputedVisibilityScene<PVS::PrecomputedVisibilityCellRunTime> scene(bytes, 0);
    if (!scene.Loaded)
        return 0;
    const std::set<std::int64_t> ids(scene.ManifestIds().begin(), scene.ManifestIds().end());
    std::vector<std::int64_t> show, hide;
    for (float x = -5; x < 60; x += 7)
        for (float z = -5; z < 60; z += 11) {
            scene.Update({x, 5, z}, show, hide);
            Check(show.size() <= scene.ManifestIds().size() && hide.size() <= scene.ManifestIds().size(),
                  "lists within the manifest table");
            for (auto id : show)
                Check(ids.count(id) != 0, "shown id from the table");
            for (auto id : hide)
                Check(ids.count(id) != 0, "hidden id from the table");
        }
    scene.OnExit();
    return 0;
}
