/*
 * Checks the statistics rows against a real render system filled with tree and grass records, and
 * the component's timer and hook against a running engine. A pass resets the rows and then walks
 * the system's batches, as the tools' view does. Rows, cache and timer are static, so the fixture
 * resets the process state around each test.
 */
#include "foliage-tools/InstancedStatistics.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foliage-tools/PathDefine.h"
#include "foliage/render/BatchBase.h"
#include "foliage/render/RenderData.h"
#include "foliage/render/RenderSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/testing/FreshProcess.h"

namespace Foliage {
namespace {

using Platform::LightProbeUsage;
using Platform::ShadowCastingMode;

class InstancedStatisticsTest : public ::testing::Test {
protected:
    void SetUp() override { Vorex::Testing::FreshProcess(); }
    // The system lets go of its records while they and the engine still exist; the static state is
    // reset last.
    void TearDown() override {
        system.Clear();
        engine.reset();
        Vorex::Testing::FreshProcess();
    }
    static std::shared_ptr<Platform::Mesh> MakeMesh(const char* name, std::vector<int> indexCounts) {
        auto mesh = std::make_shared<Platform::Mesh>(name);
        std::vector<Platform::SubMeshDescriptor> parts;
        int start = 0;
        // Sub-meshes lie end to end in the index range: {36, 12} gives starts 0 and 36.
        for (int count : indexCounts) {
            parts.push_back({start, count, 0});
            start += count;
        }
        mesh->SetSubMeshes(parts);
        return mesh;
    }
    void AddTree(const std::shared_ptr<Platform::Mesh>& mesh, const std::shared_ptr<Platform::Material>& material) {
        // The system is handed a reference to the record. Each record is allocated on its own so
        // that its address stays the same when the vector grows.
        auto& record = *trees.emplace_back(std::make_unique<RenderData_Single>());
        system.AddRenderer(mesh, material, record, 0, 0, ShadowCastingMode::On, true, LightProbeUsage::BlendProbes);
    }
    void AddGrass(const std::shared_ptr<Platform::Mesh>& mesh) {
        auto& record = *grass.emplace_back(std::make_unique<RenderDataCombineMesh>());
        record.m_Mesh = mesh;
        record.m_Material = std::make_shared<Platform::Material>("Standard", "grass");
        system.AddRenderer(record);
    }
    // Without the reset, the index would run on and a second pass would append rows instead of
    // reusing them.
    void Pass() {
        InstancedStatistics::ResetStatisics();
        system.GetRenderBatch([](BatchBase& batch) { InstancedStatistics::Statisics(batch); });
    }

    std::unique_ptr<Platform::Engine> engine = std::make_unique<Platform::Engine>();
    RenderSystem system;
    std::vector<std::unique_ptr<RenderData_Single>> trees;
    std::vector<std::unique_ptr<RenderDataCombineMesh>> grass;
};

TEST_F(InstancedStatisticsTest, OneRowPerBatchAndSurplusRowsKeepNoBatch) {
    auto trunk = MakeMesh("trunk", {36, 12});
    auto blades = MakeMesh("blades", {300});
    auto bark = std::make_shared<Platform::Material>("Standard", "bark");
    auto leaves = std::make_shared<Platform::Material>("Standard", "leaves");
    // Two trees with the same mesh and material share a batch; the one with leaves opens a second,
    // and the grass makes the third.
    AddTree(trunk, bark);
    AddTree(trunk, bark);
    AddTree(trunk, leaves); // the same mesh in a second batch
    AddGrass(blades);
    ASSERT_EQ(3u, system.BatchCount());
    // Switches off only the grass batch, so the toggle column has both values to check.
    system.GetRenderBatch([](BatchBase& batch) {
        if (batch.IsGrass())
            batch.m_Enable = false;
    });

    Pass();
    ASSERT_EQ(3, InstancedStatistics::m_Index);
    // A reference to the static list, so the checks after the second pass see its new contents.
    const auto& rows = InstancedStatistics::m_StatisticsList;
    ASSERT_EQ(3u, rows.size());
    struct Row {
        const char* name;
        int triangles, count;
        bool type, toggle;
    };
    // The trunk has 48 indices but counts as 1 triangle, being an entity batch; the grass counts
    // 300 / 3 = 100.
    const Row expected[] = {{"trunk", 1, 2, true, true}, {"trunk", 1, 1, true, true}, {"blades", 100, 1, false, false}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(expected[i].name, rows[i].name) << i;
        EXPECT_EQ(expected[i].triangles, rows[i].triangles) << i;
        EXPECT_EQ(expected[i].count, rows[i].count) << i;
        EXPECT_EQ(expected[i].type, rows[i].type) << i;
        EXPECT_EQ(expected[i].toggle, rows[i].toggle) << i;
        EXPECT_NE(nullptr, rows[i].batch) << i;
    }
    EXPECT_EQ(2u, InstancedStatistics::AssetInfoCount()); // the trunk's two batches share one entry

    // Takes away the leaves tree and the grass, each the only record of its batch, so just the
    // bark batch remains.
    system.RemoveRenderer(*trees[2]);
    system.RemoveRenderer(*grass[0]);
    Pass();
    EXPECT_EQ(1, InstancedStatistics::m_Index);
    ASSERT_EQ(3u, rows.size()); // reused, not shrunk
    EXPECT_NE(nullptr, rows[0].batch);
    EXPECT_EQ(nullptr, rows[1].batch);
    EXPECT_EQ(nullptr, rows[2].batch);
}

TEST_F(InstancedStatisticsTest, RefreshPeriodEditorHookAndPaths) {
    auto component = Platform::SceneObject::Create("statistics")->AddComponent<InstancedStatistics>();
    int called = 0;
    // With no hook set the call does nothing; the count below would otherwise not be 1.
    component->CallEditorUpdater();
    component->EditorUpdater = [&] { ++called; };
    component->CallEditorUpdater();
    EXPECT_EQ(1, called);
    // 2 x 1.25 = 2.5 stays under the period, and the next 0.5 makes exactly 3, which already
    // counts as reached. These values are exact in binary, so rounding cannot shift the moment.
    engine->RunFrames(2, 1.25f);
    EXPECT_FLOAT_EQ(2.5f, InstancedStatistics::elapseime);
    engine->Step(0.5f); // reaches the 3 s period: back to 0
    EXPECT_FLOAT_EQ(0, InstancedStatistics::elapseime);

    EXPECT_EQ("Default", PathDefine::PrefabFilePath);
    EXPECT_EQ("Default", PathDefine::HeightFilePath);
    EXPECT_EQ("Assets/FoliageLayer", PathDefine::FoliageLayerPath);
}

} // namespace
} // namespace Foliage
