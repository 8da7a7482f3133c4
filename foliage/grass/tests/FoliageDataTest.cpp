#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <algorithm>
#include <bit>
#include <cmath>
#include <fstream>
#include <iterator>

#include "foliage/grass/FoliageData.h"
#include "foliage/grass/FoliageDataFormat.h"
#include "foliage/grass/FoliageMagic.h"
#include "foliage/grass/GrassInstance.h"
#include "foliage/grass/tests/GrassFixtures.h"
#include "platform/log/Log.h"
#include "platform/testing/FreshProcess.h"
#include "platform/testing/SourceTree.h"
#include "platform/testing/TempFolder.h"

namespace Foliage {
namespace {

using Platform::LogLevel;
using Platform::Vector3;

// The files come from an independent writer of the layout (a Python script beside this test).
class FoliageDataTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = std::make_unique<Vorex::Testing::TempFolder>();
        ASSERT_TRUE(WriteDataFiles(folder->Path()));
    }
    static void TearDownTestSuite() { folder.reset(); }
    void SetUp() override { Vorex::Testing::FreshProcess(); }
    void TearDown() override {
        data->Destory(grass);
        grass.RecycleAllPatches();
        grass.m_FoliageData.reset();
        Vorex::Testing::FreshProcess();
    }

    // File mode over `name` in blocks of 4 cells, patches of 4 cells.
    void Open(const std::string& name, std::int32_t resolution, std::int32_t heightmap, float size) {
        grass.m_FileMode = true;
        grass.m_DataRoot = folder->Path();
        grass.m_LoadPath = "foliagedata_" + name + ".bytes";
        LayOut(resolution, heightmap, size);
        data->OpenDataFile(grass);
    }
    // A prefab's grass of `resolution` cells a side in patches of 4 cells.
    void LayOut(std::int32_t resolution, std::int32_t heightmap, float size) {
        grass.m_IsPrefab = true;
        grass.m_Resolution = resolution;
        grass.m_DataGranularity = 4;
        grass.m_HeightmapResolution = heightmap;
        grass.m_PatchSamples = 4;
        grass.m_PatchCount = resolution / 4;
        grass.m_FoliageSize = {size, 50, size};
        grass.InitFoliagePatch();
    }
    // The 4 x 4-block single-tier file: 16 x 16 cells, heightmap 17.
    void OpenSingle(const std::string& name = "single") { Open(name, 16, 17, 160); }
    float Height(int x, int z) const { return static_cast<float>((x * 7 + z * 13) % 300 - 100) * 50.0f / 32766.0f; }
    // Counts of `layer` over the 4 x 4 cells of detail block (bx, bz), as the patches hold them.
    std::vector<std::uint8_t> BlockCounts(int bx, int bz, int layer) {
        return grass.GetLayer(bx * 4, bz * 4, 4, 4, layer);
    }
    static std::vector<std::uint8_t> PredictedCounts(int bx, int bz, int layer) {
        std::vector<std::uint8_t> out;
        for (int z = bz * 4; z < bz * 4 + 4; ++z)
            for (int x = bx * 4; x < bx * 4 + 4; ++x) {
                std::vector<int> layers{x % 3};
                if (z % 2)
                    layers.push_back(5);
                int count = 0;
                for (int k = 0; k < static_cast<int>(layers.size()); ++k)
                    if (layers[static_cast<std::size_t>(k)] == layer)
                        count = x + z + 1 + k;
                out.push_back(static_cast<std::uint8_t>(count));
            }
        return out;
    }

    static inline std::unique_ptr<Vorex::Testing::TempFolder> folder;
    FoliageMagic grass;
    std::unique_ptr<FoliageData> data = std::make_unique<FoliageData>();
};

