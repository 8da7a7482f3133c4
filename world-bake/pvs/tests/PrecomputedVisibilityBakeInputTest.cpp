// Bake inputs: volume boxes without volume are left out, the height grid finds every floor under a point top
// first and stops at the first hit outside the volumes, the two point-in-volume tests differ on the maximum
// face, colliders switched off by the non-occluder marker are not cast against, and the bake paths.
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/physics/PhysicsQuery.h"
#include "platform/testing/FreshProcess.h"
#include "world-bake/pvs/PrecomputedVisibilityGrid.h"
#include "world-bake/pvs/PrecomputedVisibilitySettings.h"
#include "world-bake/pvs/PrecomputedVisibilityVolume.h"

using namespace PVS;
using Platform::Bounds;
using Platform::Vector3;

namespace {

// Feeds hand-made geometry and scene paths to the bake's input code and compares exact results.
// The fixture tests stack slabs with Floor, choose layers and sample density in a settings object
// and run DoHeightSample, which leaves its points and heights in the grid. Each sampling gets a
// grid of its own, so results of an earlier one cannot mix in. The plain tests need no engine and
// pass boxes, tags and paths straight to the functions under test.
Bounds Box(Vector3 min, Vector3 max) {
    Bounds b;
    b.SetMinMax(min, max);
    return b;
}

class BakeInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Vorex::Testing::FreshProcess();
        m_engine = std::make_unique<Platform::Engine>();
    }
    void TearDown() override {
        // The floors are released while the engine still exists, and the process state is reset
        // after both.
        m_objects.clear();
        m_engine.reset();
        Vorex::Testing::FreshProcess();
    }
    // A floor slab 20 x 20 whose top face is at `top`, on `layer`.
    std::shared_ptr<Platform::BoxCollider> Floor(float top, int layer = 0) {
        auto object = Platform::SceneObject::Create("floor");
        object->SetLayer(layer);
        // The slab is 1 thick and centred on its object, so it sits half a unit below `top`: for
        // top 5 it spans 4 to 5. On x and z it reaches from -10 to 10.
        object->GetTransform()->SetPosition({0, top - 0.5f, 0});
        auto box = object->AddComponent<Platform::BoxCollider>();
        box->size = {20, 1, 20};
        // The caller gets just the collider; this list holds the object until TearDown.
        m_objects.push_back(object);
        return box;
    }
    std::unique_ptr<Platform::Engine> m_engine;
    std::vector<std::shared_ptr<Platform::SceneObject>> m_objects;
};

} // namespace

TEST(BakeVolumes, BoxesWithoutVolumeAreLeftOut) {
    PrecomputedVisibilityVolume volume;
    PVSBuildCellConfig config;
    const Bounds kept = Box({0, 0, 0}, {10, 5, 10});
    // The three rejected boxes are flat on y, x and z in turn, so each of the three size checks is
    // needed to reach a count of 1.
    const std::vector<Bounds> areas = {Box({0, 0, 0}, {10, 0, 10}), kept, Box({0, 0, 0}, {0, 5, 10}),
                                       Box({0, 0, 0}, {10, 5, 0})};
    volume.m_BakeAreas = areas;
    config.m_BuildCellAreas = areas;
    ASSERT_EQ(volume.BakeAreas().size(), 1u);
    EXPECT_EQ(volume.BakeAreas()[0], kept);
    ASSERT_EQ(config.BuildCellAreas().size(), 1u);
    EXPECT_EQ(config.BuildCellAreas()[0], kept);
}

TEST(BakeVolumes, OverrideIdsAndFaces) {
    PrecomputedVisibilityOverrideVolume o;
    o.AddVisibilityId(7);
    // An id beyond 32 bits would be lost if the list or the method narrowed it.
    o.AddInvisibilityId(std::int64_t{1} << 40);
    EXPECT_EQ(o.m_OverrideVisibleIds, std::vector<std::int64_t>{7});
    EXPECT_EQ(o.m_OverrideInvisibleIds, std::vector<std::int64_t>{std::int64_t{1} << 40});
    o.ClearVisibleIds();
    EXPECT_TRUE(o.m_OverrideVisibleIds.empty());
    // The two lists are cleared separately: dropping the visible ids leaves the invisible one in
    // place.
    EXPECT_EQ(o.m_OverrideInvisibleIds.size(), 1u);

    const std::vector<Bounds> volumes = {Box({0, 0, 0}, {10, 10, 10})};
    struct Case {
        Vector3 p;
        bool inXZ, in3D;
    };
    // The XZ test leaves out the maximum faces and ignores height: {10, 5, 5} is outside and {5,
    // 50, 5} is inside. The 3D test takes the maximum faces in and checks y, so both answers turn
    // round. The minimum faces count as inside for both.
    for (const Case& c : {Case{{10, 5, 5}, false, true}, Case{{5, 5, 10}, false, true}, Case{{0, 5, 0}, true, true},
                          Case{{5, 50, 5}, true, false}, Case{{10.01f, 5, 5}, false, false}}) {
        EXPECT_EQ(PrecomputedVisibilityGrid::IsPointInVolumesXZ(c.p, volumes), c.inXZ) << c.p.x << "," << c.p.z;
        EXPECT_EQ(PrecomputedVisibilityGrid::IsPointInVolumes(c.p, volumes), c.in3D) << c.p.x << "," << c.p.y;
    }
    // The list names tags to refuse: a tag found in it gives false, one not found gives true.
    EXPECT_FALSE(PrecomputedVisibilityGrid::CheckTags("Tree", {"Rock", "Tree"}));
    EXPECT_TRUE(PrecomputedVisibilityGrid::CheckTags("Tree", {"Rock"}));
}

