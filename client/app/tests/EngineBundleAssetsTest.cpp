// The engine layer's and the world's records through the bundle-backed asset manager: a bundle the content builder
// writes from JSON, opened by the framework's bundle loader in bundle mode, reached through the engine's asset seam.
//  - Engine: a placed tree template comes with its manifest, level group and renderers; a level asset arrives as the
//    level's render infos with the bundle's mesh and materials; a level asset of bad shape fails its load, naming
//    the field.
//  - World: the lightmap manager streams its table and tiles from the bundle; a tile of bad shape is logged with its
//    path and answered with no lightmap while the other streams. The streaming splat-layer material of a terrain
//    description loads with its arrays, atlases, maps and layers, and is rewritten as requests move the near field.
// Every release gives the manager's reference back.
#include <gtest/gtest.h>

#include "client/app/EngineAssetLoader.h"
#include "client/app/tests/BundleManagerFixture.h"
#include "engine/assets/AssetProxy.h"
#include "engine/instances/Manifest.h"
#include "framework/asset/catalogue/AssetBundleUtils.h"
#include "framework/asset/loader/IAssetRef.h"
#include "framework/asset/manager/AssetManager.h"
#include "platform/bundles/BundleFormat.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/LODGroup.h"
#include "platform/render/LightmapSettings.h"
#include "platform/render/Texture2D.h"
#include "platform/render/Texture2DArray.h"
#include "tools/content-builder/AssetJson.h"
#include "world/config/BigWorldPaths.h"
#include "world/lightmap/LightmapManager.h"
#include "world/streaming/BigWorldManager.h"
#include "world/terrain/GraphicsEX.h"
#include "world/terrain/SLMaterialManager.h"
#include "world/terrain/TerrainLODData.h"

namespace Vorex::Testing::AssetTest {
namespace {

using namespace Vorex::Framework::Asset;

using Files = std::vector<std::pair<std::string, std::string>>;

// Relative path in the bundle folder, JSON description.
const Files kTreeBundle = {
    {"Assets/W/Tri.mesh.json", R"({"vertices": [[0,0,0],[1,0,0],[0,1,0]], "triangles": [0,1,2]})"},
    {"Assets/W/Leaf.mat.json", R"({"shader": "Standard"})"},
    {"Assets/W/Bark.mat.json", R"({"shader": "Standard"})"},
    {"Assets/W/TreeEntity.data.json", R"({"recordType": "RenderEntityAsset", "record": {
        "renderInfoGroups": [
          {"renderInfos": [{"mesh": "tri.mesh", "materials": ["leaf.mat", "bark.mat"], "position": [0, 1, 0]}],
           "renderCounts": [2]},
          {"renderCounts": [1], "assetPath": "Assets/W/TreeLod1.data"}],
        "AABB": [0, 2, 0, 1, 2, 1]}})"},
    {"Assets/W/TreeLod1.data.json", R"({"recordType": "RenderInfoGroupAsset", "record": {
        "renderInfos": [{"mesh": "tri.mesh", "materials": ["bark.mat"], "shadowCastingMode": 0}]}})"},
    {"Assets/W/BadLod.data.json", R"({"recordType": "RenderInfoGroupAsset", "record": {
        "renderInfos": [{"mesh": "tri.mesh"}, {"mesh": "gone.mesh"}]}})"},
    {"Assets/W/Tree.template.json", R"({"name": "Tree",
      "components": [{"type": "Manifest", "fields": {"renderEntityAsset": "treeentity.data",
                       "lodHeights": "0.5,0.1", "lodSize": 4, "useRenderSystem": "true", "AABB": [0, 2, 0, 1, 2, 1]}},
                     {"type": "LODGroup", "fields": {"size": 4, "lods": "0.5:L0;0.1:L0"}}],
      "children": [{"name": "L0", "components": [{"type": "MeshFilter", "fields": {"mesh": "tri.mesh"}},
                                                 {"type": "MeshRenderer", "fields": {"materials": "leaf.mat",
                                                  "ownMaterials": "true"}}]}]})"},
};