TEST_F(FoliageDataTest, ASingleTierFileReadsHeightsWordsCountsAndScalesOfEveryBlock) {
    OpenSingle();
    ASSERT_TRUE(data->IsValidData());
    EXPECT_EQ(4, data->m_BlockCount);
    EXPECT_EQ(5, data->m_HeightGranularity);
    for (int index = 0; index < 16; ++index)
        ASSERT_TRUE(data->LoadBlock(grass, index)) << index;
    struct Point {
        int x, z;
    } points[] = {{0, 0}, {4, 4}, {5, 0}, {9, 12}, {16, 16}, {13, 3}, {15, 1}};
    for (const Point& p : points) {
        EXPECT_FLOAT_EQ(Height(p.x, p.z), data->GetValue(grass, 0, p.x, p.z)) << p.x << "," << p.z;
        EXPECT_EQ(0xA0000000u | static_cast<std::uint32_t>(p.x) << 8 | static_cast<std::uint32_t>(p.z),
                  data->GetLightmapData(grass, 0, p.x, p.z));
        EXPECT_EQ(0x50000000u | static_cast<std::uint32_t>(p.x) << 8 | static_cast<std::uint32_t>(p.z),
                  data->GetLightmapShadowMask(grass, 0, p.x, p.z));
    }
    EXPECT_FLOAT_EQ(Height(16, 0), data->GetValue(grass, 0, 400, -3)); // clamped to the heightmap
    for (int b = 0; b < 16; ++b)
        for (int layer : {0, 1, 2, 5})
            EXPECT_EQ(PredictedCounts(b % 4, b / 4, layer), BlockCounts(b % 4, b / 4, layer)) << b << " " << layer;
    // Cell (7, 3): layers 1 and 5; the scale of its second entry is 7 * 1000 + 3 * 10 + 1.
    EXPECT_FLOAT_EQ(7031.0f / 65535.0f, data->GetScale(5, 7, 3));
    EXPECT_FLOAT_EQ(7030.0f / 65535.0f, data->GetScale(1, 7, 3));
    EXPECT_EQ(0.0f, data->GetScale(0, 7, 3));
}

TEST_F(FoliageDataTest, TierWordsPickTheirHeightsAndAbsentTiersReadAsNoData) {
    grass.m_TierNum = 2;
    Open("multi", 4, 5, 40);
    ASSERT_TRUE(data->LoadBlock(grass, 0));
    // Point 0: mask 0b000101 base 40; point 1: mask 0b000010 base 42.
    EXPECT_FLOAT_EQ(1000.0f * 50.0f / 32766.0f, data->GetValue(grass, 0, 0, 0));
    EXPECT_FLOAT_EQ(-2000.0f * 50.0f / 32766.0f, data->GetValue(grass, 2, 0, 0));
    EXPECT_EQ(0.0f, data->GetValue(grass, 1, 0, 0));
    EXPECT_EQ(50.0f, data->GetValue(grass, 1, 1, 0)); // 32766 is the full height
    EXPECT_EQ(0x11111111u, data->GetLightmapData(grass, 0, 0, 0));
    EXPECT_EQ(0x03000000u, data->GetLightmapData(grass, 2, 0, 0));
    EXPECT_EQ(0xFFFFFFFFu, data->GetLightmapData(grass, 1, 0, 0));
    EXPECT_EQ(0xFFFFFFFFu, data->GetLightmapShadowMask(grass, 3, 2, 2));
    // Cell 0: bits 0b1010 at offset 7: layer 1 -> byte 7, layer 3 -> byte 8; the last cell ends at V.
    EXPECT_EQ(11, grass.GetLayer(0, 0, 1, 1, 1)[0]);
    EXPECT_EQ(22, grass.GetLayer(0, 0, 1, 1, 3)[0]);
    EXPECT_EQ(1.0f, data->GetScale(1, 0, 0));
    EXPECT_FLOAT_EQ(32768.0f / 65535.0f, data->GetScale(3, 0, 0));
    EXPECT_EQ(0.0f, data->GetScale(2, 0, 0));
    EXPECT_EQ(0.0f, data->GetScale(1, 1, 0));
}

TEST_F(FoliageDataTest, StreamingLoadsAndReleasesAtBlockBordersAndALookupLoadsAtOnce) {
    grass.m_LODDistance = {10, 10, 10}; // view distance 10 over blocks of 40: one block of margin
    OpenSingle();
    const auto resident = [&] {
        std::set<int> blocks;
        for (int i = 0; i < 16; ++i)
            if (data->m_DetialArray[static_cast<std::size_t>(i)])
                blocks.insert(i);
        return blocks;
    };
    data->Update(grass, 10, 10);
    EXPECT_EQ((std::set<int>{0, 1, 4, 5}), resident());
    data->RemoveBlock(grass, 0); // a step inside the same block must not load it again
    data->Update(grass, 30, 35);
    EXPECT_EQ((std::set<int>{1, 4, 5}), resident());
    data->Update(grass, 45, 10); // into block column 1: column 2 joins
    EXPECT_EQ((std::set<int>{0, 1, 2, 4, 5, 6}), resident());
    data->Update(grass, 150, 10); // to column 3: columns 0 and 1 leave, with their grass
    EXPECT_EQ((std::set<int>{2, 3, 6, 7}), resident());
    EXPECT_FALSE(grass.IsHaveData(0, 0));
    EXPECT_TRUE(grass.IsHaveData(3, 0));
    data->Update(grass, -20, 170); // just outside the corner: the range is clamped to the grid
    EXPECT_EQ((std::set<int>{12}), resident());
    data->Update(grass, -5000, 9000); // far outside: nothing within reach
    EXPECT_TRUE(resident().empty());

    EXPECT_FLOAT_EQ(Height(16, 0), data->GetValue(grass, 0, 16, 0)); // block 3 is outside the range
    EXPECT_TRUE(data->IsShown(3));
    EXPECT_NE(nullptr, data->m_BasicsArray[3]);
}