TEST_F(BakeInputTest, SamplePointsOfDensityFourAndHalfStep) {
    Floor(1);
    PrecomputedVisibilitySettings settings;
    settings.m_BuildCellLayers = Platform::Physics::kAllLayers;
    PrecomputedVisibilityGrid grid(3, 4);
    grid.DoHeightSample({Box({-50, -50, -50}, {50, 50, 50})}, 0, 2, 0, 2, 0.5f, settings);
    // The middle of the sampled range 0 to 2 on each axis.
    EXPECT_FLOAT_EQ(grid.m_XCenter, 1);
    EXPECT_FLOAT_EQ(grid.m_ZCenter, 1);
    // The first point lies 0.1 inside the range's start and the next ones follow 0.5 apart: 0.1,
    // 0.1 + 0.5 = 0.6, and so on.
    const float expected[] = {0.1f, 0.6f, 1.1f, 1.6f};
    // The density is not set in this test, so the settings' default applies: 4 points per axis, 4
    // x 4 = 16.
    ASSERT_EQ(grid.m_SamplePoints.size(), 16u);
    for (int a = 0; a < 4; ++a)
        for (int i = 0; i < 4; ++i) {
            // x changes slowest: index 6 is a = 1, i = 2, the point with x 0.6 and z 1.1.
            EXPECT_FLOAT_EQ(grid.m_SamplePoints[static_cast<std::size_t>(a * 4 + i)].x, expected[a]);
            EXPECT_FLOAT_EQ(grid.m_SamplePoints[static_cast<std::size_t>(a * 4 + i)].z, expected[i]);
        }
    EXPECT_EQ(grid.m_SampleHeights, std::vector<float>(16, 1.0f));
    // Clear drops the points but keeps the heights, so they can still be read afterwards.
    grid.Clear();
    EXPECT_TRUE(grid.m_SamplePoints.empty());
    EXPECT_EQ(grid.m_SampleHeights.size(), 16u);

    // A density of 0 ends with no points at all.
    settings.m_HeightSampleDensity = 0;
    PrecomputedVisibilityGrid none(0, 0);
    none.DoHeightSample({Box({-50, -50, -50}, {50, 50, 50})}, 0, 2, 0, 2, 0.5f, settings);
    EXPECT_TRUE(none.m_SamplePoints.empty());
}

TEST_F(BakeInputTest, FloorsTopFirstUntilAHitOutsideTheVolumes) {
    Floor(5);
    Floor(0);
    Floor(-20); // below the volume: ends the chain
    Floor(-30);
    PrecomputedVisibilitySettings settings;
    // With one sample point, the height list is just that point's hits from the top down.
    settings.m_HeightSampleDensity = 1;
    settings.m_BuildCellLayers = Platform::Physics::kAllLayers;
    PrecomputedVisibilityGrid grid(0, 0);
    grid.DoHeightSample({Box({-10, -10, -10}, {10, 10, 10})}, 0, 2, 0, 2, 0.5f, settings);
    // The hit at -20 lies below the volume's lower end of -10 and ends the search, so neither it
    // nor the floor at -30 is recorded.
    EXPECT_EQ(grid.m_SampleHeights, (std::vector<float>{5, 0}));

    // A point outside the volumes on x and z is not sampled at all.
    PrecomputedVisibilityGrid outside(0, 0);
    outside.DoHeightSample({Box({-10, -10, -10}, {10, 10, 10})}, 30, 32, 0, 2, 0.5f, settings);
    EXPECT_TRUE(outside.m_SamplePoints.empty());
    EXPECT_TRUE(outside.m_SampleHeights.empty());
}

