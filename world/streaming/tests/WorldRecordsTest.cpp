// The world's records and template components in real bundles the content builder writes from JSON: each record
// kind made with its stored field names (fresh defaults for what the text leaves out), then records of bad shape
// refused naming the field, the rest of the bundle still loading.
#include "world/streaming/WorldRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/actors/VisibilityItem.h"
#include "platform/bundles/AssetBundle.h"
#include "platform/bundles/DataAsset.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/io/FileSystem.h"
#include "platform/log/Log.h"
#include "platform/render/Light.h"
#include "platform/render/LightProbes.h"
#include "platform/render/LightmapSettings.h"
#include "platform/render/Material.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture2D.h"
#include "platform/testing/FreshProcess.h"
#include "platform/testing/TempFolder.h"
#include "tools/content-builder/AssetJson.h"
#include "tools/content-builder/BundleBuilder.h"
#include "tools/content-builder/PvsCellFiles.h"
#include "world/config/TerrainBlockData.h"
#include "world/lightmap/EnvironmentBakeInfo.h"
#include "world/lightmap/LightBakeInfo.h"
#include "world/lightmap/LightmapManager.h"
#include "world/lightmap/LightmapResolutionFlag.h"
#include "world/pvs/PVSFiles.h"
#include "world/pvs/VisibilityItemComponent.h"
#include "world/streaming/BigWorldManifest.h"
#include "world/streaming/HLODClusterProxy.h"
#include "world/streaming/ObjectsBlock.h"
#include "world/streaming/UseRenderSystemTag.h"
#include "world/terrain/TerrainLODData.h"
#include "world/visibility/PVSTest.h"