class EngineBundleAssetsTest : public BundleManagerFixture {
protected:
    // The bundle "world" of `files` and a 1 x 1 texture "W/Red.tex", in the built-in package; the manager started.
    void Start(const Files& files) {
        CB::BundleBuildDescription build;
        CB::BundleDescription world{"world", {}, {}};
        for (const auto& [path, text] : files)
            for (auto& asset : Tools::ContentBuilder::AssetJson::AssetsOfFile(
                     path, std::vector<std::uint8_t>(text.begin(), text.end())))
                world.assets.push_back(std::move(asset));
        world.assets.push_back({"W/Red.tex", {1, 0, 1, 0, 255, 0, 0, 255}, Platform::BundleFormat::kTexture2DAsset});
        build.bundles = {world};
        BundleManagerFixture::Start(build);
        auto loader = std::make_shared<Vorex::Client::EngineAssetLoader>();
        Elvora::BigWorldManager::SetLoader(loader); // registers the records
        ElvoraEngine::AssetLoaderAdaptor::SetAssetLoader(loader);
    }
    void TearDown() override {
        Elvora::BigWorldManager::SetLoader(nullptr);
        BundleManagerFixture::TearDown();
    }
    // The loaded object of `path` through the engine's seam, or null when the load failed.
    std::shared_ptr<ElvoraEngine::AssetProxy> Load(const std::string& path) {
        bool done = false;
        auto proxy = ElvoraEngine::AssetProxy::AssetLoadAsync(
            path, ElvoraEngine::kAnyAssetType, [&](std::shared_ptr<ElvoraEngine::IAssetRef>, std::any) { done = true; },
            [&](std::any) { done = true; }, {});
        EXPECT_TRUE(StepUntil([&] { return done; })) << path;
        return proxy;
    }
    template <class T> static std::shared_ptr<T> Object(const std::shared_ptr<ElvoraEngine::AssetProxy>& proxy) {
        return proxy->AssetRef() ? std::dynamic_pointer_cast<T>(proxy->AssetRef()->AssetObject()) : nullptr;
    }
};

TEST_F(EngineBundleAssetsTest, TemplatesAndLevelAssetsArriveThroughTheManagerWithTheirShapesChecked) {
    Start(kTreeBundle);
    auto treeProxy = Load("Assets/W/Tree.template");
    auto tree = Object<Platform::SceneObject>(treeProxy);
    ASSERT_TRUE(tree);
    auto manifest = tree->GetComponent<ElvoraEngine::Manifest>();
    ASSERT_TRUE(manifest);
    EXPECT_TRUE(manifest->HasLODGroup());
    EXPECT_EQ(manifest->lodGroupCount, 2);
    EXPECT_EQ(manifest->lodGroupValue->size, 4);
    EXPECT_EQ(manifest->lodGroupValue->screenRelativeTransitionHeights, (std::vector<float>{0.5f, 0.1f}));
    EXPECT_TRUE(manifest->useRenderSystem);
    ASSERT_TRUE(manifest->renderEntityAsset);
    const auto& groups = manifest->renderEntityAsset->renderInfoGroups;
    ASSERT_EQ(groups.size(), 2u);
    ASSERT_EQ(groups[0].renderInfos.size(), 1u);
    const auto& inline0 = groups[0].renderInfos[0];
    ASSERT_TRUE(inline0.mesh);
    EXPECT_EQ(inline0.mesh->VertexCount(), 3);
    ASSERT_EQ(inline0.materials.size(), 2u);
    EXPECT_EQ(inline0.materials[1]->GetName(), "bark.mat");
    EXPECT_EQ(inline0.position, (Platform::Vector3{0, 1, 0}));
    EXPECT_EQ(groups[1].assetPath, "Assets/W/TreeLod1.data");
    EXPECT_EQ(groups[1].renderCounts, (std::vector<std::uint8_t>{1}));
    EXPECT_EQ(manifest->renderEntityAsset->AABB.extents, (Platform::Vector3{1, 2, 1}));
    auto group = tree->GetComponent<Platform::LODGroup>();
    ASSERT_TRUE(group);
    ASSERT_EQ(group->GetLODCount(), 2);
    auto renderer = tree->GetTransform()->Find("L0")->GetSceneObject()->GetComponent<Platform::MeshRenderer>();
    EXPECT_EQ(group->GetLODs()[1].renderers.at(0), renderer);
    EXPECT_EQ(renderer->GetSharedMaterial()->GetName(), "leaf.mat (Instance)");

    auto levelProxy = Load("Assets/W/TreeLod1.data");
    auto level = Object<ElvoraEngine::RenderInfoGroupAsset>(levelProxy);
    ASSERT_TRUE(level);
    ASSERT_EQ(level->renderInfos.size(), 1u);
    EXPECT_EQ(level->renderInfos[0].mesh, inline0.mesh) << "the bundle's one mesh object";
    EXPECT_EQ(level->renderInfos[0].shadowCastingMode, Platform::ShadowCastingMode::Off);

    log.Clear();
    auto badProxy = Load("Assets/W/BadLod.data");
    EXPECT_FALSE(badProxy->AssetRef());
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error,
                                  "Unable to load asset badlod.data of asset bundle world: record "
                                  "RenderInfoGroupAsset of bad shape: renderInfos[1].mesh: asset 'gone.mesh' not in "
                                  "the bundle"));

    auto held = AssetManager::LoadAsset("Assets/W/Tree.template"); // the manager's one reference of the template
    ASSERT_TRUE(held);
    EXPECT_EQ(held->RefCount(), 1) << "the layer holds what it keeps";
    treeProxy->Release();
    levelProxy->Release();
    EXPECT_EQ(held->RefCount(), 0) << "each load balanced by its release";
}