TEST_F(FoliageDataTest, ABadBlockReadsAsNoDataWithOneErrorAndTheOthersStillDraw) {
    struct Case {
        const char* file;
        int block, bx, bz;
    } cases[] = {{"counts_above_max", 1, 1, 0},
                 {"offset_past_payload", 1, 1, 0},
                 {"falling_offsets", 1, 1, 0},
                 {"truncated", 15, 3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        data->Destory(grass);
        grass.RecycleAllPatches();
        data = std::make_unique<FoliageData>();
        OpenSingle(c.file);
        ASSERT_TRUE(data->IsValidData());
        Platform::LogCapture log;
        for (int index = 0; index < 16; ++index)
            EXPECT_EQ(index != c.block, data->LoadBlock(grass, index));
        EXPECT_FALSE(data->LoadBlock(grass, c.block)); // asked again: no second read, no second error
        ASSERT_EQ(1u, log.Count(LogLevel::Error));
        const std::string error = log.Entries().front().message;
        EXPECT_NE(std::string::npos, error.find(std::string("foliagedata_") + c.file)) << error;
        EXPECT_NE(std::string::npos, error.find("block " + std::to_string(c.block))) << error;
        const int hx = c.bx * 5 + 1, hz = c.bz * 5 + 1;
        EXPECT_EQ(0.0f, data->GetValue(grass, 0, hx, hz));
        EXPECT_EQ(0xFFFFFFFFu, data->GetLightmapData(grass, 0, hx, hz));
        EXPECT_EQ(0xFFFFFFFFu, data->GetLightmapShadowMask(grass, 0, hx, hz));
        EXPECT_EQ(0.0f, data->GetScale(c.bx * 4 % 3, c.bx * 4, c.bz * 4));
        EXPECT_FALSE(grass.IsHaveData(c.bx, c.bz));
        EXPECT_FLOAT_EQ(Height(1, 1), data->GetValue(grass, 0, 1, 1));
        EXPECT_EQ(PredictedCounts(0, 0, 0), BlockCounts(0, 0, 0));
    }
}

TEST_F(FoliageDataTest, GeneratedRecordsFillTheirBandsAndComeBackIdenticalAfterTheBlockReturns) {
    OpenSingle();
    grass.m_FoliageData = std::shared_ptr<FoliageData>(data.get(), [](FoliageData*) {});
    ASSERT_TRUE(data->LoadBlock(grass, 0));
    auto layer = std::make_shared<FoliageLayer>();
    layer->m_PerUnitNum = 8;
    FoliagePrototype prototype(layer);
    prototype.hashcode = FoliageHash("meadow");
    using Buffer = std::vector<std::array<std::uint32_t, 4>>;
    const auto generate = [&] {
        const auto offset = grass.GetPatchMaxUnitCount(0, 0, 0, layer->m_PerUnitNum);
        Buffer buffer(static_cast<std::size_t>(offset[0] + offset[1] + offset[2]));
        InstanceRandom random;
        EXPECT_TRUE(grass.GenerateData(buffer, offset, 0, 0, 0, random, prototype));
        return std::make_pair(offset, buffer);
    };
    const auto [offset, first] = generate();
    ASSERT_FALSE(first.empty());
    EXPECT_GT(offset[0], 0);
    for (const auto& record : first) // every slot written: each word carries the marker
        for (std::uint32_t word : record)
            EXPECT_EQ(0x02000000u, word & 0x03000000u);

    data->RemoveBlock(grass, 0); // the patch leaves and comes back
    ASSERT_FALSE(grass.IsHaveData(0, 0));
    ASSERT_TRUE(data->LoadBlock(grass, 0));
    EXPECT_EQ(first, generate().second);

    // Other percentages regroup the objects but move none of them.
    grass.m_LODPercentage = {1, 1, 1};
    const auto [allInBandTwo, regrouped] = generate();
    EXPECT_EQ((std::array<std::int32_t, 3>{offset[0] + offset[1] + offset[2], 0, 0}), allInBandTwo);
    auto before = first, after = regrouped;
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(before, after);

    Buffer tooShort(first.size() - 1);
    InstanceRandom random;
    EXPECT_FALSE(grass.GenerateData(tooShort, allInBandTwo, 0, 0, 0, random, prototype));
}

// The combined-mesh records stand, turn and scale where the packed records of the same draws say.
TEST_F(FoliageDataTest, CombinedMeshRecordsAgreeWithThePackedRecordsOfTheSameDraws) {
    OpenSingle();
    grass.m_FoliageData = std::shared_ptr<FoliageData>(data.get(), [](FoliageData*) {});
    grass.m_FoliageOffset = {-30, 20};
    ASSERT_TRUE(data->LoadBlock(grass, 0));
    auto layer = std::make_shared<FoliageLayer>();
    layer->m_PerUnitNum = 8;
    FoliagePrototype prototype(layer);
    prototype.hashcode = FoliageHash("meadow");
    const auto offset = grass.GetPatchMaxUnitCount(0, 0, 0, layer->m_PerUnitNum);
    const auto count = static_cast<std::size_t>(offset[0] + offset[1] + offset[2]);
    ASSERT_GT(count, 0u);
    std::vector<std::array<std::uint32_t, 4>> packed(count);
    std::vector<CombineMeshInfo> combined(count);
    InstanceRandom random;
    ASSERT_TRUE(grass.GenerateData(packed, offset, 0, 0, 0, random, prototype));
    ASSERT_TRUE(grass.GenerateData(combined, offset, 0, 0, 0, random, prototype));
    const float heightStep = grass.m_FoliageSize.y / 32766.0f;
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        const auto& p = packed[i];
        const auto& m = combined[i].transform;
        const std::uint32_t xq = p[0] & 0xFFF, zq = (p[0] >> 12) & 0xFFF;
        const auto hq = static_cast<std::int16_t>((((p[0] >> 26) << 10) | ((p[3] >> 30) << 8) | (p[1] & 0xFF)));
        const std::uint32_t s = (p[1] >> 8) & 0x7F, rot = (p[1] >> 15) & 0x1FF;
        EXPECT_FLOAT_EQ(m.At(0, 3), static_cast<float>(xq) / 4095.0f * 160.0f - 30);
        EXPECT_FLOAT_EQ(m.At(2, 3), static_cast<float>(zq) / 4095.0f * 160.0f + 20);
        EXPECT_NEAR(m.At(1, 3), static_cast<float>(hq) * heightStep, heightStep);
        // Column 0 is the turned, scaled x axis: its length is the scale, its angle about y the rotation.
        const float scale = std::hypot(m.At(0, 0), m.At(2, 0));
        EXPECT_NEAR(scale, static_cast<float>(s) / 15.0f, 1e-5f);
        float degrees = std::atan2(-m.At(2, 0), m.At(0, 0)) * 57.29578f;
        if (degrees < 0)
            degrees += 360;
        EXPECT_NEAR(degrees / 360.0f * 511.0f, static_cast<float>(rot) + 0.5f, 0.51f);
        const auto lightmap = std::bit_cast<std::uint32_t>(combined[i].lightmapdata);
        EXPECT_EQ(lightmap & 0xFFFFFFF0u, p[2] & 0xFFFFFFF0u);
        EXPECT_EQ(lightmap & 0x03000000u, 0x02000000u);
    }

    grass.m_UseLightmap = false;
    ASSERT_TRUE(grass.GenerateData(combined, offset, 0, 0, 0, random, prototype));
    for (const auto& info : combined) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(info.lightmapdata), 0xFEFFFFFFu);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(info.shadowmask) & 0x00FF0000u, 0x00FF0000u);
    }
}

