// The splat-layer material managers through the real asset seam: coded ids decoded per leaf block, requests
// that complete at once, the newest request replayed when the material arrives, slices kept for textures still
// needed, the 4 x 4 near field in the atlases with its UV offset, refused requests that leave the material as
// it was, and the fixed manager that only publishes tilings.
#include "world/terrain/SLMaterialManager.h"

#include <gtest/gtest.h>

#include "platform/log/Log.h"
#include "platform/render/Shader.h"
#include "platform/render/ShaderGlobals.h"
#include "world/config/BigWorldPaths.h"
#include "world/terrain/tests/SLMaterialTestFixture.h"

using namespace Elvora;
using WorldTesting::SLMaterialTest;

namespace {

// The fixture gives a source one tag in red throughout, so texel (0, 0) of level 0 tells which
// source a slice holds. `array` must name a property holding a Texture2DArray, because the cast
// gives null for another kind.
float SliceTag(const Platform::Material& mat, const char* array, int slice) {
    auto texture = std::dynamic_pointer_cast<Platform::Texture2DArray>(mat.GetTexture(array));
    return texture->GetPixel(0, 0, slice).r;
}

// Cells lie kMapSide texels apart, so row 1, col 2 is read at texel (8, 4). The corner is enough,
// since a stamped map carries one tag in red throughout.
float CellTag(const Platform::Material& mat, const char* atlas, int row, int col) {
    auto texture = std::dynamic_pointer_cast<Platform::Texture2D>(mat.GetTexture(atlas));
    return texture->GetPixel(col * WorldTesting::kMapSide, row * WorldTesting::kMapSide).r;
}

TEST_F(SLMaterialTest, CodedIdsAreDecodedPerLeafBlockInIndexOrder) {
    Uses(0, 0, {4, 2});
    // An empty list is coded as a count of 0, the same as for a block that was not named.
    Uses(3, 0, {});
    Uses(1, 1, {7});
    auto m = Start();
    ASSERT_EQ(m->blockTextureID.size(), 64u);
    EXPECT_EQ(m->blockTextureID[0], (std::vector<int>{4, 2}));
    EXPECT_TRUE(m->blockTextureID[3].empty());
    EXPECT_EQ(m->blockTextureID[Index(1, 1)], (std::vector<int>{7}));
    EXPECT_EQ(m->blockCount, (std::array<int, 2>{8, 8}));
    std::vector<int> ids;
    // Block 9 gives {7} and block 0 gives {4, 2}; the union is ascending, whatever the order of
    // the blocks or of the coded ids.
    ASSERT_TRUE(m->UnionID({Index(1, 1)}, {0}, ids));
    EXPECT_EQ(ids, (std::vector<int>{2, 4, 7}));
}

TEST_F(SLMaterialTest, ARequestEqualToTheCurrentSetAndAnEmptyOneCompleteAtOnce) {
    Uses(0, 0, {1});
    Uses(1, 0, {2});
    auto m = Start();
    std::vector<int> done;
    m->UpdateMatREQ(Request({0, 1}, &done, 1));
    EXPECT_TRUE(done.empty());
    Deliver();
    ASSERT_EQ(done, (std::vector<int>{1}));
    EXPECT_EQ(m->ReqMaterial(1), material);
    EXPECT_EQ(m->ReqMaterial(2), nullptr);
    for (const auto& path : {m->MapPath("IDMaps", "MixID", 1, 0), m->MapPath("WeightMaps", "MixWeight", 0, 0),
                             m->AlbedoPath(2), m->NormalPath(1)})
        EXPECT_EQ(loader->released[path], 1) << path << ": the sources are released once copied";

    // A copy of the counters, so that the comparison below shows neither of the next two requests
    // started a load.
    const auto loads = loader->loads;
    m->UpdateMatREQ(Request({1, 0}, &done, 2));
    EXPECT_EQ(done, (std::vector<int>{1, 2})) << "same blocks in another order: at once";
    m->UpdateMatREQ(Request({}, &done, 3));
    EXPECT_EQ(done, (std::vector<int>{1, 2, 3})) << "an empty request: at once";
    EXPECT_EQ(loader->loads, loads);
    EXPECT_EQ(PendingLoads(), 0);
}

TEST_F(SLMaterialTest, ARequestBeforeTheMaterialWaitsAndOnlyTheNewestIsReplayed) {
    Uses(0, 0, {1});
    Uses(5, 5, {2});
    auto m = Start(false);
    std::vector<int> done;
    m->UpdateMatREQ(Request({0}, &done, 1));
    m->UpdateMatREQ(Request({Index(5, 5)}, &done, 2));
    EXPECT_EQ(PendingLoads(), 1) << "only the material loads";
    ArriveMaterial(*m);
    // The second request replaced the first while the material was pending, so block 0's maps are
    // not fetched and tag 1 is not recorded.
    EXPECT_EQ(loader->loads[m->MapPath("IDMaps", "MixID", 0, 0)], 0);
    EXPECT_EQ(loader->loads[m->MapPath("IDMaps", "MixID", 5, 5)], 1);
    Deliver();
    EXPECT_EQ(done, (std::vector<int>{2}));
    EXPECT_EQ(m->ReqMaterial(Index(5, 5)), material);
}

TEST_F(SLMaterialTest, TexturesStillNeededKeepTheirSlicesAndNewOnesTakeTheLowestFree) {
    Uses(0, 0, {3, 7});
    Uses(1, 0, {7, 9});
    auto m = Start();
    std::vector<int> done;
    m->UpdateMatREQ(Request({0}, &done));
    Deliver();
    EXPECT_EQ(m->textureInArray, (std::map<int, int>{{3, 0}, {7, 1}}));
    // This request needs {7, 9}: 7 stays in slice 1, 3 is no longer needed and frees slice 0, and
    // 9 takes that slice.
    m->UpdateMatREQ(Request({1}, &done));
    EXPECT_EQ(loader->loads[m->AlbedoPath(7)], 1) << "7 is in the array already";
    Deliver();
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(m->textureInArray, (std::map<int, int>{{9, 0}, {7, 1}}));
    EXPECT_EQ(SliceTag(*material, "_TexArray", 0), 9.0f);
    EXPECT_EQ(SliceTag(*material, "_TexArray", 1), 7.0f);
    EXPECT_EQ(SliceTag(*material, "_NormalArray", 0), 509.0f);
    // Indexed by texture id. Entry 3 still reads 0 after slice 0 went to texture 9, so an entry
    // means something just for ids present in textureInArray.
    const auto& slices = material->GetFloatArray(BigWorldConst::SLTERRAIN_SHADER_ID_TO_SLICE_PROPERTY.data());
    ASSERT_EQ(slices.size(), 128u);
    EXPECT_EQ(slices[9], 0.0f);
    EXPECT_EQ(slices[7], 1.0f);
    EXPECT_EQ(slices[3], 0.0f) << "an evicted id keeps its old slice";
    // Indexed by slice, not by id: the fixture sets x to the texture id, so slot 0 reads 9 once
    // texture 9 is there.
    const auto& tilings = material->GetVectorArray(BigWorldConst::SLTERRAIN_SHADER_TILLING_PROPERTY.data());
    ASSERT_EQ(tilings.size(), 16u);
    EXPECT_EQ(tilings[0].x, 9.0f);
    EXPECT_EQ(tilings[1].x, 7.0f);
}

TEST_F(SLMaterialTest, TheSixteenBlocksOfANearFieldFillTheAtlasesFromTheirWindowCorner) {
    std::vector<int> field;
    for (int y = 3; y < 7; ++y)
        for (int x = 2; x < 6; ++x)
            field.push_back(Index(x, y));
    auto m = Start();
    std::vector<int> done;
    m->UpdateMatREQ(Request(field, &done));
    Deliver();
    ASSERT_EQ(done.size(), 1u);
    for (int y = 3; y < 7; ++y)
        for (int x = 2; x < 6; ++x) {
            // The window's corner is block (2, 3), which lands in cell (0, 0); block (5, 4) lands
            // in row 1, col 3.
            EXPECT_EQ(CellTag(*material, "_IDMap", y - 3, x - 2), float(Index(x, y))) << x << "," << y;
            EXPECT_EQ(CellTag(*material, "_WeightMap", y - 3, x - 2), float(1000 + Index(x, y)));
        }
    const auto offset = material->GetVector(BigWorldConst::SLTERRAIN_SHADER_MODEL_UV_OFFSET.data());
    // The scale is 8 blocks over 4 cells, and the shift is the corner in cells, -2/4 and -3/4.
    // Block 2 starts at u = 2/8, and 0.25 * 2 - 0.5 = 0, the atlas edge.
    EXPECT_FLOAT_EQ(offset.x, 2.0f);
    EXPECT_FLOAT_EQ(offset.y, 2.0f);
    EXPECT_FLOAT_EQ(offset.z, -0.5f);
    EXPECT_FLOAT_EQ(offset.w, -0.75f);
    // Level 1 of the maps went to the halved place too.
    auto atlas = std::dynamic_pointer_cast<Platform::Texture2D>(material->GetTexture("_IDMap"));
    // At level 1 the atlas is 8 texels wide and a cell 2, so texel (6, 2) lies in col 3, row 1,
    // which is block (2 + 3, 3 + 1).
    EXPECT_EQ(atlas->GetMipData(1)[static_cast<std::size_t>(2 * atlas->MipWidth(1) + 6)].r, float(Index(5, 4)));
}

TEST_F(SLMaterialTest, ARequestPastTheTablesIsLoggedAndRefusedAndTheMaterialStays) {
    std::vector<int> many;
    for (int t = 0; t < 17; ++t)
        many.push_back(t);
    Uses(0, 0, {1});
    // Ids 0 to 8 go to one block and 9 to 16 to the next. Each block fits the 16 slices by itself;
    // the union of 17 does not.
    Uses(1, 0, std::vector<int>(many.begin(), many.begin() + 9));
    Uses(2, 0, std::vector<int>(many.begin() + 9, many.end()));
    auto m = Start();
    std::vector<int> done;
    m->UpdateMatREQ(Request({0}, &done, 1));
    Deliver();
    ASSERT_EQ(done, (std::vector<int>{1}));
    // Taken by value, so a write into the material's table by a refused request would show in the
    // last comparison.
    const auto slicesBefore = material->GetFloatArray(BigWorldConst::SLTERRAIN_SHADER_ID_TO_SLICE_PROPERTY.data());

    struct Case {
        const char* name;
        std::vector<int> blocks;
        std::vector<int> forcedIds; // put into block 3 before the request when not empty
        const char* line;
    };
    const Case cases[] = {
        {"17 textures", {Index(1, 0), Index(2, 0)}, {}, VariableSLMaterialManager::kTooManyTextures},
        {"id 128", {3}, {128}, VariableSLMaterialManager::kBadTextureId},
        {"id past the names", {3}, {kTextures}, VariableSLMaterialManager::kBadTextureId},
        {"block 64", {64}, {}, VariableSLMaterialManager::kBadBlock},
    };
    for (const Case& c : cases) {
        // A new capture per case, so a line logged by an earlier case cannot satisfy this one.
        Platform::LogCapture log;
        // Written into the decoded table after Init, because these ids are meant to reach the
        // request rather than the decoding. Block 3 keeps them until a later case replaces them.
        if (!c.forcedIds.empty())
            m->blockTextureID[3] = c.forcedIds;
        const auto loads = loader->loads;
        m->UpdateMatREQ(Request(c.blocks, &done, 2));
        EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, c.line)) << c.name;
        EXPECT_EQ(loader->loads, loads) << c.name;
        EXPECT_EQ(m->blocks, (std::vector<int>{0})) << c.name;
        EXPECT_EQ(m->ReqMaterial(0), material) << c.name;
    }
    // Whatever a refused request had left pending would finish here and add tag 2 to `done`.
    Deliver();
    EXPECT_EQ(done, (std::vector<int>{1}));
    EXPECT_EQ(material->GetFloatArray(BigWorldConst::SLTERRAIN_SHADER_ID_TO_SLICE_PROPERTY.data()), slicesBefore);
}

