/*
 * Runs the content builder's grass encoder on the sample description and feeds the resulting bytes
 * to the readers the component uses, so writer and reader are checked against each other. Heights,
 * light words and scales are read from FoliageData, while grass counts are read from the
 * FoliageMagic component that LoadBlock fills. The second test spoils one value of the description
 * at a time and expects an error naming that field.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "foliage/grass/FoliageData.h"
#include "foliage/grass/FoliageLayer.h"
#include "foliage/grass/FoliageMagic.h"
#include "platform/testing/FreshProcess.h"
#include "platform/testing/SourceTree.h"
#include "platform/testing/TempFolder.h"
#include "tools/content-builder/GrassFiles.h"

namespace Foliage {
namespace {

namespace CB = Vorex::Tools::ContentBuilder;

// Parses the file anew on each call, so a test may change its copy freely. If the file cannot be
// opened, parse throws and the calling test fails.
nlohmann::json SampleDescription() {
    std::ifstream in(Vorex::Testing::SourceFile("samples/grass/world.json"));
    return nlohmann::json::parse(in);
}

// Copies by length, so zero bytes in the binary data file survive the trip through a string.
std::string Text(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The sample content's grass, as the content builder writes it, read back by the grass component's reader.
TEST(GrassContentTest, TheSampleDescriptionGivesADataFileAndLayerRecordsTheComponentReads) {
    Vorex::Testing::FreshProcess();
    const auto files = CB::EncodeGrassFiles(SampleDescription());
    ASSERT_EQ(3u, files.size());
    EXPECT_EQ("grass/foliagedata_5b0e7c3a9d2f4e61a8c4b7d90f13e256.bytes", files[0].virtualPath);
    EXPECT_EQ("grass/clover.json", files[1].virtualPath);
    EXPECT_EQ("grass/fescue.json", files[2].virtualPath);
    for (std::size_t i = 1; i < 3; ++i) {
        const FoliageLayer layer = LoadFoliageLayer(Text(files[i].bytes), files[i].virtualPath);
        // Cuts the 6 characters of "grass/" and the 5 of ".json": "grass/clover.json" has 17,
        // which leaves the 6 of "clover".
        EXPECT_EQ(files[i].virtualPath.substr(6, files[i].virtualPath.size() - 11), layer.m_Name);
        EXPECT_EQ(4, layer.m_PerUnitNum);
    }

    // Declared before the component and the data, so it is destroyed after both.
    Vorex::Testing::TempFolder folder;
    std::filesystem::create_directories(folder.Path() + "/grass");
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before OpenDataFile reads it.
    std::ofstream(folder.Path() + "/" + files[0].virtualPath, std::ios::binary) << Text(files[0].bytes);
    FoliageMagic grass;
    grass.m_FileMode = true;
    grass.m_IsPrefab = true;
    grass.m_DataRoot = folder.Path();
    grass.m_LoadPath = files[0].virtualPath;
    // The sizes have to agree: 16 patches of 16 cells make 256 a side, and a block of 256 cells
    // makes block 0 the whole area. Heights have one sample more a side than there are cells.
    grass.m_Resolution = 256;
    grass.m_DataGranularity = 256;
    grass.m_HeightmapResolution = 257;
    grass.m_PatchSamples = 16;
    grass.m_PatchCount = 16;
    grass.m_FoliageSize = {256, 50, 256};
    grass.InitFoliagePatch();
    auto data = std::make_unique<FoliageData>();
    data->OpenDataFile(grass);
    ASSERT_TRUE(data->IsValidData());
    ASSERT_TRUE(data->LoadBlock(grass, 0));
    struct Point {
        int x, z;
    } points[] = {{0, 0}, {31, 32}, {200, 17}, {256, 256}};
    for (const Point& p : points) {
        // At (200, 17) the stored height is 800 + 34 = 834, which gives 834 * 50 / 32766, about
        // 1.27.
        EXPECT_FLOAT_EQ(static_cast<float>(p.x * 4 + p.z * 2) * 50.0f / 32766.0f, data->GetValue(grass, 0, p.x, p.z));
        EXPECT_EQ(0x60000000u, data->GetLightmapData(grass, 0, p.x, p.z));
        EXPECT_EQ(0x30000000u, data->GetLightmapShadowMask(grass, 0, p.x, p.z));
        // 256 is the last height sample but lies one past the last cell, 255, so there is no grass
        // to compare.
        if (p.x == 256)
            continue;
        // At (200, 17) the tile sum is 6 + 0, so layer 0, with 1 + 1451 % 4 = 4 objects; the other
        // layer must read 0.
        const int layer = (p.x / 32 + p.z / 32) % 2;
        EXPECT_EQ(1 + (p.x * 7 + p.z * 3) % 4, grass.GetLayer(p.x, p.z, 1, 1, layer)[0]) << p.x << "," << p.z;
        EXPECT_EQ(0, grass.GetLayer(p.x, p.z, 1, 1, 1 - layer)[0]);
        EXPECT_FLOAT_EQ(32768.0f / 65535.0f, data->GetScale(layer, p.x, p.z));
    }
    data->Destory(grass);
    grass.RecycleAllPatches();
}

// A malformed description is refused with the field named, before anything is written.
TEST(GrassContentTest, AMalformedDescriptionNamesItsField) {
    // The pointer says where to put the bad value and the field how the message spells that place:
    // /layers/1/m_Name becomes layers[1].m_Name, while for perX just the enclosing heights is
    // named.
    struct Case {
        const char* pointer;
        nlohmann::json value;
        const char* field;
    } cases[] = {
        {"/guid", "../x", "guid"},
        {"/resolution", 0, "resolution"},
        {"/heights/perX", 200, "heights"}, // 256 x 200 leaves the int16 range
        {"/cells/countCycle", 300, "cells.countCycle"},
        {"/cells/layerTile", "32", "cells.layerTile"},
        {"/layers", nlohmann::json::array(), "layers"},
        {"/layers/1/m_Name", "a/b", "layers[1].m_Name"},
        {"/lightmap", -1, "lightmap"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, as a bad value left from the case before could be reported
        // first.
        auto d = SampleDescription();
        d[nlohmann::json::json_pointer(c.pointer)] = c.value;
        try {
            CB::EncodeGrassFiles(d);
            ADD_FAILURE() << c.pointer << " accepted";
        } catch (const std::runtime_error& e) {
            // Prefix and field are searched as one string, so the field must directly follow the
            // prefix.
            EXPECT_NE(std::string::npos, std::string(e.what()).find(std::string("grass description: ") + c.field))
                << e.what();
        }
    }
}

} // namespace
} // namespace Foliage