// The three heights of an interpolation, read together, are the heights read one by one, at block borders and
// at the area's edge too.
TEST_F(FoliageDataTest, HeightsReadTogetherEqualHeightsReadOneByOne) {
    OpenSingle();
    for (int z = -1; z <= 17; ++z)
        for (int x = -1; x <= 17; ++x)
            for (const bool alongX : {true, false}) {
                float h[3];
                data->GetValues(grass, 0, x, z, alongX, h);
                const float expected[3] = {data->GetValue(grass, 0, x, z),
                                           alongX ? data->GetValue(grass, 0, x + 1, z)
                                                  : data->GetValue(grass, 0, x, z + 1),
                                           data->GetValue(grass, 0, x + 1, z + 1)};
                for (int i = 0; i < 3; ++i)
                    ASSERT_EQ(h[i], expected[i]) << x << "," << z << " point " << i << (alongX ? " along x" : "");
            }
}

// Heights of the single-tier file rise 7 steps a sample along x and 13 along z where they do not wrap: the
// normals there are the plane's.
TEST_F(FoliageDataTest, NormalsOfAPlaneAreThePlanesNormal) {
    OpenSingle();
    grass.m_FoliageData = std::shared_ptr<FoliageData>(data.get(), [](FoliageData*) {});
    const float rise = 50.0f / 32766.0f / 10.0f; // metres per metre for one step a sample (10 m apart)
    const Vector3 plane = NormalizeOrZero({-7 * rise, 1, -13 * rise});
    const auto expectNear = [](Vector3 a, Vector3 b) {
        EXPECT_NEAR(a.x, b.x, 1e-6f);
        EXPECT_NEAR(a.y, b.y, 1e-6f);
        EXPECT_NEAR(a.z, b.z, 1e-6f);
    };
    expectNear(grass.CalculateNormalSobel(0, 2, 2), plane);
    expectNear(grass.GetInterpolatedNormal(0, 2.4f / 16, 3.7f / 16), plane);
    EXPECT_EQ(NormalizeOrZero({0, 1e-6f, 0}), (Vector3{0, 0, 0}));
}