namespace {

using namespace Elvora;
namespace CB = Vorex::Tools::ContentBuilder;

// Each test builds its own bundle on disk in `dir`, opens it through the running `engine`, and
// reads failures back from `log`. Nothing is mocked between the JSON text and the loaded object,
// so a change in the builder, the bundle format or a record reader can fail here.
class WorldRecordsTest : public ::testing::Test {
protected:
    // The record kinds are registered before the test body runs, because loading a data asset
    // depends on its `recordType` being known by then.
    void SetUp() override {
        engine = std::make_unique<Platform::Engine>(Platform::EngineOptions{});
        WorldRecords::Register();
    }
    // The engine goes first, so `FreshProcess` runs with no engine alive. A bundle opened by a
    // test is a local of the test body and is normally gone before this point.
    void TearDown() override {
        engine.reset();
        Vorex::Testing::FreshProcess();
    }
    // The bundle "w" of `files` (path in the bundle folder, JSON description) and a 1 x 1 texture "red.tex".
    std::shared_ptr<Platform::AssetBundle> Open(const std::vector<std::pair<std::string, std::string>>& files) {
        // The bundle's name is also the name of the file it is written to, which is why the load
        // at the end opens `out/w`. Error texts checked below contain this name too.
        CB::BundleDescription bundle{"w", {}, {}};
        // One source file may give several assets: a terrain description yields its runtime asset
        // and its tiles, a visibility description its cell files. A description the builder
        // refuses throws out of this loop, before anything is written.
        for (const auto& [path, text] : files)
            for (auto& asset : CB::AssetJson::AssetsOfFile(path, std::vector<std::uint8_t>(text.begin(), text.end())))
                bundle.assets.push_back(std::move(asset));
        // The texture is added to each bundle, whatever files the test passes, so records can
        // refer to `red.tex` without describing it.
        bundle.assets.push_back(
            {"Assets/W/Red.tex", {1, 0, 1, 0, 255, 0, 0, 255}, Platform::BundleFormat::kTexture2DAsset});
        CB::BundleBuildDescription build;
        build.bundles = {bundle};
        // Building and then reading back from disk makes the test cover the stored form, not just
        // the builder's objects. The output folder is fixed, so a test should call `Open` once.
        CB::BundleBuilder::WriteFolder(CB::BundleBuilder::Build(build), dir / "out", false);
        return Platform::AssetBundle::LoadFromFile(dir / "out/w");
    }
    // Wraps a record in the envelope of a `.data.json` file: type `X` with record `{}` gives
    // `{"recordType": "X", "record": {}}`. Both parts are pasted in unescaped, so `record` must
    // itself be valid JSON.
    static std::string Data(const char* type, const std::string& record) {
        return std::string(R"({"recordType": ")") + type + R"(", "record": )" + record + "}";
    }

    Vorex::Testing::TempFolder dir;
    std::unique_ptr<Platform::Engine> engine;
    // Constructed with the fixture, before `SetUp`, so it is already in place while the engine
    // starts and the record kinds are registered.
    Platform::LogCapture log;
};

// One bundle holds an example of each record kind plus a template, and each is loaded by the type
// the runtime uses. Renaming a stored field or changing a default breaks the matching expectation.
TEST_F(WorldRecordsTest, EachRecordKindIsMadeWithItsStoredFieldNames) {
    // Assets are found by lower-cased file name without folder or the `.json` ending:
    // `Assets/W/Config.data.json` is loaded below as `config.data`.
    auto bundle = Open({
        {"Assets/W/Config.data.json",
         Data("TerrainBlockData", R"({"sceneName": "W", "blockCountX": 4, "blockCountZ": 2, "worldSize": [800, 50, 400],
               "blockSize": [200, 200], "offset": [-400, 0, -200], "enablePVS": true})")},
        {"Assets/W/Block.data.json",
         Data("BigWorldObjectsBlockData", R"({"blockId": 7, "coord": [1, 2], "centerPos": [300, 100],
               "subBlockInfos": [{"blockId": 8, "coord": [3, 4], "cullDistance": 60, "assetPath": "W/sub.data"}],
               "objects": [{"assetPath": "W/tree", "assetPaths": ["W/tree_0", "W/tree_1"], "position": [1, 2, 3],
                            "rotation": [0, 0.7071, 0, 0.7071], "lightmapIndex": [3, -1],
                            "lightmapScaleOffset": [[0.5, 0.5, 0, 0], [1, 1, 0, 0]], "manifestId": 16909060},
                           {"assetPath": "W/rock"}],
               "clusterDatas": [{"clusterPath": "W/hlod.data", "boundsCenterPos": [5, 0, 5], "cullDistance": 900}]})")},
        {"Assets/W/Hlod.data.json", Data("HLODClustersData", R"({"clusterName": "c", "clusters": [
               {"index": 0, "objects": [{"assetPath": "W/a"}]}, {"index": 1},
               {"index": 2, "children": [0, 1], "proxyMesh": {"assetPath": "W/hlod_root"}, "sqrProxyDistance": 400}]})")},
        {"Assets/W/Lightmaps.data.json",
         Data("LightmapBlockData", R"({"sceneName": "W", "lightmapCountX": 2, "lightmapCountZ": 1,
               "lightProbeScenePaths": ["W/probes_0_0", ""]})")},
        {"Assets/W/Tile.data.json",
         Data("BlockLightmapData", R"({"lightmapList": [{"lightmapColor": "red.tex", "lightmapDir": "red.tex"}]})")},
        {"Assets/W/Probes.data.json", Data("LightProbeSceneData", R"({"lightProbeScenePath": ["W/probes_0_0"]})")},
        {"Assets/W/Placed.template.json", R"({"name": "Placed", "components": [
               {"type": "BigWorldManifest"}, {"type": "UseRenderSystemTag"}, {"type": "PVSTest",
                "fields": {"ShowCulledList": "false"}}, {"type": "LightmapResolutionFlag", "fields": {"Resolution": 2.5}},
               {"type": "VisibilityItemComponent", "fields": {"m_ManifestId": 4294967296}}]})"},
    });
    ASSERT_TRUE(bundle);

    // This kind, like `LightProbeSceneData` further down, is a plain record and comes inside a
    // `RecordAsset`, read through `record`. The block, cluster and lightmap kinds are assets
    // themselves and are loaded by their own type.
    auto config = bundle->LoadAsset<Platform::RecordAsset<TerrainBlockData>>("config.data");
    ASSERT_TRUE(config);
    const TerrainBlockData& c = config->record;
    EXPECT_EQ(c.sceneName, "W");
    EXPECT_EQ(c.blockCountX, 4);
    EXPECT_EQ(c.worldSize, (Platform::Vector3{800, 50, 400}));
    EXPECT_EQ(c.blockSize, (Int2{200, 200}));
    EXPECT_EQ(c.offset, (Platform::Vector3{-400, 0, -200}));
    EXPECT_TRUE(c.enablePVS);
    EXPECT_EQ(c.lightmapCountX, 1) << "fresh defaults for what the text leaves out";
    // This default and the next come from the record type itself; changing them there alters what
    // existing content means when it omits the field.
    EXPECT_EQ(c.foliageViewDistance, 80);
    EXPECT_FALSE(c.enableFoliage);

    auto block = bundle->LoadAsset<BigWorldObjectsBlockData>("block.data");
    ASSERT_TRUE(block);
    EXPECT_EQ(block->blockId, 7);
    EXPECT_EQ(block->coord, (Int2{1, 2}));
    ASSERT_EQ(block->subBlockInfos.size(), 1u);
    EXPECT_EQ(block->subBlockInfos[0].assetPath, "W/sub.data");
    EXPECT_EQ(block->subBlockInfos[0].coord, (Int2{3, 4}));
    ASSERT_EQ(block->objects.size(), 2u);
    // The text gives no `objectCount`, so it is filled from the list: two objects, count 2. When a
    // count is given it must lie between 0 and the list's length, which the bad-shape test checks
    // with 5 for two objects.
    EXPECT_EQ(block->objectCount, 2) << "the objects listed";
    // A reference into the block's own list, valid only while `block` is held.
    const BlockObjectData& tree = block->objects[0];
    // This object brings its own per-quality names, so they are kept as written, folder included.
    // Objects stored without such names have them made from `assetPath`, as the cluster objects
    // below show.
    EXPECT_EQ(tree.assetPaths[1], "W/tree_1");
    EXPECT_EQ(tree.assetPaths[2], "");
    EXPECT_EQ(tree.position, (Platform::Vector3{1, 2, 3}));
    EXPECT_FLOAT_EQ(tree.rotation.w, 0.7071f);
    // The indices are 16-bit signed: -1 is accepted as stored, while 40000, past the largest value
    // 32767, is refused in the bad-shape test.
    EXPECT_EQ(tree.lightmapIndex, (std::vector<std::int16_t>{3, -1}));
    EXPECT_EQ(tree.lightmapScaleOffset.at(0), (Platform::Vector4{0.5f, 0.5f, 0, 0}));
    EXPECT_EQ(tree.manifestId, 16909060u);
    // Not in the text, so this is the default; a 0 here would be a real index rather than an unset
    // one.
    EXPECT_EQ(tree.lightmapUnitIndex, -1);
    ASSERT_EQ(block->clusterDatas.size(), 1u);
    EXPECT_EQ(block->clusterDatas[0].cullDistance, 900);

    auto hlod = bundle->LoadAsset<HLODClustersData>("hlod.data");
    ASSERT_TRUE(hlod);
    ASSERT_EQ(hlod->clusters.size(), 3u);
    // The last cluster is the root, and children are indices into the same list. Clusters 0 and 1
    // therefore have to stand before the root that names them.
    EXPECT_EQ(hlod->clusters[2].children, (std::vector<std::int32_t>{0, 1}));
    // Stored without per-level names: converted as the build does (an HLOD mesh keeps one name).
    EXPECT_EQ(hlod->clusters[2].proxyMesh.assetPath, "hlod_root");
    // `W/a` loses its folder, and the names for the quality levels are derived from what remains,
    // giving `opt_a_h.prefab` in slot 3.
    EXPECT_EQ(hlod->clusters[0].objects.at(0).assetPath, "a");
    EXPECT_EQ(hlod->clusters[0].objects.at(0).assetPaths[3], "opt_a_h.prefab");

    auto table = bundle->LoadAsset<LightmapBlockData>("lightmaps.data");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->lightmapCountX, 2);
    EXPECT_EQ(table->lightProbeScenePaths, (std::vector<std::string>{"W/probes_0_0", ""}));
    auto tile = bundle->LoadAsset<BlockLightmapData>("tile.data");
    ASSERT_TRUE(tile);
    ASSERT_EQ(tile->lightmapList.size(), 1u);
    // Compares identity, not content: the name in the record must resolve to the same texture
    // object that the bundle hands out for `red.tex`.
    EXPECT_EQ(tile->lightmapList[0].lightmapColor, bundle->LoadAsset("red.tex"));
    // Leaving a map out is allowed and gives null, whereas naming a texture the bundle does not
    // hold refuses the whole record, as the `gone.tex` case below shows.
    EXPECT_EQ(tile->lightmapList[0].shadowMask, nullptr) << "left out: a missing map, for the manager to report";

    auto probes = bundle->LoadAsset<Platform::RecordAsset<LightProbeSceneData>>("probes.data");
    ASSERT_TRUE(probes);
    EXPECT_EQ(probes->record.lightProbeScenePath, std::vector<std::string>{"W/probes_0_0"});

    auto placed = bundle->LoadAsset<Platform::SceneObject>("placed.template");
    ASSERT_TRUE(placed);
    EXPECT_TRUE(placed->GetComponent<BigWorldManifest>());
    EXPECT_TRUE(placed->GetComponent<UseRenderSystemTag>());
    auto test = placed->GetComponent<PVSTest>();
    ASSERT_TRUE(test);
    // `ShowCell` is not among the stored fields and keeps its default of true, while the string
    // "false" is read as a boolean for the next one.
    EXPECT_TRUE(test->ShowCell);
    EXPECT_FALSE(test->ShowCulledList);
    EXPECT_EQ(placed->GetComponent<LightmapResolutionFlag>()->Resolution, 2.5f);
    // The value is 2 to the power 32, one more than an unsigned 32-bit integer can hold. A field
    // narrowed to 32 bits would lose it, so this guards the width of the id.
    EXPECT_EQ(placed->GetComponent<PVS::VisibilityItemComponent>()->m_ManifestId, 4294967296);
    // The template lists a single component of this name, yet it must be found through the type of
    // the other namespace as well.
    EXPECT_TRUE(placed->GetComponent<ElvoraEngine::VisibilityItemComponent>()); // what the generator numbers
    // Kept at the end so that it covers the loads above: a field that was skipped with an error,
    // though its value was never compared, still fails the test.
    EXPECT_FALSE(log.HasContaining(Platform::LogLevel::Error, ""));
}

