// The manifest-id packing, every runtime path for a world "W", and a fresh configuration.
#include <gtest/gtest.h>

#include "world/config/BigWorldPaths.h"
#include "world/config/PVSConvert.h"
#include "world/config/TerrainBlockData.h"

using namespace Elvora;
using ArtCode::TATools::PerformanceLevel;

// The id packs block x into bits 24 to 31, block z into bits 16 to 23 and the visibility id into
// the low 16 bits, so (3, 5) with 42 gives 0x0305002A.
TEST(PVSConvert, ManifestIdRoundTripsThroughItsParts) {
    const std::uint32_t id = PVSConvert::ConvertManifestID(PVSConvert::ContvertBlockIndex(3, 5), 42);
    EXPECT_EQ(id >> 24, 3u);
    EXPECT_EQ((id >> 16) & 0xFFu, 5u);
    EXPECT_EQ(id & 0xFFFFu, 42u);
    EXPECT_EQ(PVSConvert::ConvertVisibilityID(id), 42u);
    // The one-argument overload keeps the upper half of an id: 0x0305002A becomes 0x03050000,
    // which still decodes to (3, 5).
    const std::uint32_t block = PVSConvert::ContvertBlockIndex(id);
    EXPECT_EQ(block, id & 0xFFFF0000u);
    EXPECT_EQ(PVSConvert::ConvertToBlockCoords(static_cast<std::int32_t>(block)), (BlockCoords{3, 5}));
    EXPECT_EQ(PVSConvert::ContvertBlockIndex(BlockCoords{3, 5}), PVSConvert::ContvertBlockIndex(3, 5));
}

// An x above 127 sets the sign bit of the packed value. 200 is 0xC8, which reads as 200 - 256 =
// -56 in a signed byte, while z = 7 is the same either way.
TEST(PVSConvert, HighBlockXIsUnsignedInTheGridButNegativeAsCoords) {
    const std::int32_t block = PVSConvert::ContvertBlockIndex(200, 7);
    const std::uint32_t id = PVSConvert::ConvertManifestID(block, 9);
    EXPECT_EQ(id >> 24, 200u);
    // The grid index is z * width + x with x taken as unsigned, here 1992. A sign-extended x would
    // give 1792 - 56 = 1736, another block's cell.
    EXPECT_EQ(PVSConvert::BlockGridIndex(id, 256), 7 * 256 + 200);
    EXPECT_EQ(PVSConvert::ConvertToBlockCoords(block), (BlockCoords{-56, 7}));
}

// The grid is 4 wide and 5 deep, so (3, 4) is its last cell, and (4, 0) and (0, 5) are each one
// step outside on one axis. x = 200 must be compared as unsigned, because as -56 it would pass a
// plain "less than 4" test.
TEST(PVSConvert, InGridChecksBothBlockBytes) {
    EXPECT_TRUE(PVSConvert::InGrid(PVSConvert::ConvertManifestID(PVSConvert::ContvertBlockIndex(3, 4), 1), 4, 5));
    EXPECT_FALSE(PVSConvert::InGrid(PVSConvert::ConvertManifestID(PVSConvert::ContvertBlockIndex(4, 0), 1), 4, 5));
    EXPECT_FALSE(PVSConvert::InGrid(PVSConvert::ConvertManifestID(PVSConvert::ContvertBlockIndex(0, 5), 1), 4, 5));
    EXPECT_FALSE(PVSConvert::InGrid(PVSConvert::ConvertManifestID(PVSConvert::ContvertBlockIndex(200, 0), 1), 4, 5));
}

// The foliage prefix carries the level: Medium and High add a folder and a letter, VeryHigh has
// only the letter "u". At the two low levels it is the marker "nograss", which FoliageManager
// compares against before it builds any block path.
TEST(BigWorldPaths, EveryRuntimePathOfWorldW) {
    using P = BigWorldPaths;
    const struct {
        std::string got;
        const char* want;
    } rows[] = {
        {P::RootObjectBlock("W"), "W/runtime/scenelevel/W_blockobjects_0_0_0.asset"},
        {P::PersistentRoot("W"), "W/runtime/persistent/W_persistentRoot.prefab"},
        {P::TerrainRuntime("W"), "W/runtime/prefab/W_terrainRuntime.asset"},
        {P::LightmapTable("W"), "W/runtime/lightmap/W_lightmapData.asset"},
        {P::LightmapTile("W", 2, 3), "W/runtime/lightmap/W_lightMapData_2_3.asset"},
        {P::FoliageBlock(P::FoliagePrefix("W", PerformanceLevel::Medium), 3, 4),
         "W/runtime/foliagemagic/medium/W_foliagemagic_m_3_4.prefab"},
        {P::FoliageBlock(P::FoliagePrefix("W", PerformanceLevel::High), 0, 1),
         "W/runtime/foliagemagic/high/W_foliagemagic_h_0_1.prefab"},
        {P::FoliageBlock(P::FoliagePrefix("W", PerformanceLevel::VeryHigh), 5, 6),
         "W/runtime/foliagemagic/W_foliagemagic_u_5_6.prefab"},
        {P::FoliagePrefix("W", PerformanceLevel::Low), "nograss"},
        {P::FoliagePrefix("W", PerformanceLevel::VeryLow), "nograss"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.got, r.want);
    EXPECT_EQ(P::PvsRuntimePath, "runtime/pvs");
    EXPECT_EQ(P::RenderAssetManifestRuntimePath, "runtime/RenderAsset");
}

// Both slash kinds end a folder, and only the last extension is dropped, so "Tree_Big.01.FBX"
// keeps its ".01".
TEST(BigWorldPaths, ObjectAssetPerLevelFromTheLowerCaseFileName) {
    const char* path = "Art/Props\\Tree_Big.01.FBX";
    const struct {
        int level;
        const char* want;
    } rows[] = {{-3, "opt_tree_big.01_l.prefab"}, {0, "opt_tree_big.01_l.prefab"}, {1, "opt_tree_big.01_l.prefab"},
                {2, "opt_tree_big.01_m.prefab"},  {3, "opt_tree_big.01_h.prefab"}, {4, "opt_tree_big.01_u.prefab"},
                {9, "opt_tree_big.01_u.prefab"}};
    // Levels outside the enum fall to the nearest end: -3 gives the "_l" asset and 9 gives "_u".
    for (const auto& r : rows)
        EXPECT_EQ(BigWorldPaths::ObjectAsset(path, static_cast<PerformanceLevel>(r.level)), r.want) << r.level;
    EXPECT_EQ(BigWorldPaths::LowerFileName("a/B/HLOD_0.Prefab", true), "hlod_0.prefab");
    EXPECT_EQ(BigWorldPaths::LowerFileName("NoFolder", false), "nofolder");
}

// Foliage is off by default, so a FoliageManager initialised from an untouched configuration
// returns from Update without loading.
TEST(TerrainBlockData, FreshDefaults) {
    const TerrainBlockData d;
    EXPECT_EQ(d.lightmapCountX, 1);
    EXPECT_EQ(d.lightmapCountZ, 1);
    EXPECT_EQ(d.foliageViewDistance, 80);
    EXPECT_FALSE(d.enableFoliage);
    EXPECT_FALSE(d.enablePVS);
    EXPECT_EQ(BigWorldConst::SLTERRAIN_SHADER_TILLING_MAX, 16);
    EXPECT_FLOAT_EQ(BigWorldConst::MoveBias, 0.01f);
}
