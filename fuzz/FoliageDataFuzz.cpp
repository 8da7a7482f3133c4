// Feeds outside bytes to the grass data-file reader as a component's baked bytes, under two grid layouts (16
// cells over a heightmap of 17, and 4 over 5, each with one and with two tiers), without and with detail blocks
// (a prefab's grass counts, which streaming lets the patches read in place), then loads the block and asks every
// lookup. Invariants: nothing reads or writes past a buffer (the sanitizers watch), heights are finite and
// within the area's height, a block that did not load answers 0.0 and 0xFFFFFFFF, and the patches hold only
// counts the reader accepted.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "foliage/grass/FoliageData.h"
#include "foliage/grass/FoliageMagic.h"
#include "fuzz/support/FuzzSupport.h"
#include "platform/log/Log.h"

using Vorex::Fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    Platform::Log::SetConsoleEcho(false);
    struct Layout {
        std::int32_t resolution, heightmap, tiers;
    } layouts[] = {{16, 17, 1}, {16, 17, 2}, {4, 5, 1}, {4, 5, 2}};
    for (const bool prefab : {false, true})
        for (const Layout& layout : layouts) {
            Foliage::FoliageMagic grass;
            grass.m_IsPrefab = prefab;
            grass.m_FileBytes.assign(bytes, bytes + size);
            grass.m_Resolution = layout.resolution;
            grass.m_HeightmapResolution = layout.heightmap;
            grass.m_TierNum = layout.tiers;
            grass.m_PatchSamples = 4;
            grass.m_PatchCount = layout.resolution / 4;
            grass.m_FoliageSize = {100, 50, 100};
            grass.InitFoliagePatch();
            Foliage::FoliageData data;
            data.OpenDataFile(grass);
            const bool loaded = data.LoadBlock(grass, 0);
            for (std::int32_t tier = 0; tier < 6; ++tier)
                for (std::int32_t z = -1; z <= layout.heightmap; ++z)
                    for (std::int32_t x = -1; x <= layout.heightmap; ++x) {
                        const float h = data.GetValue(grass, tier, x, z);
                        Check(std::isfinite(h) && std::fabs(h) <= 50.0f * 32768.0f / 32766.0f, "height out of range");
                        const std::uint32_t light = data.GetLightmapData(grass, tier, x, z);
                        if (!loaded)
                            Check(h == 0.0f && light == 0xFFFFFFFFu, "an unloaded block gave data");
                        data.GetLightmapShadowMask(grass, tier, x, z);
                    }
            for (std::int32_t layer = 0; layer < 33; ++layer)
                for (std::int32_t z = 0; z < layout.resolution; ++z)
                    for (std::int32_t x = 0; x < layout.resolution; ++x) {
                        const float s = data.GetScale(layer, x, z);
                        Check(s >= 0.0f && s <= 1.0f, "scale out of range");
                    }
            for (std::int32_t layer = 0; layer < 33; ++layer)
                grass.GetLayer(0, 0, layout.resolution, layout.resolution, layer);
            if (!loaded)
                for (std::int32_t pz = 0; pz < grass.m_PatchCount; ++pz)
                    for (std::int32_t px = 0; px < grass.m_PatchCount; ++px)
                        Check(!grass.IsHaveData(px, pz), "a bad block left grass");
            data.UpdateBlock(grass, 0.5f, 0.5f);
            data.Destory(grass);
            grass.RecycleAllPatches();
        }
    return 0;
}