// Each bad record is an asset of its own in one bundle. The builder takes these records as they
// are and the shape is checked on loading, so `Open` succeeds and each `LoadAsset` fails
// separately.
TEST_F(WorldRecordsTest, ARecordOfBadShapeIsRefusedNamingItsField) {
    // `type` serves twice, as the record's stored type and inside the expected message. `reason`
    // is the text that follows the fixed part of that message.
    struct Bad {
        const char* type;
        const char* record;
        const char* reason;
    };
    // Some cases pass the simple range check and fail a later one. Lightmap counts of 300 are each
    // within 65536, but 300 x 300 is 90000 tiles. In the three-cluster case, cluster 1 claims 0
    // first, so the root's claim makes a second parent, which also stops the ring 0 to 1 to 0.
    // With two clusters, child 1 is the root itself and is refused.
    const Bad kBad[] = {
        {"TerrainBlockData", R"({"blockCountX": -1})", "blockCountX: must be 0 to 256, is -1"},
        {"TerrainBlockData", R"({"blockCountZ": 300})", "blockCountZ: must be 0 to 256, is 300"},
        {"TerrainBlockData", R"({"worldSize": [1, 2]})", "JSON member 'worldSize' must be an array of 3 elements"},
        {"LightmapBlockData", R"({"lightmapCountX": 300, "lightmapCountZ": 300})",
         "lightmapCountX: the lightmap grid is past 65536 tiles"},
        {"LightmapBlockData", R"({"lightmapCountZ": -2})", "lightmapCountZ: must be 0 to 65536, is -2"},
        {"BigWorldObjectsBlockData", R"({"objects": [{}, {}], "objectCount": 5})", "objectCount: must be 0 to 2, is 5"},
        {"BigWorldObjectsBlockData", R"({"objects": [{}, {"assetPaths": ["a", "b", "c", "d", "e", "f"]}]})",
         "objects[1].assetPaths: more than 5 per-quality paths"},
        {"BigWorldObjectsBlockData", R"({"objects": [{"lightmapIndex": [40000]}]})",
         "JSON member 'objects[0].lightmapIndex[0]' must be an integer within the member's range"},
        {"HLODClustersData", R"({"clusters": [{"children": [1]}, {"children": [0]}, {"children": [0]}]})",
         "clusters[2].children[0]: cluster 0 has two parents"},
        {"HLODClustersData", R"({"clusters": [{"children": [1]}, {}]})",
         "clusters[0].children[0]: no cluster 1 below the root"},
        {"HLODClustersData", R"({"clusters": [{}, {"children": [9]}]})",
         "clusters[1].children[0]: no cluster 9 below the root"},
        {"BlockLightmapData", R"({"lightmapList": [{"lightmapColor": "red.tex", "lightmapDir": "gone.tex"}]})",
         "lightmapList[0].lightmapDir: texture 'gone.tex' not in the bundle"},
    };
    std::vector<std::pair<std::string, std::string>> files;
    // The index in the file name ties each asset to its row: row 3 becomes `Bad3.data.json` and is
    // loaded as `bad3.data`.
    for (std::size_t i = 0; i < std::size(kBad); ++i)
        files.emplace_back("Assets/W/Bad" + std::to_string(i) + ".data.json", Data(kBad[i].type, kBad[i].record));
    // A well-formed record in the same bundle, loaded last, shows that the refusals before it did
    // not spoil the bundle.
    files.emplace_back("Assets/W/Good.data.json", Data("TerrainBlockData", R"({"sceneName": "ok"})"));
    auto bundle = Open(files);
    ASSERT_TRUE(bundle);
    for (std::size_t i = 0; i < std::size(kBad); ++i) {
        const std::string name = "bad" + std::to_string(i) + ".data";
        // Cleared for each row so the message must come from this load, and so the failure output
        // prints this row's last entry. That output tests for an empty log first, since `back()`
        // on an empty list is undefined.
        log.Clear();
        // Loaded without a type, so null means the asset itself was refused and not merely that it
        // had another type.
        EXPECT_EQ(bundle->LoadAsset(name), nullptr) << name;
        EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, "Unable to load asset " + name +
                                                                     " of asset bundle w: record " + kBad[i].type +
                                                                     " of bad shape: " + kBad[i].reason))
            << name << ": " << (log.Entries().empty() ? "" : log.Entries().back().message);
    }
    auto good = bundle->LoadAsset<Platform::RecordAsset<TerrainBlockData>>("good.data");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->record.sceneName, "ok");
}