TEST_F(BakeInputTest, LayerMaskDisabledCollidersAndMeshColliders) {
    Floor(8, 3); // not a build-cell layer
    auto middle = Floor(4, 1);
    auto mesh = std::make_shared<Platform::Mesh>("ground");
    // A flat square of 20 x 20 at local height 0, made of two triangles; its object's position
    // lifts it to height 2.
    mesh->vertices = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
    mesh->SetTriangles({0, 1, 2, 0, 2, 3});
    auto ground = Platform::SceneObject::Create("ground");
    ground->SetLayer(1);
    ground->GetTransform()->SetPosition({0, 2, 0});
    ground->AddComponent<Platform::MeshCollider>()->sharedMesh = mesh;
    m_objects.push_back(ground);

    PrecomputedVisibilitySettings settings;
    settings.m_HeightSampleDensity = 1;
    // Just bit 1 is set, so layer 1 is cast against. The floor at 8 is on layer 3, bit 8, and is
    // missed although it lies inside the volume.
    settings.m_BuildCellLayers = 1 << 1;
    const std::vector<Bounds> volumes = {Box({-10, -10, -10}, {10, 10, 10})};
    PrecomputedVisibilityGrid grid(0, 0);
    grid.DoHeightSample(volumes, 0, 2, 0, 2, 0.5f, settings);
    EXPECT_EQ(grid.m_SampleHeights, (std::vector<float>{4, 2}));

    auto marker = middle->GetSceneObject()->AddComponent<NonOccluderComponent>();
    // The marker sits on the slab's own object, so the search finds that one collider and records
    // it as enabled.
    marker->DisableColliders();
    EXPECT_EQ(marker->m_Status, std::vector<bool>{true});
    EXPECT_FALSE(middle->IsEnabled());
    // With the slab's collider off, the cast passes through height 4 and meets the mesh at 2
    // first.
    PrecomputedVisibilityGrid without(0, 0);
    without.DoHeightSample(volumes, 0, 2, 0, 2, 0.5f, settings);
    EXPECT_EQ(without.m_SampleHeights, (std::vector<float>{2}));
    marker->Revert();
    EXPECT_TRUE(middle->IsEnabled());
}

TEST(BakePaths, FromTheScenePath) {
    // The bake files go to a pvs folder beside the scene and start with the scene's name, in lower
    // case; the original scene path keeps its case.
    const PrecomputedVisibilityPathInfo info("Maps/Town/Main.scene");
    EXPECT_EQ(info.m_ClientVisibilityDataPath, "maps/town/pvs/main_pvs_data.bytes");
    EXPECT_EQ(info.m_SeverVisibilityDataPath, "maps/town/pvs/main_pvs_server_data.bytes");
    EXPECT_EQ(info.m_DistanceCullingDataPath, "maps/town/pvs/main_pvs_distance_data.asset");
    EXPECT_EQ(info.m_VisibilityStatisticsPath, "maps/town/pvs/main_pvs_statistics_data.asset");
    EXPECT_EQ(info.m_OcclusionInputCachePath, "maps/town/pvs/main_pvs_input_cache_data.asset");
    EXPECT_EQ(info.m_BakingScenePath, "maps/town/pvs/main_pvs_bake_scene.scene");
    EXPECT_EQ(info.m_OriginScenePath, "Maps/Town/Main.scene");
    // A path without an extension gives the same result, so the extension is cut off only when
    // there is one.
    EXPECT_EQ(PrecomputedVisibilityPathInfo("Maps/Town/Main").m_ClientVisibilityDataPath,
              "maps/town/pvs/main_pvs_data.bytes");

    PrecomputedVisibilityPathInfo temp = info;
    // Works on a copy, so `info` stays available for comparison. The names keep the scene's case
    // here, and some are shorter, such as dist for distance.
    PrecomputedVisibilityPathInfo::SetOcclusionCullingPaths(9, "Maps/Town/Main.scene", temp);
    EXPECT_EQ(temp.m_ClientVisibilityDataPath, "Assets/Temp/OcclusionCulling/Main_pvs_data.bytes");
    EXPECT_EQ(temp.m_DistanceCullingDataPath, "Assets/Temp/OcclusionCulling/Main_pvs_dist_data.asset");
    EXPECT_EQ(temp.m_VisibilityStatisticsPath, "Assets/Temp/OcclusionCulling/Main_pvs_statistics_data.asset");
    EXPECT_EQ(temp.m_OcclusionInputCachePath, "Assets/Temp/OcclusionCulling/Main_pvs_input_cache.asset");
    EXPECT_EQ(temp.m_BakingScenePath, "Assets/Temp/OcclusionCulling/Main_pvs_bake_scene.scene");
    // The call leaves the server data path as it was.
    EXPECT_EQ(temp.m_SeverVisibilityDataPath, info.m_SeverVisibilityDataPath);
}