TEST_F(FoliageDataTest, TheBuildSideWriterLaysOutTheSameBytesAsTheIndependentWriter) {
    DataFormat::BasicsBlock basics;
    basics.tierOffsets.assign(25, 0);
    basics.tierOffsets[0] = 0b000101 | 40u << 6;
    basics.tierOffsets[1] = 0b000010 | 42u << 6;
    basics.heights.assign(43, 0);
    basics.heights[40] = 1000;
    basics.heights[41] = -2000;
    basics.heights[42] = 32766;
    basics.lightmaps.assign(43, 0);
    basics.lightmaps[40] = 0x11111111;
    basics.lightmaps[41] = 0x03000000;
    basics.shadowMasks.assign(43, 0x22222222);
    DataFormat::DetailBlock detail;
    detail.bitLayers.assign(16, 0);
    detail.dataOffsets.assign(16, 9);
    detail.bitLayers[0] = 0b1010;
    detail.dataOffsets[0] = 7;
    detail.counts = {0, 0, 0, 0, 0, 0, 0, 11, 22};
    detail.scales = {0, 0, 0, 0, 0, 0, 0, 65535, 32768};
    std::ifstream file(folder->Path() + "/foliagedata_multi.bytes", std::ios::binary);
    const std::vector<std::uint8_t> expected{std::istreambuf_iterator<char>(file), {}};
    EXPECT_EQ(expected, DataFormat::WriteFoliageData({basics}, {detail}, true));
}

TEST_F(FoliageDataTest, ABadHeaderAMissingFileOrAnEscapingPathLeaveNoBakedData) {
    for (const char* path :
         {"foliagedata_bad_header.bytes", "foliagedata_missing.bytes", "../etc/passwd", "/etc/passwd"}) {
        SCOPED_TRACE(path);
        data = std::make_unique<FoliageData>();
        grass.m_FileMode = true;
        grass.m_IsPrefab = true;
        grass.m_DataRoot = folder->Path();
        grass.m_LoadPath = path;
        grass.m_Resolution = 16;
        grass.m_DataGranularity = 4;
        grass.m_HeightmapResolution = 17;
        data->OpenDataFile(grass);
        EXPECT_FALSE(data->IsValidData());
        EXPECT_FALSE(data->LoadBlock(grass, 0));
        EXPECT_EQ(0.0f, data->GetValue(grass, 0, 1, 1));
        EXPECT_EQ(0xFFFFFFFFu, data->GetLightmapData(grass, 0, 1, 1));
        EXPECT_EQ(0.0f, data->GetScale(0, 1, 1));
    }
}

