// Feeds outside bytes to the block loader as a block file of a fixed 4 x 4 grid (N = 100) and decodes it into a
// streaming scene 50 cells a frame. Invariants: the file is refused whole or every cell reaches a column of the
// grid, no read goes past the bytes, and decoding ends after ceil(T / 50) frames.
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz/support/FuzzSupport.h"
#include "world/pvs/PVSFiles.h"
#include "world/pvs/PrecomputedVisibilitySceneAsync.h"
#include "world/pvs/PrecomputedVisibilitySceneBlockLoader.h"
#include "world/pvs/tests/PvsFixtures.h"

using Vorex::Fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PVS::PrecomputedVisibilitySceneAsync scene(PVS::WriteStreamingBaseFile(PVS::Fixtures::Streaming(4, 4, 4, 100)));
    PVS::PrecomputedVisibilitySceneBlockLoader::SetReceiver(&scene);
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(data, data + size);
    PVS::PrecomputedVisibilitySceneBlockLoader loader(bytes, 0, {10, 0, 0, 4, 4, 2}, "fuzz_pvs_0");
    if (loader.IsReady()) {
        const auto total = loader.TotalCellCount();
        loader.Start();
        int frames = 0;
        while (!loader.IsLoaded()) {
            loader.LodAsync(10);
            Check(++frames <= total / 50 + 1, "decoding ends in ceil(T / 50) frames");
        }
        std::int64_t kept = 0;
        for (int z = 0; z < 4; ++z)
            for (int x = 0; x < 4; ++x)
                kept += scene.NumCells(x, z);
        Check(kept == scene.CellsReceived() && kept <= total, "every kept cell is in a column");
    } else {
        Check(scene.CellsReceived() == 0, "a refused file gives no cells");
    }
    PVS::PrecomputedVisibilitySceneBlockLoader::SetReceiver(nullptr);
    scene.Unload();
    return 0;
}