// The content builder's terrain: one description gives the runtime asset (read through its one reader) and a
// tile template for each block of each streamed level, placed at the block's corner relative to the terrain root
// and scaled to its edge; levels coarser than MaxLOD get none. A runtime record of bad shape is refused naming the
// asset and the field, and a description that cannot make a tree names its file.
TEST_F(WorldRecordsTest, ATerrainDescriptionGivesItsRuntimeAssetAndATileForEachStreamedBlock) {
    // The mesh spans one unit along x and z, so a tile's scale is directly its edge length in the
    // world.
    const std::string mesh = R"({"vertices": [[0, 0, 0], [1, 0, 0], [0, 0, 1]], "triangles": [0, 2, 1]})";
    // The mesh and material are in the bundle because the tiles refer to them by name.
    // `Bad.asset.json` is a stored record rather than a terrain description, so it gets past the
    // builder and is checked only on loading.
    auto bundle = Open({{"Assets/W/Quad.mesh.json", mesh},
                        {"Assets/W/Ground.mat.json", R"({"shader": "Standard"})"},
                        {"W/runtime/prefab/W.terrain.json",
                         R"({"sceneName": "W", "setting": {"WorldSize": 256, "RootLOD": 2, "MinLOD": 0, "MaxLOD": 1,
                             "MaxSLMatLOD": 0}, "tile": {"mesh": "quad.mesh", "material": "ground.mat"}})"},
                        {"W/runtime/prefab/Bad.asset.json",
                         Data("TerrainLODData", R"({"setting": {"WorldSize": 256, "RootLOD": 2, "MinLOD": 0,
                             "MaxLOD": 1, "MaxSLMatLOD": 0}, "tiles": [], "textureNames": [], "isDynamicSL": false,
                             "codedIDs": [1]})")}});
    ASSERT_TRUE(bundle);
    auto runtime = bundle->LoadAsset("w_terrainruntime.asset");
    const auto read = ReadTerrainLODData(runtime, "w_terrainruntime.asset");
    ASSERT_TRUE(read.data) << read.error;
    EXPECT_EQ(read.data->setting.WorldSize, 256);
    // From `RootLOD` 2 down to `MinLOD` 0 the edge is halved twice, giving 4 leaves a side and 16
    // in all. Each leaf stores the number of its texture ids, and with no splat section that is a
    // single 0.
    EXPECT_EQ(read.data->codedIDs, std::vector<std::int32_t>(16, 0)) << "a 0 count for each of the 4 x 4 leaves";

    // Block numbers start at 1 and run along x first, then z. Level 1 halves 256 into edges of
    // 128, level 0 into 64. Block 07 of level 0 is index 6, that is x 2 and z 1 in a row of 4, so
    // it stands at (128, 0, 64). Block 04 of level 1 is x 1 and z 1, at (128, 0, 128).
    const struct {
        const char* name;
        Platform::Vector3 position;
        float edge;
    } tiles[] = {{"slterrain3w_01_lod1.prefab", {0, 0, 0}, 128},
                 {"slterrain3w_04_lod1.prefab", {128, 0, 128}, 128},
                 {"slterrain3w_07_lod0.prefab", {128, 0, 64}, 64},
                 {"slterrain3w_16_lod0.prefab", {192, 0, 192}, 64}};
    for (const auto& t : tiles) {
        auto tile = bundle->LoadAsset<Platform::SceneObject>(t.name);
        ASSERT_TRUE(tile) << t.name;
        EXPECT_EQ(tile->GetTransform()->GetLocalPosition(), t.position) << t.name;
        EXPECT_EQ(tile->GetTransform()->GetLocalScale(), (Platform::Vector3{t.edge, 1, t.edge})) << t.name;
        auto renderer = tile->GetComponent<Platform::MeshRenderer>();
        // Checks that the material named in the description was resolved; the `&&` keeps a missing
        // renderer from being dereferenced.
        ASSERT_TRUE(renderer && renderer->GetSharedMaterial()) << t.name;
    }
    EXPECT_EQ(bundle->LoadAsset("slterrain3w_01_lod2.prefab"), nullptr) << "the root is coarser than MaxLOD";

    EXPECT_EQ(bundle->LoadAsset("bad.asset"), nullptr);
    // Here `codedIDs` is just [1]: the first leaf announces one id and the list ends before it.
    EXPECT_TRUE(
        log.HasContaining(Platform::LogLevel::Error, "record TerrainLODData of bad shape: bad.asset: codedIDs: "));
    // The finest level, 3, lies above the root's level 2, so there are no halvings that lead from
    // root to leaves. This is refused while the description is read, by an exception instead of a
    // log entry.
    const std::string deep = R"({"sceneName": "W", "setting": {"WorldSize": 256, "RootLOD": 2, "MinLOD": 3,
        "MaxLOD": 3}, "tile": {"mesh": "m", "material": "m"}})";
    EXPECT_THROW(CB::AssetJson::AssetsOfFile("W/Deep.terrain.json", {deep.begin(), deep.end()}), std::invalid_argument);
}