TEST_F(EngineBundleAssetsTest, LightmapTilesStreamFromTheBundleAndABadTileIsSkipped) {
    using Elvora::BigWorldPaths;
    const auto data = [](const char* type, const char* record) {
        return std::string(R"({"recordType": ")") + type + R"(", "record": )" + record + "}";
    };
    Start({
        {BigWorldPaths::LightmapTable("W") + ".json",
         data("LightmapBlockData", R"({"sceneName": "W", "lightmapCountX": 2, "lightmapCountZ": 1})")},
        {BigWorldPaths::LightmapTile("W", 0, 0) + ".json", data("BlockLightmapData", R"({"lightmapList": [
             {"lightmapColor": "red.tex", "lightmapDir": "red.tex", "shadowMask": "red.tex"},
             {"lightmapColor": "red.tex", "lightmapDir": "red.tex", "shadowMask": "red.tex"}]})")},
        {BigWorldPaths::LightmapTile("W", 1, 0) + ".json",
         data("BlockLightmapData", R"({"lightmapList": [{"lightmapColor": "red.tex", "shadowMask": "gone.tex"}]})")},
    });
    auto& lightmaps = Elvora::LightmapManager::Instance();
    lightmaps.Init(std::string("W"));
    ASSERT_TRUE(StepUntil([&] { return lightmaps.HasTable(); }));
    ASSERT_EQ(lightmaps.TileCount(), 2);
    auto good = lightmaps.LoadAsset(0);
    auto bad = lightmaps.LoadAsset(1);
    ASSERT_TRUE(StepUntil([&] { return good->isLoaded && bad->isLoaded; }));
    EXPECT_EQ(good->startIndex, 0);
    EXPECT_EQ(bad->startIndex, -1);
    ASSERT_EQ(Platform::LightmapSettings::Lightmaps().size(), 2u);
    EXPECT_TRUE(std::dynamic_pointer_cast<Platform::Texture2D>(Platform::LightmapSettings::Lightmaps()[1].shadowMask));
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error,
                                  "Unable to load asset w_lightmapdata_1_0.asset of asset bundle world: record "
                                  "BlockLightmapData of bad shape: lightmapList[0].shadowMask: texture 'gone.tex' "
                                  "not in the bundle"));
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, std::string(Elvora::LightmapManager::kTileFailed) +
                                                                 BigWorldPaths::LightmapTile("W", 1, 0)));

    auto table = AssetManager::LoadAsset(BigWorldPaths::LightmapTable("W"));
    auto tile = AssetManager::LoadAsset(BigWorldPaths::LightmapTile("W", 0, 0));
    ASSERT_TRUE(table && tile);
    EXPECT_EQ(tile->RefCount(), 1);
    lightmaps.UnloadAsset(0, good);
    lightmaps.UnloadAsset(1, bad);
    EXPECT_EQ(tile->RefCount(), 0) << "the tile's last asker let go";
    EXPECT_TRUE(Platform::LightmapSettings::Lightmaps().empty());
    lightmaps.UnloadAll();
    EXPECT_EQ(table->RefCount(), 0);
}

