// Grass per world block: the sample world's bundle, built by the content builder from its folder, streamed by the
// world's foliage blocks through a loader that answers from that bundle. Each block's template carries a grass
// component over the bundle's data file and layer records; it is made, registered and fed when its block comes
// into range and goes, with its patches, when the block leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/instances/tests/LayerFixture.h"
#include "foliage/grass/FoliageData.h"
#include "foliage/grass/FoliageMagic.h"
#include "foliage/grass/FoliageMagicManager.h"
#include "foliage/grass/GrassRecords.h"
#include "foliage/render/RenderData.h"
#include "foliage/runtime/ThreadWorker.h"
#include "platform/bundles/AssetBundle.h"
#include "platform/bundles/DataAsset.h"
#include "platform/engine/Application.h"
#include "platform/engine/Transform.h"
#include "platform/io/FileSystem.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/testing/FreshProcess.h"
#include "platform/testing/SourceTree.h"
#include "platform/testing/TempFolder.h"
#include "platform/testing/WaitUntil.h"
#include "tools/content-builder/AssetJson.h"
#include "tools/content-builder/BundleBuilder.h"
#include "world/foliage-blocks/FoliageManager.h"

namespace Foliage {
namespace {

namespace CB = Vorex::Tools::ContentBuilder;
using ArtCode::TATools::PerformanceLevel;

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// One bundle "world" of `files` (path in the bundle folder, bytes), written and opened.
std::shared_ptr<Platform::AssetBundle>
OpenBundle(const std::string& dir, const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& files) {
    CB::BundleDescription bundle{"world", {}, {}};
    for (const auto& [path, bytes] : files)
        for (auto& asset : CB::AssetJson::AssetsOfFile(path, bytes))
            bundle.assets.push_back(std::move(asset));
    CB::BundleBuildDescription build;
    build.bundles = {bundle};
    CB::BundleBuilder::WriteFolder(CB::BundleBuilder::Build(build), dir, false);
    return Platform::AssetBundle::LoadFromFile(dir + "/world");
}

// The sample world's bundle folder, every file as the content builder reads it.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> SampleWorldFiles() {
    const auto root = Vorex::Testing::SourceFile("samples/bundles/world");
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
    for (const auto& full : Platform::FileSystem::GetFiles(root.string(), "*", true))
        files.push_back(
            {std::filesystem::relative(full, root).generic_string(), Platform::FileSystem::ReadAllBytes(full)});
    return files;
}

class WorldGrassTest : public EngineTesting::LayerTest {
protected:
    void SetUp() override {
        LayerTest::SetUp();
        GrassRecords::Register();
        Platform::Application::SetPlaying(true);
        FoliageMagicManager::Instance().SetAsyncProcess(false); // each frame's grass is computed in that frame
        auto camera = Platform::SceneObject::Create("viewer");
        viewer = camera->AddComponent<Platform::Camera>();
        TempCameraManager::m_Instance->SetGameViewCamera(viewer);
    }
    void TearDown() override {
        Elvora::FoliageManager::Instance().OnDestroy();
        Frame();
        loader->AnswerAll();
        Frame();
        EXPECT_TRUE(loader->Balanced());
        viewer.reset();
        bundle.reset();
        LayerTest::TearDown();
        Platform::Application::SetPlaying(false);
        Vorex::Testing::FreshProcess();
    }