// A splat section the streaming material could not be made from is refused naming the file and its field: layers
// not one per texture, a tiling missing, coded ids that end early or name no texture, a layer without its normal.
TEST_F(WorldRecordsTest, ASplatDescriptionThatDoesNotHoldNamesItsField) {
    // Completes a description whose terrain has 2 x 2 leaves and two textures. `members` follows a
    // comma, so it must not be empty. The mesh and material names need not exist, because this
    // test only reads descriptions and never builds a bundle.
    const auto terrain = [](const std::string& members) {
        return R"({"sceneName": "W", "setting": {"WorldSize": 128, "RootLOD": 1, "MinLOD": 0, "MaxLOD": 1,
            "MaxSLMatLOD": 0}, "tile": {"mesh": "m", "material": "m"}, "textureNames": ["a", "b"], )" +
               members + "}";
    };
    const std::string layer = R"({"albedo": [1, 0, 0, 1], "normal": [0, 0, 1, 1]})";
    // A valid pair of `tiles` and `splat`, one entry for each of the two textures, so the
    // `codedIDs` cases differ from a good description only in their ids.
    const std::string two =
        R"("tiles": [[1, 1, 0, 0], [1, 1, 0, 0]], "splat": {"size": 2, "layers": [)" + layer + ", " + layer + "]}";
    // The ids are read leaf by leaf as a count followed by that many ids. [1, 0, 0, 0] gives leaf
    // 0 the id 0, leaves 1 and 2 nothing, and has no count left for leaf 3. [1, 0, 1, 2, 0, 0]
    // gives leaf 1 the id 2, while two textures allow only 0 and 1. In the last case the layers do
    // not match the textures either, but the size is what must be reported.
    const std::pair<std::string, const char*> kBroken[] = {
        {terrain(R"("tiles": [[1, 1, 0, 0], [1, 1, 0, 0]], "splat": {"size": 2, "layers": [)" + layer + "]}"),
         "splat.layers"},
        {terrain(R"("tiles": [[1, 1, 0, 0]], "splat": {"size": 2, "layers": [)" + layer + ", " + layer + "]}"),
         "tiles"},
        {terrain(R"("codedIDs": [1, 0, 0, 0], )" + two), "codedIDs: ends before leaf block 3"},
        {terrain(R"("codedIDs": [1, 0, 1, 2, 0, 0], )" + two), "codedIDs: texture id 2 of leaf block 1"},
        {terrain(R"("tiles": [[1, 1, 0, 0], [1, 1, 0, 0]], "splat": {"size": 2, "layers": [)" + layer +
                 R"(, {"albedo": [1, 1, 1, 1]}]})"),
         "splat.layers[1]"},
        {terrain(R"("tiles": [[1, 1, 0, 0], [1, 1, 0, 0]], "splat": {"size": 0, "layers": []})"), "splat.size"},
    };
    for (const auto& [text, field] : kBroken) {
        try {
            CB::AssetJson::AssetsOfFile("W/runtime/prefab/W.terrain.json", {text.begin(), text.end()});
            // Records a failure without leaving the loop, so the remaining cases still run. An
            // exception of another type is not caught here and fails the test.
            ADD_FAILURE() << "accepted " << text;
        } catch (const std::invalid_argument& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("W.terrain.json"), std::string::npos) << what;
            EXPECT_NE(what.find(field), std::string::npos) << what;
        }
    }
    // The counterpart that must pass: leaf 0 has id 0, leaf 1 has ids 0 and 1, leaf 2 has none and
    // leaf 3 has id 1, which uses up the list exactly. Without it, a reader that refused
    // everything would satisfy the cases above.
    const std::string good = terrain(R"("codedIDs": [1, 0, 2, 0, 1, 0, 1, 1], )" + two);
    EXPECT_NO_THROW(CB::AssetJson::AssetsOfFile("W/runtime/prefab/W.terrain.json", {good.begin(), good.end()}));
}