// Offsets are checked over the whole block: a fall anywhere in it (blocks of 8 x 8 cells, read in chunks and a
// remainder) or a last offset past V makes the block "no data", and the error names the first bad cell.
TEST_F(FoliageDataTest, AFallingOrOverlongOffsetAnywhereInABlockIsFound) {
    struct Case {
        std::size_t cell;
        std::uint32_t offset;
    } cases[] = {{20, 3}, {60, 3}, {63, 65}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        DataFormat::BasicsBlock basics;
        basics.heights.assign(81, 1);
        basics.lightmaps.assign(81, 0);
        basics.shadowMasks.assign(81, 0);
        DataFormat::DetailBlock detail;
        for (std::uint32_t i = 0; i < 64; ++i) {
            detail.bitLayers.push_back(1);
            detail.dataOffsets.push_back(i);
            detail.counts.push_back(2);
            detail.scales.push_back(1);
        }
        detail.dataOffsets[c.cell] = c.offset;
        data->Destory(grass);
        grass.RecycleAllPatches();
        data = std::make_unique<FoliageData>();
        grass.m_FileBytes = DataFormat::WriteFoliageData({basics}, {detail}, false);
        LayOut(8, 9, 80); // bytes of a component: one block
        data->OpenDataFile(grass);
        Platform::LogCapture log;
        EXPECT_FALSE(data->LoadBlock(grass, 0));
        ASSERT_EQ(1u, log.Count(LogLevel::Error));
        const std::string error = log.Entries().front().message;
        EXPECT_NE(std::string::npos, error.find("cell " + std::to_string(c.cell) + " range")) << error;
        EXPECT_FALSE(grass.IsHaveData(0, 0));
    }
}

// The file is read in place from a mapping: bytes changed or cut off under it after its blocks were checked must
// never take a reader past a block's arrays, and the readers answer either the old values or no data.
TEST_F(FoliageDataTest, AFileChangedOrCutUnderTheReaderIsNeverReadPastItsArrays) {
    const std::filesystem::path file = folder->Path() + "/foliagedata_changed.bytes";
    std::filesystem::copy_file(folder->Path() + "/foliagedata_single.bytes", file,
                               std::filesystem::copy_options::overwrite_existing);
    std::vector<char> bytes((std::istreambuf_iterator<char>(*std::make_unique<std::ifstream>(file, std::ios::binary))),
                            std::istreambuf_iterator<char>());
    const auto word = [&](std::size_t at) {
        std::int32_t v = 0;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    // A detail block whose offsets lie aligned, so they are read in place rather than copied.
    int block = -1;
    for (int b = 0; b < 16 && block < 0; ++b)
        if (word(static_cast<std::size_t>(word(4) + 12 * b)) % 4 == 0)
            block = b;
    ASSERT_GE(block, 0);
    OpenSingle("changed");
    for (int index = 0; index < 16; ++index)
        ASSERT_TRUE(data->LoadBlock(grass, index)) << index;
    ASSERT_EQ(PredictedCounts(block % 4, block / 4, 0), BlockCounts(block % 4, block / 4, 0));

    {
        std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
        out.seekp(word(static_cast<std::size_t>(word(4) + 12 * block)) + 16 * 4);
        const std::uint32_t hostile = 0xFFFFFFF0u; // every offset far past the file
        for (int c = 0; c < 16; ++c)
            out.write(reinterpret_cast<const char*>(&hostile), 4);
    }
    for (int layer : {0, 1, 2, 5}) {
        const auto counts = BlockCounts(block % 4, block / 4, layer);
        EXPECT_TRUE(std::all_of(counts.begin(), counts.end(), [](std::uint8_t c) { return c == 0; })) << layer;
        for (int z = 0; z < 4; ++z)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(0.0f, data->GetScale(layer, block % 4 * 4 + x, block / 4 * 4 + z));
    }

    std::filesystem::resize_file(file, 20);
    for (int z = 0; z <= 16; ++z)
        for (int x = 0; x <= 16; ++x) {
            const float h = data->GetValue(grass, 0, x, z);
            EXPECT_TRUE(h == 0.0f || h == Height(x, z)) << x << "," << z;
        }
    for (int b = 0; b < 16; ++b)
        for (int layer : {0, 1, 2, 5}) {
            const auto predicted = PredictedCounts(b % 4, b / 4, layer), counts = BlockCounts(b % 4, b / 4, layer);
            for (std::size_t c = 0; c < counts.size(); ++c)
                EXPECT_TRUE(counts[c] == 0 || counts[c] == predicted[c]) << b << " " << layer << " " << c;
        }
}

} // namespace
} // namespace Foliage