    // Answers every request from the bundle (by the asset's lower-cased file name), then runs the frames that
    // place the templates and let the grass build.
    void Stream(Platform::Vector3 at, int viewDistance) {
        viewer->GetTransform()->SetPosition({at.x, 2, at.z});
        Elvora::FoliageManager::Instance().Update(at, viewDistance);
        for (const auto& request : loader->pending) {
            std::string name = std::filesystem::path(request.path).filename().string();
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
            if (!loader->assets.count(request.path))
                if (auto object = bundle->LoadAsset(name))
                    loader->assets[request.path] = object;
        }
        Deliver();
    }
    // The grass components live now, by their block (column, row).
    static std::map<std::pair<int, int>, FoliageMagic*> Components() {
        std::map<std::pair<int, int>, FoliageMagic*> out;
        for (FoliageMagic* f : FoliageMagicManager::Instance().FoliageMagics())
            out[{f->m_World_X, f->m_World_Z}] = f;
        return out;
    }
    static long Instances(FoliageMagic& grass) {
        long instances = 0;
        grass.ForEachVisible([&](PatchEntity& entity) {
            for (const auto& record : entity.RenderDataList())
                if (record->m_RenderBatch)
                    instances += static_cast<const RenderDataIndirect&>(*record).ValidNum();
        });
        return instances;
    }