// A terrain description's splat material, streamed by the variable manager through the bundle-backed loader: the
// material arrives with its arrays and atlases, the leaf maps land in the atlas cells of the window and the layer
// arrays in the lowest free slices; a later request keeps the layers it still needs in their slices, and every
// source the manager asked for is given back once copied.
TEST_F(EngineBundleAssetsTest, ATerrainSplatMaterialStreamsItsMapsAndLayersFromTheBundle) {
    // 2 x 2 leaves: block 0 uses grass and sand, block 1 rock, block 2 nothing, block 3 sand.
    Start({{"Assets/W/Quad.mesh.json", R"({"vertices": [[0,0,0],[1,0,0],[0,0,1]], "triangles": [0,2,1]})"},
           {"Assets/W/Ground.mat.json", R"({"shader": "Standard"})"},
           {"W/runtime/prefab/W.terrain.json", R"({"sceneName": "W",
             "setting": {"WorldSize": 128, "RootLOD": 1, "MinLOD": 0, "MaxLOD": 1, "MaxSLMatLOD": 0},
             "tile": {"mesh": "quad.mesh", "material": "ground.mat"},
             "textureNames": ["W_Grass", "W_Rock", "W_Sand"], "tiles": [[8, 8, 0, 0], [4, 4, 0, 0], [2, 2, 0, 0]],
             "codedIDs": [2, 0, 2,  1, 1,  0,  1, 2],
             "splat": {"size": 2, "layers": [{"albedo": [0, 1, 0, 1], "normal": [0.5, 0.5, 1, 1]},
                                             {"albedo": [0.5, 0.5, 0.5, 1], "normal": [0.5, 0.5, 1, 1]},
                                             {"albedo": [1, 1, 0, 1], "normal": [0.5, 0.5, 1, 1]}]}})"}});
    auto runtimeProxy = Load("W/runtime/prefab/W_terrainRuntime.asset");
    const auto read = Elvora::ReadTerrainLODData(Object<Platform::Object>(runtimeProxy), "runtime");
    ASSERT_TRUE(read.data) << read.error;
    EXPECT_TRUE(read.data->isDynamicSL) << "a splat material streams";
    Elvora::TerrainBlockData world;
    world.sceneName = "W";
    world.terrainMaterialPath = "W/runtime/prefab";
    auto manager = std::make_shared<Elvora::VariableSLMaterialManager>();
    Elvora::SLMaterialManager::Instance() = manager;
    manager->Init(world, *read.data);
    ASSERT_TRUE(StepUntil([&] { return manager->initDone; }));
    ASSERT_TRUE(manager->mat && manager->textureBlock && manager->normalBlock && manager->mixIDBlock &&
                manager->mixWeightBlock)
        << "the material carries its two arrays and two atlases";
    const auto albedo = std::dynamic_pointer_cast<Platform::Texture2DArray>(manager->mat->GetTexture("_TexArray"));
    const auto ids = std::dynamic_pointer_cast<Platform::Texture2D>(manager->mat->GetTexture("_IDMap"));
    ASSERT_TRUE(albedo && ids);
    EXPECT_EQ(albedo->Depth(), 16);
    EXPECT_EQ(ids->MipCount(), 1) << "ids are not averaged into smaller levels";

    int completed = 0;
    const auto request = [&](std::vector<std::int32_t> blocks) {
        manager->UpdateMatREQ(std::make_shared<Elvora::MatRequest>(
            std::move(blocks), std::vector<std::shared_ptr<Elvora::TerrainQuadBlock>>{},
            [&](const std::vector<std::shared_ptr<Elvora::TerrainQuadBlock>>&) { ++completed; }));
    };
    request({1, 0});
    ASSERT_TRUE(StepUntil([&] { return completed == 1; }));
    EXPECT_EQ(manager->ReqMaterial(0), manager->mat);
    EXPECT_EQ(manager->textureInArray, (std::map<std::int32_t, std::int32_t>{{0, 0}, {1, 1}, {2, 2}}));
    EXPECT_EQ(albedo->GetPixel(1, 1, 2), (Platform::Color{1, 1, 0, 1})) << "sand in slice 2";
    EXPECT_EQ(albedo->GetPixel(0, 0, 2, 1), (Platform::Color{1, 1, 0, 1})) << "with its mips";
    // Block 1's map in cell (0, 1) of the ID atlas: its one id (rock) in the red channel.
    EXPECT_EQ(ids->GetPixel(2, 0), (Platform::Color{1 / 255.0f, 0, 0, 0}));
    EXPECT_EQ(ids->GetPixel(0, 0), (Platform::Color{0, 2 / 255.0f, 0, 0})) << "block 0: grass, then sand";
    EXPECT_EQ(manager->mat->GetVector("_SLTerrainModelUVOffest"), (Platform::Vector4{0.5f, 0.5f, 0, 0}));

    request({1, 3});
    ASSERT_TRUE(StepUntil([&] { return completed == 2; }));
    EXPECT_EQ(manager->textureInArray, (std::map<std::int32_t, std::int32_t>{{1, 1}, {2, 2}}))
        << "rock and sand keep their slices, grass left";
    EXPECT_FALSE(log.HasContaining(Platform::LogLevel::Warning, Elvora::GraphicsEX::kFewerMips))
        << "each map has the one level of its atlas";
    EXPECT_TRUE(manager->textureRefs.empty() && manager->mixIDRefs.empty()) << "the sources were given back";
    for (const char* path : {"W/runtime/prefab/Texture/W_Sand", "W/runtime/prefab/IDMaps/MixID_1_0"}) {
        auto source = AssetManager::LoadAsset(path);
        ASSERT_TRUE(source) << path;
        EXPECT_EQ(source->RefCount(), 0) << path << ": every load balanced by its release";
    }
    manager->Unload();
    runtimeProxy->Release();
}

} // namespace
} // namespace Vorex::Testing::AssetTest