// A baked scene's lighting from a template: the environment (its sun a light of the record, its skybox a material
// of the bundle), the light's bake info and the probes; in a copy, the sun is the copy's light, and starting the
// copy restores the settings.
TEST_F(WorldRecordsTest, BakedLightingComponentsComeFromTemplatesAndApplyWhenStarted) {
    // `sun` names the child object whose light is meant, and `skybox` an asset of the bundle.
    // `ambientMode` is given a value the component does not take, to show that one bad field is
    // skipped while the others are kept.
    auto bundle = Open({
        {"Assets/W/Sky.mat.json", R"({"shader": "Standard"})"},
        {"Assets/W/Baked.template.json", R"({"name": "Baked", "components": [{"type": "EnvironmentBakeInfo", "fields": {
            "sun": "Sun", "skybox": "sky.mat", "fog": "true", "fogMode": 1, "fogLinearEnd": 250,
            "realtimeShadowColor": [0.1, 0.2, 0.3, 1], "ambientMode": 2}}],
          "children": [{"name": "Sun", "components": [{"type": "Light", "fields": {"type": 1, "intensity": 2}},
            {"type": "LightBakeInfo", "fields": {"lightmapBakeType": 1, "isBaked": "true", "lightmapsMode": 0,
                                                 "occlusionMaskChannel": 2}},
            {"type": "LightProbeGroup", "fields": {"probePositions": "0,1,0;2,1,0;4,1,0"}}]}]})"},
    });
    ASSERT_TRUE(bundle);
    auto baked = bundle->LoadAsset<Platform::SceneObject>("baked.template");
    ASSERT_TRUE(baked);
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, "Bad field 'ambientMode' = '2' on 'Baked' skipped"));
    auto copy = Platform::Object::Instantiate(baked);
    // Looked up through the copy's own hierarchy, so the comparison below fails if the copied
    // component still points at the template's light.
    auto sun = copy->GetTransform()->Find("Sun")->GetSceneObject()->GetComponent<Platform::Light>();
    ASSERT_TRUE(sun);
    EXPECT_EQ(copy->GetComponent<EnvironmentBakeInfo>()->sun, sun) << "the copy's own light";
    EXPECT_EQ(sun->Intensity(), 2);
    // The settings are read only after this step, because the copy's components apply them when
    // they start, not when the object is instantiated.
    engine->Step(0.02f);
    const auto& settings = Platform::RenderSettings::Current();
    EXPECT_EQ(settings.sun, sun);
    EXPECT_EQ(settings.skybox, bundle->LoadAsset("sky.mat"));
    EXPECT_TRUE(settings.fog);
    EXPECT_EQ(settings.fogMode, Platform::FogMode::Linear);
    EXPECT_EQ(settings.fogEndDistance, 250);
    EXPECT_EQ(settings.subtractiveShadowColor, (Platform::Color{0.1f, 0.2f, 0.3f, 1}));
    // The skipped `ambientMode` leaves the skybox mode in force, so the rejected value did not
    // reach the settings.
    EXPECT_EQ(settings.ambientMode, Platform::AmbientMode::Skybox);
    EXPECT_EQ(sun->GetBakingOutput().lightmapBakeType, Platform::LightmapBakeType::Mixed);
    EXPECT_EQ(sun->GetBakingOutput().occlusionMaskChannel, 2);
    EXPECT_TRUE(sun->GetBakingOutput().isBaked);
    EXPECT_EQ(Platform::LightmapSettings::GetLightmapsMode(), Platform::LightmapsMode::NonDirectional);
    // The count is read after the probes have been rebuilt into one set. Three positions are
    // stored, so counting the template's as well would give 6.
    Platform::LightProbes::Tetrahedralize();
    EXPECT_EQ(Platform::LightProbes::Count(), 3) << "the copy's probes; the template's are not enabled";
}