    Vorex::Testing::TempFolder dir;
    std::shared_ptr<Platform::AssetBundle> bundle;
    std::shared_ptr<Platform::Camera> viewer;
};

TEST_F(WorldGrassTest, EachBlockInRangeGetsItsGrassFromTheBundleAndLosesItWithItsBlock) {
    bundle = OpenBundle(dir.Path() + "/out", SampleWorldFiles());
    ASSERT_TRUE(bundle);
    auto& blocks = Elvora::FoliageManager::Instance();
    blocks.Init(true, "SampleWorld", {0, 0, 0}, {100, 100}, {2, 2}, PerformanceLevel::High);

    Stream({50, 0, 50}, 0); // block (0, 0) alone
    auto grass = Components();
    ASSERT_EQ(grass.size(), 1u);
    ASSERT_TRUE(grass.count({0, 0}));
    FoliageMagic& first = *grass.at({0, 0});
    EXPECT_EQ(first.m_FoliageOffset, (Platform::Vector2{0, 0}));
    EXPECT_EQ(first.m_FoliageSize, (Platform::Vector3{100, 50, 100}));
    EXPECT_EQ(first.m_PatchCount, 8);
    ASSERT_TRUE(first.m_FoliageData && first.m_FoliageData->IsValidData()) << "the block's data file was not read";
    ASSERT_EQ(first.GetPrototypesCount(), 2);
    EXPECT_TRUE(first.IsValid(0) && first.IsValid(1)) << "the layers' model did not resolve in the bundle";
    // The description's cells: (x / 16 + z / 16) % 2 is the layer, 1 + (5 x + 3 z) % 4 the count.
    EXPECT_EQ(first.GetLayer(17, 3, 1, 1, 1), (std::vector<std::uint8_t>{static_cast<std::uint8_t>(1 + (85 + 9) % 4)}));
    EXPECT_EQ(first.GetLayer(17, 3, 1, 1, 0), (std::vector<std::uint8_t>{0}));
    EXPECT_GT(first.VisibleCount(), 0u);
    const long firstInstances = Instances(first);
    EXPECT_GT(firstInstances, 0) << "the block's grass generated nothing";

    Stream({150, 0, 150}, 0); // across the diagonal border: (0, 0) leaves, (1, 1) comes
    grass = Components();
    ASSERT_EQ(grass.size(), 1u);
    ASSERT_TRUE(grass.count({1, 1}));
    FoliageMagic& far = *grass.at({1, 1});
    EXPECT_EQ(far.m_FoliageOffset, (Platform::Vector2{100, 100}));
    EXPECT_EQ(Instances(far), firstInstances) << "the same data under the same relative viewer gives the same grass";
    EXPECT_EQ(Elvora::FoliageManager::FoliageRoot()->ChildCount(), 1);

    // Into block (0, 1) with a range over every block: four components in one streamed world, each at its own column
    // and row.
    Stream({50, 0, 150}, 100);
    grass = Components();
    EXPECT_EQ(grass.size(), 4u);
    for (const auto& [at, f] : grass) {
        EXPECT_EQ(f->m_FoliageOffset, (Platform::Vector2{at.first * 100.f, at.second * 100.f}));
        EXPECT_TRUE(f->m_BigWorld);
        EXPECT_TRUE(f->m_FoliageData && f->m_FoliageData->IsValidData());
    }

    std::vector<std::shared_ptr<ThreadJob>> jobs;
    for (const auto& [at, f] : grass)
        jobs.push_back(f->m_ThreadJob);
    blocks.OnDestroy();
    Frame();
    EXPECT_TRUE(FoliageMagicManager::Instance().FoliageMagics().empty()) << "a dropped block left its grass registered";
    // The dropped blocks' loop jobs leave the worker: none goes on calling into a destroyed component.
    EXPECT_TRUE(Vorex::Testing::WaitUntil([&] {
        Frame();
        return std::all_of(jobs.begin(), jobs.end(), [](const auto& job) { return job->GetStage() == Stage::none; });
    }));
}

// The template's fields are content: a field that does not read is logged and skipped, and a layer record of bad
// shape is refused naming its field, the rest of the block still loading.
TEST_F(WorldGrassTest, BadTemplateFieldsAndLayerRecordsAreRefusedAndTheRestLoads) {
    Platform::LogCapture log;
    bundle = OpenBundle(
        dir.Path() + "/out",
        {{"W/blade.mesh.json", Bytes(R"({"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "triangles": [0, 1, 2]})")},
         {"W/blade.mat.json", Bytes(R"({"shader": "Grass"})")},
         {"W/blade.prefab.json", Bytes(R"({"name": "blade", "components": [{"type": "MeshFilter", "fields": {"mesh":
               "blade.mesh"}}, {"type": "MeshRenderer", "fields": {"materials": "blade.mat"}}]})")},
         {"W/good.asset.json", Bytes(R"({"recordType": "FoliageLayer", "record": {"m_Name": "good", "m_Asset":
               "blade.prefab", "m_PerUnitNum": 3}})")},
         {"W/bad.asset.json",
          Bytes(R"({"recordType": "FoliageLayer", "record": {"m_Name": "bad", "m_PerUnitNum": "x"}})")},
         {"W/block.prefab.json", Bytes(R"({"name": "block", "components": [{"type": "FoliageMagic", "fields": {
               "m_Resolution": 100, "m_PatchSamples": 16, "m_TierNum": 7, "m_FoliageSize": [10, 20],
               "m_World_X": 70000, "m_LODDistance": [5, 6, 7], "m_FileBytes": "missing.bytes",
               "m_DetailPrototypes": "good.asset,bad.asset"}}]})")}});
    ASSERT_TRUE(bundle);
    auto block = bundle->LoadAsset<Platform::SceneObject>("block.prefab");
    ASSERT_TRUE(block);
    auto grass = block->GetComponent<FoliageMagic>();
    ASSERT_TRUE(grass);
    EXPECT_EQ(grass->m_LODDistance, (Platform::Vector3{5, 6, 7}));
    EXPECT_EQ(grass->m_Resolution, 512) << "a resolution that is not whole patches was taken";
    EXPECT_EQ(grass->m_PatchCount, 32);
    EXPECT_EQ(grass->m_TierNum, 1);
    EXPECT_EQ(grass->m_FoliageSize, (Platform::Vector3{500, 600, 500}));
    EXPECT_EQ(grass->m_World_X, 0);
    EXPECT_TRUE(grass->m_FileBytes.empty());
    ASSERT_EQ(grass->GetPrototypesCount(), 1);
    ASSERT_TRUE(grass->IsValid(0));
    EXPECT_EQ(grass->GetPrototype(0)->m_Layer->m_PerUnitNum, 3);
    for (const char* field : {"m_Resolution", "m_TierNum", "m_FoliageSize", "m_World_X"})
        EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, std::string("Bad field '") + field + "'")) << field;
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, "m_PerUnitNum")) << "the bad record's field is not named";
}

} // namespace
} // namespace Foliage
