// The terrain runtime asset as the runtime takes it: from its JSON text with the stored field names or as an
// asset object, and refused with an error naming the file and the field when its shape is wrong.
#include "world/terrain/TerrainLODData.h"

#include <gtest/gtest.h>

#include "platform/bundles/AssetBundle.h"

using namespace Elvora;

namespace {

// A 2 x 2 leaf grid (RootLOD 1, MinLOD 0) with two textures; `patch` replaces one "name": value pair.
std::string Text(const std::string& codedIDs = "[1,0, 0, 2,0,1, 0]", const std::string& extra = "") {
    return R"({"setting":{"WorldSize":256,"RootLOD":1,"MinLOD":0,"MaxLOD":1,"MaxSLMatLOD":0},)"
           R"("tiles":[[1,2,3,4],[5,6,7,8]],"codedIDs":)" +
           codedIDs + R"(,"textureNames":["grass","rock"],"isDynamicSL":true)" + extra + "}";
}

TEST(TerrainLODData, TheStoredTextReadsIntoTheRecord) {
    const auto read = TerrainLODDataFromJson(Text(), "W_terrainRuntime.asset");
    ASSERT_TRUE(read.data) << read.error;
    EXPECT_EQ(read.data->setting.WorldSize, 256);
    EXPECT_EQ(read.data->setting.TileSize(), 128);
    EXPECT_EQ(read.data->setting.CalcBlockCount(0), 2);
    EXPECT_EQ(read.data->tiles[1].w, 8.0f);
    EXPECT_EQ(read.data->codedIDs.size(), 7u);
    EXPECT_EQ(read.data->textureNames[1], "rock");
    EXPECT_TRUE(read.data->isDynamicSL);
    // The same through the one entry the runtime uses, from a text asset.
    const std::string text = Text();
    auto asset = std::make_shared<Platform::TextAsset>("t", std::vector<std::uint8_t>(text.begin(), text.end()));
    EXPECT_TRUE(ReadTerrainLODData(asset, "W").data);
    EXPECT_EQ(TerrainLODSetting(64, 2, -1, -3).MinLOD, 0);
    EXPECT_EQ(TerrainLODSetting(64, 2, -1, -3).MaxLOD, 0);
}

TEST(TerrainLODData, ABadShapeIsRefusedNamingTheFileAndTheField) {
    struct Case {
        std::string text;
        const char* field;
    };
    std::string noSetting = Text();
    noSetting.replace(noSetting.find("\"setting\""), 9, "\"settings\"");
    const Case cases[] = {
        {Text("[1,0, 0, 2,0]"), "codedIDs: worldInfo's codedIDs does not match number of world's block"},
        {Text("[1,0, 0, 2,0,1]"), "codedIDs: worldInfo's codedIDs does not match number of world's block"},
        {Text("[1,0, -1, 2,0,1, 0]"), "codedIDs: negative texture count"},
        {Text("[1,128, 0, 0, 0]"), "codedIDs: texture id 128"},
        {Text("[1,2, 0, 0, 0]"), "codedIDs: texture id 2"},
        {Text("[1,0, 0, 0, \"x\"]"), "codedIDs[4]"},
        {noSetting, "setting: missing"},
        {R"({"setting":{"WorldSize":256,"RootLOD":1,"MinLOD":0,"MaxLOD":1}})", "setting.MaxSLMatLOD: missing"},
        {R"({"setting":{"WorldSize":256,"RootLOD":0,"MinLOD":1,"MaxLOD":1,"MaxSLMatLOD":0},"tiles":[],)"
         R"("codedIDs":[],"textureNames":[],"isDynamicSL":false})",
         "setting.RootLOD"},
        {R"({"setting":{"WorldSize":4,"RootLOD":5,"MinLOD":0,"MaxLOD":1,"MaxSLMatLOD":0},"tiles":[],)"
         R"("codedIDs":[],"textureNames":[],"isDynamicSL":false})",
         "setting.WorldSize"},
        {Text("[0,0,0,0]", "").replace(Text("[0,0,0,0]").find("[[1,2,3,4]"), 10, "[[1,2,3]"), "tiles[0]"},
        {"[1,2]", "W.asset"},
    };
    for (const Case& c : cases) {
        const auto read = TerrainLODDataFromJson(c.text, "W.asset");
        EXPECT_EQ(read.data, nullptr) << c.text;
        EXPECT_NE(read.error.find("W.asset"), std::string::npos) << read.error;
        EXPECT_NE(read.error.find(c.field), std::string::npos) << "wanted " << c.field << " in: " << read.error;
    }
    const auto wrongType = ReadTerrainLODData(std::make_shared<Platform::Object>("material"), "W.asset");
    EXPECT_EQ(wrongType.data, nullptr);
    EXPECT_NE(wrongType.error.find("is not a terrain runtime asset"), std::string::npos);
}

} // namespace
