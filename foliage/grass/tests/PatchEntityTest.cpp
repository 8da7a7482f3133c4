/*
 * Tests how a grass component turns painted cell counts into render data per patch, and how a
 * patch entity behaves on its own. The fixture holds a small component by value; a typical test
 * enables it, gives it prototypes, paints cells and places the viewer, whereupon LateUpdate picks
 * the patches, culls them and builds their records. Other tests call single steps or fill an
 * entity by hand to reach states that a full update passes over. The last test replaces painted
 * cells with a fake placement graph, installed through a static factory.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <future>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foliage-camera/TempCameraManager.h"
#include "foliage/grass/FoliageLayer.h"
#include "foliage/grass/FoliageMagic.h"
#include "foliage/grass/GeneratorsAsset.h"
#include "foliage/grass/PatchEntity.h"
#include "foliage/grass/tests/EngineTest.h"
#include "foliage/grass/tests/GrassFixtures.h"
#include "foliage/render/BatchBase.h"
#include "foliage/render/RenderData.h"
#include "foliage/render/RenderSystem.h"
#include "foliage/runtime/FrustumDetector.h"
#include "platform/async/Routine.h"
#include "platform/engine/Application.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

namespace Foliage {
namespace {

using Platform::LogLevel;
using Platform::SceneObject;
using Platform::Vector3;

// An 80 m area of 8 x 8 patches of 4 x 4 cells (10 m a patch), grass from painted cells, viewed outside play so
// every step runs on the calling thread.
class PatchEntityTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Platform::Application::SetPlaying(false);
        auto viewer = SceneObject::Create("viewer");
        viewer->SetTag(Platform::Camera::kMainCameraTag);
        camera = viewer->AddComponent<Platform::Camera>();
        TempCameraManager::m_Instance->SetGameViewCamera(camera);
        grass.m_FoliageSize = {80, 100, 80};
        grass.m_Resolution = 32;
        grass.m_PatchSamples = 4;
        grass.m_HeightmapResolution = 33;
        // The window's reach comes from the last distance and the patch width: ceil(15 / 10) + 1 =
        // 3 patches.
        grass.m_LODDistance = {10, 30, 15}; // k = 3
    }
    void TearDown() override {
        // grass is a plain member with no scene object to disable it, so it is shut down here,
        // before the camera and engine go. This also runs after tests that never enabled it, which
        // OnDisable has to accept.
        grass.OnDisable();
        grass.SetPrototypes({});
        camera.reset();
        EngineTest::TearDown();
    }
    static std::shared_ptr<SceneObject> Model(const std::string& name, bool normals = false) {
        return TriangleModel(name, normals);
    }
    static std::shared_ptr<FoliagePrototype> Prototype(std::shared_ptr<SceneObject> model, std::int32_t perUnit = 8) {
        return PrototypeOf(std::move(model), perUnit);
    }
    void Cell(int x, int y, std::uint8_t layer, std::uint8_t count) { grass.SetLayer(x, y, &layer, &count, 1); }
    // The viewer at the centre of patch (px, pz), looking along +z over the grass.
    void ViewerAt(float px, float pz) {
        // The 6 m taken off z put the viewer in front of the patch, so that its centre lies ahead:
        // ViewerAt(0, 0) stands at (5, 1, -1).
        camera->GetTransform()->SetPosition({10 * (px + 0.5f), 1, 10 * (pz + 0.5f) - 6});
        grass.LateUpdate();
    }
    // Null when the patch is not in the window. The component owns the entity and may reuse it, so
    // look it up again after an update.
    PatchEntity* Entity(int x, int z) {
        PatchEntity* found = nullptr;
        grass.ForEachVisible([&](PatchEntity& e) {
            if (e.m_PatchX == x && e.m_PatchY == z)
                found = &e;
        });
        return found;
    }
    std::shared_ptr<Platform::Camera> camera;
    FoliageMagic grass;
};

TEST_F(PatchEntityTest, OneIndirectRecordPerUsableLayerDrawingTheBandPrefixOfItsLevel) {
    Platform::LogCapture log;
    grass.OnEnable();
    grass.SetPrototypes({Prototype(Model("tuft")), Prototype(Model("broken"))});
    grass.GetPrototype(1)->m_IndirectMaterial.clear(); // valid, but incomplete at every level
    Cell(1, 1, 0, 10); // PerUnitNum 8, percentages (1, 0.7, 0.4): bands (3, 2, 3), objects 9-10 skipped
    Cell(2, 1, 1, 4);
    ViewerAt(0, 0);
    PatchEntity* entity = Entity(0, 0);
    ASSERT_NE(entity, nullptr);
    ASSERT_TRUE(entity->m_IsVisible);
    // Both layers have cells in this patch, yet there is one record: the incomplete prototype is
    // reported and left out without costing the other layer its grass.
    ASSERT_EQ(entity->RenderDataList().size(), 1u);
    EXPECT_TRUE(log.Has(LogLevel::Error, "Foliage资源出错" + grass.GetPrototype(1)->DebugToString(0)));
    const auto& record = static_cast<const RenderDataIndirect&>(*entity->RenderDataList()[0]);
    EXPECT_NE(record.m_RenderBatch, nullptr) << "the shown record is not registered";
    EXPECT_EQ(record.m_InstancedBuffList.size(), 8u);
    // The sparsest level's objects come first: of 8, ranks 1 to 3 fit 0.4 (3.2), 4 and 5 fit 0.7
    // (5.6), 6 to 8 fit 1. A level can then draw a prefix of one shared list.
    EXPECT_EQ((entity->m_LODIndexOffset[0]), (std::array<std::int32_t, 3>{3, 2, 3}));
    // The record's texels are the component's packed words of the same patch.
    std::vector<std::array<std::uint32_t, 4>> fresh(8);
    InstanceRandom random;
    ASSERT_TRUE(grass.GenerateData(fresh, {3, 2, 3}, 0, 0, 0, random, *grass.GetPrototype(0)));
    // Compared as bits, because a packed word read as a float may be NaN, which is unequal even to
    // itself.
    for (std::size_t i = 0; i < fresh.size(); ++i)
        EXPECT_EQ(std::bit_cast<std::uint32_t>(record.m_InstancedBuffList[i].r), fresh[i][0]) << i;

    struct Case {
        float x, y;
        std::int32_t drawn;
    };
    // The viewer stays put while the limits shrink: 10 and 30 leave the patch at level 0, drawing
    // 3 + 2 + 3 = 8; a first limit of 0 makes it level 1, 3 + 2 = 5; two zeros make it level 2, 3.
    for (const Case c : {Case{10, 30, 8}, Case{0, 30, 5}, Case{0, 0, 3}}) {
        grass.SetLODDistance({c.x, c.y, 15});
        grass.LateUpdate();
        entity = Entity(0, 0);
        ASSERT_EQ(entity->RenderDataList().size(), 1u);
        EXPECT_EQ(static_cast<const RenderDataIndirect&>(*entity->RenderDataList()[0]).ValidNum(), c.drawn)
            << "level distances " << c.x << ", " << c.y;
    }
}

TEST_F(PatchEntityTest, APatchThatLeavesAndReentersTheWindowGetsIdenticalInstances) {
    grass.OnEnable();
    grass.SetPrototypes({Prototype(Model("tuft"))});
    for (int x = 0; x < 4; ++x)
        Cell(x, x, 0, static_cast<std::uint8_t>(3 + x));
    ViewerAt(0, 0);
    ASSERT_NE(Entity(0, 0), nullptr);
    // This has to be a copy, since the entity may serve another patch once the viewer has gone.
    const auto first = Entity(0, 0)->m_InstancedBuffList;
    ASSERT_FALSE(first.empty());
    // Around patch 6 the window starts at 6 - 3 = 3, so patch 0 drops out.
    ViewerAt(6, 6);
    EXPECT_EQ(Entity(0, 0), nullptr);
    ViewerAt(0, 0);
    ASSERT_NE(Entity(0, 0), nullptr);
    EXPECT_EQ(Entity(0, 0)->m_InstancedBuffList, first);
}

TEST_F(PatchEntityTest, ABusyEntityIsSkippedAndPickedUpByALaterDirtyStep) {
    grass.OnEnable();
    grass.SetPrototypes({Prototype(Model("tuft"))});
    Cell(1, 1, 0, 4);
    // The position of ViewerAt(0, 0), but with the steps called singly: a LateUpdate would also
    // run the dirty step and build the entity before the lock is taken.
    camera->GetTransform()->SetPosition({5, 1, -1});
    grass.UpdatePatch(false);
    grass.CullingVisiblePatch();
    PatchEntity* entity = Entity(0, 0);
    ASSERT_NE(entity, nullptr);
    ASSERT_TRUE(entity->m_IsVisible);
    // Another thread's rebuild holds the entity while the dirty step runs.
    std::promise<void> held, release;
    std::thread other([&] {
        std::lock_guard lock(entity->m_Lock);
        held.set_value();
        release.get_future().wait();
    });
    held.get_future().wait();
    // This must return while the lock is held: waiting for it would hang the test, since release
    // is set afterwards. The skipped entity must also stay due, or the second call would have
    // nothing to pick up.
    grass.UpdateDirty();
    EXPECT_FALSE(entity->m_Init);
    release.set_value();
    other.join();
    grass.UpdateDirty();
    EXPECT_TRUE(entity->m_Init);
    EXPECT_EQ(entity->RenderDataList().size(), 1u);
}

TEST_F(PatchEntityTest, AReusedEntityStartsWithAnEmptyHeightRangeAndStaysHiddenUntilItHasHeights) {
    PatchEntity entity;
    entity.Init(0, 0, {5, 0, 5}, {10, 1, 10}, &grass);
    // The first height sets both ends of the range and the second widens it to 2 to 7, with centre
    // (2 + 7) / 2 = 4.5.
    entity.AmendBounds(0, 2.0f);
    entity.AmendBounds(0, 7.0f);
    ASSERT_EQ(entity.m_TierInfoList.size(), 1u);
    EXPECT_EQ(entity.m_TierInfoList[0].min.y, 2.0f);
    EXPECT_EQ(entity.m_TierInfoList[0].center.y, 4.5f);

    // A second Init has to drop the 2 to 7 range, or the new patch would be culled by the old
    // one's heights. Its min.x is the centre less half the size, 35 - 5 = 30.
    entity.Init(3, 4, {35, 0, 45}, {10, 1, 10}, &grass);
    // The empty range is stored inverted, so that whatever height comes first becomes both min and
    // max.
    EXPECT_EQ(entity.m_TierInfoList[0].min.y, std::numeric_limits<float>::max());
    EXPECT_EQ(entity.m_TierInfoList[0].max.y, -std::numeric_limits<float>::max());
    EXPECT_EQ(entity.m_TierInfoList[0].min.x, 30.0f);
    camera->GetTransform()->SetPosition({35, 1, 30});
    FrustumDetector::Instance().Update();
    // The viewer stands 15 m before the patch centre at z = 45, so it is the missing heights that
    // hide the patch, not its place.
    entity.UpdateImpl({35, 1, 30}, 100);
    EXPECT_FALSE(entity.m_IsVisible);
    // One height is enough, even 0, which gives a range of no thickness.
    entity.AmendBounds(0, 0.0f);
    entity.UpdateImpl({35, 1, 30}, 100);
    EXPECT_TRUE(entity.m_IsVisible);
    EXPECT_TRUE(entity.m_SelfDirty);
}

// Layers 0 and 1 share a model (so a combined-mesh material) and bake into one mesh; layer 2 gets its own.
TEST_F(PatchEntityTest, CombinedMeshesGroupLayersByTierAndMaterialAndCarryEachInstancesWords) {
    grass.m_RenderMode = RenderMode::CombinedMesh;
    grass.m_InstancedLayer = 9;
    grass.OnEnable();
    auto shared = Model("tuft", true);
    grass.SetPrototypes({Prototype(shared), Prototype(shared), Prototype(Model("reed"))});
    Cell(0, 0, 0, 2);
    Cell(1, 0, 1, 3);
    Cell(2, 0, 2, 1);
    ViewerAt(0, 0);
    PatchEntity* entity = Entity(0, 0);
    ASSERT_NE(entity, nullptr);
    ASSERT_EQ(entity->m_CombineData.size(), 2u);
    const CombineData& both = entity->m_CombineData[0];
    // The model has 3 vertices, and layers 0 and 1 bring 2 + 3 instances; the single reed fills
    // the second mesh with 3.
    EXPECT_EQ(both.combine_vertices.size(), 3u * 5u);
    EXPECT_EQ(both.combine_triangles.size(), 3u * 5u);
    EXPECT_EQ(entity->m_CombineData[1].combine_vertices.size(), 3u);
    EXPECT_NE(both.pMaterial, entity->m_CombineData[1].pMaterial);
    // Instance 1 of layer 0: its vertex 0 stands at the transform's translation, its indices follow its base.
    const CombineMeshInfo& info = entity->m_CombineMeshBuff[0][1];
    EXPECT_EQ(both.combine_vertices[3],
              (Vector3{info.transform.At(0, 3), info.transform.At(1, 3), info.transform.At(2, 3)}));
    EXPECT_EQ((std::vector<std::int32_t>(both.combine_triangles.begin() + 3, both.combine_triangles.begin() + 6)),
              (std::vector<std::int32_t>{3, 4, 5}));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(both.combine_uv2[4].x), std::bit_cast<std::uint32_t>(info.lightmapdata));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(both.combine_uv2[4].y), std::bit_cast<std::uint32_t>(info.shadowmask));
    EXPECT_EQ(both.combine_color[4], Platform::Color::White());
    // An instance's scale would change the length of a transformed normal, so baking has to
    // normalise it.
    EXPECT_NEAR(both.combine_normals[4].Magnitude(), 1.0f, 1e-5f);
    EXPECT_EQ(entity->m_CombineData[1].combine_normals[0], (Vector3{0, 1, 0})) << "no normals: the up vector";

    ASSERT_EQ(entity->RenderDataList().size(), 2u);
    const auto& record = *entity->RenderDataList()[0];
    EXPECT_EQ(record.GetDataType(), RenderDataType::RenderDataCombineMesh);
    EXPECT_EQ(record.m_InstancedLayer, 9);
    EXPECT_NE(record.m_RenderBatch, nullptr);
    ASSERT_NE(record.m_Mesh, nullptr);
    EXPECT_EQ(record.m_Mesh->GetName(), "Foliage");
    EXPECT_EQ(record.m_Mesh->VertexCount(), 15);
    EXPECT_EQ(record.m_Mesh->GetIndexFormat(), Platform::IndexFormat::UInt16);

    grass.SetGrassLayer(5); // every grass batch takes the new render layer
    // Counted because with no batches the layer check in the callback would never run and the test
    // would still pass.
    std::size_t batches = 0;
    RenderSystem::Instance().GetRenderBatch([&](BatchBase& batch) {
        ++batches;
        EXPECT_EQ(batch.m_InstancedLayer, 5);
    });
    EXPECT_GT(batches, 0u);
}

TEST_F(PatchEntityTest, MeshBakingEdges) {
    grass.OnEnable();
    auto empty = Model("hollow");
    empty->GetComponent<Platform::MeshFilter>()->GetSharedMesh()->vertices.clear();
    grass.SetPrototypes({Prototype(Model("tuft", true)), Prototype(empty)});
    PatchEntity entity;
    entity.Init(0, 0, {5, 0, 5}, {10, 1, 10}, &grass);
    CombineMeshInfo flat;
    // A zero scale shrinks the normals to length 0, where dividing by the length would give NaN.
    flat.transform = Platform::Matrix4x4::Scale({0, 0, 0});
    // One instance for each of the two prototypes, filled by hand because this entity does not go
    // through the component's update.
    entity.m_CombineMeshBuff = {{flat}, {flat}};
    const auto material = std::make_shared<Platform::Material>("Grass", "m");

    // The last number of an entry is its instance count. Calls add to m_CombineData without
    // clearing it, so its size below goes 1, 1, 2.
    entity.GenerateMesh(material, {{0, 0, 0}});
    ASSERT_EQ(entity.m_CombineData.size(), 1u) << "a group of zero instances still yields its (empty) data";
    EXPECT_TRUE(entity.m_CombineData[0].combine_vertices.empty());
    // One prototype without vertices drops the whole group, including the usable entry beside it.
    entity.GenerateMesh(material, {{0, 0, 1}, {1, 1, 1}});
    EXPECT_EQ(entity.m_CombineData.size(), 1u) << "a prototype without vertices bakes nothing for its group";
    entity.GenerateMesh(material, {{0, 0, 1}});
    ASSERT_EQ(entity.m_CombineData.size(), 2u);
    EXPECT_EQ(entity.m_CombineData[1].combine_normals[0], (Vector3{0, 0, 0})) << "zero scale: zero normals";

    CombineData big;
    // 65535 vertices keep 16-bit indices; 65536 switch to 32 bits, although their top index,
    // 65535, would still fit in 16.
    for (const auto& [vertices, format] :
         {std::pair{65535u, Platform::IndexFormat::UInt16}, std::pair{65536u, Platform::IndexFormat::UInt32}}) {
        big.combine_vertices.assign(vertices, {});
        big.combine_triangles = {0, 1, static_cast<std::int32_t>(vertices - 1)};
        EXPECT_EQ(big.GetNewMesh()->GetIndexFormat(), format) << vertices;
    }
}

// A stand-in for the placement graph: its calculation hands the component a count grid and its prototypes.
class StandInGraph : public GeneratorsAsset {
public:
    // Keeps the arguments of the last SetBaseData call, to be compared with those given to
    // Async2Generator.
    struct Generator : GrassGenerator {
        void SetBaseData(std::int32_t xBase, std::int32_t yBase, std::int32_t w, std::int32_t h, std::int32_t detail,
                         const std::vector<float>& buffer) override {
            rect = {xBase, yBase, w, h, detail};
            values = buffer;
        }
        std::vector<std::int32_t> rect;
        std::vector<float> values;
        Platform::Vector2 position{};
    };
    // Null until AddGrassGenerator has run; the graph keeps ownership of what it returns.
    GrassGenerator* GetGrassGenerator() override { return generator.get(); }
    void AddGrassGenerator(Platform::Vector2 position) override {
        // A second call would destroy the first generator, and added shows whether that happened.
        generator = std::make_unique<Generator>();
        generator->position = position;
        ++added;
    }
    bool HasLayout() const override { return layout; }
    void CreateLayout() override { layout = true; }
    // Both overloads share a counter, so cleared tells that results were cleared but not which
    // way.
    void ClearResults(GrassGenerator*) override { ++cleared; }
    void ClearResults() override { ++cleared; }
    void Calculate(FoliageMagic& component, GrassGenerator*) override {
        ++calculations;
        // One grid means one layer, with 2 objects in each cell, so prototypes should hold one
        // entry. The size follows the component: 32 x 32 = 1024 cells here.
        std::vector<std::uint8_t> grid(static_cast<std::size_t>(component.m_Resolution * component.m_Resolution), 2);
        component.SetFoliageData({grid}, prototypes);
    }
    std::unique_ptr<Generator> generator;
    std::vector<std::shared_ptr<FoliagePrototype>> prototypes;
    bool layout = false;
    int added = 0, cleared = 0, calculations = 0;
};

TEST_F(PatchEntityTest, GeneratedModeTakesItsLayersFromThePlacementGraph) {
    auto graph = std::make_shared<StandInGraph>();
    graph->prototypes = {Prototype(Model("tuft"))};
    // The lambda shares the graph with the test, which can thus inspect the object the component
    // uses. The factory is static, so it is reset at the end to keep this graph out of later
    // tests.
    GeneratorsAsset::Factory = [graph] { return graph; };
    auto object = SceneObject::Create("generated");
    object->SetActive(false);
    auto generated = object->AddComponent<FoliageMagic>();
    generated->m_FoliageSize = grass.m_FoliageSize;
    generated->m_Resolution = grass.m_Resolution;
    generated->m_PatchSamples = grass.m_PatchSamples;
    generated->m_LODDistance = grass.m_LODDistance;
    generated->CreateGeneratorsAsset();
    // Repeated on purpose: the second call must find the generator in place and add none.
    generated->CreateGeneratorsAsset();
    EXPECT_EQ(graph->added, 1);
    EXPECT_TRUE(graph->layout);
    ASSERT_NE(generated->GetGenerator(), nullptr);
    EXPECT_EQ(graph->generator->position, (Platform::Vector2{300, 250}));

    object->SetActive(true); // the base-info step clears the generator's result and runs the graph
    EXPECT_EQ(graph->calculations, 1);
    EXPECT_GE(graph->cleared, 1);
    // The position of ViewerAt(0, 0), which can't be used here because it updates grass and not
    // this component.
    camera->GetTransform()->SetPosition({5, 1, -1});
    generated->LateUpdate();
    std::size_t records = 0;
    generated->ForEachVisible([&](PatchEntity& e) { records += e.RenderDataList().size(); });
    EXPECT_GT(records, 0u);

    auto buffer = std::make_shared<std::vector<float>>(std::vector<float>{0.5f, 1});
    // The results are checked right after this call, so outside play the routine has to finish
    // before StartRoutine returns.
    Platform::StartRoutine(*generated, generated->Async2Generator(1, 2, 3, 4, 0, buffer));
    EXPECT_EQ(graph->generator->rect, (std::vector<std::int32_t>{1, 2, 3, 4, 0}));
    EXPECT_EQ(graph->generator->values, *buffer);
    object->SetActive(false);
    GeneratorsAsset::Factory = nullptr;
}

} // namespace
} // namespace Foliage