// The bundle's files are compared with the encoder's direct output. This shows that the bytes and
// names survive packing, not that the encoding itself is right.
TEST_F(WorldRecordsTest, AVisibilityDescriptionBecomesTheCellFilesOfItsFolder) {
    // The numbers have to agree with each other: two cells of 50 make up the block of 100 along
    // each axis. The one cell listed is centred at 25, 25 and so covers 0 to 50 in x and z.
    const std::string description = R"({"files": [
        {"name": "W_pvs_base.bytes", "kind": "streaming", "xCount": 2, "zCount": 2, "xBlockCount": 1,
         "zBlockCount": 1, "blockCellSize": 2, "blockSize": 100, "cellSize": 50, "startX": 0, "startZ": 0,
         "manifestIds": {"count": 8}},
        {"name": "W_pvs_0.bytes", "kind": "block", "cells": [{"center": [25, 8, 25], "sizeY": 16, "words": [6]}]}]})";
    auto bundle = Open({{"W/runtime/pvs/W.pvs.json", description}});
    ASSERT_TRUE(bundle);
    const auto files = CB::EncodePvsFiles(nlohmann::json::parse(description));
    // Fixes the number of files first, since the loop below would pass without checking anything
    // if the encoder returned none.
    ASSERT_EQ(files.size(), 2u);
    for (const auto& f : files) {
        std::string name = f.name; // a bundle finds its assets by lower-cased file name
        // Taking `unsigned char` matters because `std::tolower` is undefined for negative values,
        // which a plain `char` may hold.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        auto text = bundle->LoadAsset<Platform::TextAsset>(name);
        ASSERT_TRUE(text) << f.name;
        EXPECT_EQ(text->bytes(), f.bytes) << f.name;
    }
    EXPECT_FALSE(bundle->LoadAsset<Platform::TextAsset>("w.pvs.json")) << "the description itself is not shipped";
    try {
        // An empty JSON object, passed as its two bytes. The refusal has to carry the whole path,
        // so that the file can be found among many.
        CB::AssetJson::AssetsOfFile("W/runtime/pvs/Bad.pvs.json", {'{', '}'});
        ADD_FAILURE() << "a description without files was taken";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("W/runtime/pvs/Bad.pvs.json"), std::string::npos) << e.what();
    }
}

} // namespace