TEST_F(SLMaterialTest, TheFixedManagerPublishesSixteenTilingsAndNeverHandsOutAMaterial) {
    auto fixed = std::make_shared<UnvariableSLMaterialManager>();
    SLMaterialManager::Instance() = fixed;
    fixed->Init(world, lod);
    const auto published = Platform::ShaderGlobals::GetVectorArray(
        Platform::Shader::PropertyToID(BigWorldConst::SLTERRAIN_SHADER_TILLING_PROPERTY));
    ASSERT_TRUE(published.has_value());
    ASSERT_EQ(published->size(), 16u);
    // The terrain has 20 textures but 16 tilings are published, so the last slot is texture 15.
    EXPECT_EQ((*published)[15].x, 15.0f);
    std::vector<int> done;
    fixed->UpdateMatREQ(Request({0}, &done));
    Deliver();
    EXPECT_TRUE(done.empty());
    EXPECT_EQ(fixed->ReqMaterial(0), nullptr);
    EXPECT_EQ(PendingLoads(), 0);
    // Unload puts another manager in Instance(), and the fixture's TearDown then unloads that one.
    fixed->Unload();
    EXPECT_NE(SLMaterialManager::Instance(), fixed);
}

TEST_F(SLMaterialTest, ThePreviewPublishesItsTilingsWithSlotPositions) {
    auto object = Platform::SceneObject::Create("preview");
    // The object is inactive while the component is added and filled, so the tilings are in place
    // when activation publishes them.
    object->SetActive(false);
    auto preview = object->AddComponent<com::vexa::bigWorld::SLTerrainPreview>();
    preview->tillings = {2, 3, 4, 5, 6};
    object->SetActive(true);
    const auto published = Platform::ShaderGlobals::GetVectorArray(
        Platform::Shader::PropertyToID(BigWorldConst::SLTERRAIN_SHADER_TILLING_PROPERTY));
    ASSERT_TRUE(published.has_value());
    ASSERT_EQ(published->size(), 16u);
    EXPECT_EQ((*published)[4].x, 6.0f);
    // z and w are the slot's column and row in a grid 4 wide: slot 4 is at column 0, row 1. Slot 5
    // has no tiling, so its x is 0.
    EXPECT_EQ((*published)[4].z, 0.0f);
    EXPECT_EQ((*published)[4].w, 1.0f);
    EXPECT_EQ((*published)[5].x, 0.0f);
}

} // namespace
