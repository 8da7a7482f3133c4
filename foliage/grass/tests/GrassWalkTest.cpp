/*
 * Checks the amount of grass drawn against a count worked out separately while a camera moves
 * diagonally over a 256 m field. The suite writes its data files once; the test then starts a
 * grass component on them and moves the camera in eight steps. After a step, Draw reads totals
 * from the shared RenderSystem, Predict recomputes them from the cell formulas, and
 * ExpectPredicted compares the two. With parameter false the test runs update and render itself;
 * with true it advances the engine and polls until the two agree or time runs out.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foliage-camera/TempCameraManager.h"
#include "foliage/grass/FoliageData.h"
#include "foliage/grass/FoliageLayer.h"
#include "foliage/grass/FoliageMagic.h"
#include "foliage/grass/FoliageMagicManager.h"
#include "foliage/grass/tests/EngineTest.h"
#include "foliage/grass/tests/GrassFixtures.h"
#include "foliage/render/BatchBase.h"
#include "foliage/render/RenderSystem.h"
#include "foliage/runtime/FrustumDetector.h"
#include "platform/engine/Application.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/SystemInfo.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/testing/SourceTree.h"
#include "platform/testing/TempFolder.h"

namespace Foliage {
namespace {

using Platform::SceneObject;

// The viewer walks across patch (16 m) and block (128 m) borders over a file from the independent writer, on the
// main thread or, in play, with the component's steps and the rebuilds on the foliage worker. After each step the
// drawn instances and indirect draws equal what the writer's counts predict for the entities in view.
class GrassWalkTest : public EngineTest, public ::testing::WithParamInterface<bool> {
protected:
    static void SetUpTestSuite() {
        folder = std::make_unique<Vorex::Testing::TempFolder>();
        ASSERT_TRUE(WriteDataFiles(folder->Path(), "world"));
    }
    static void TearDownTestSuite() { folder.reset(); }
    void SetUp() override {
        EngineTest::SetUp();
        // Play mode is what separates the two runs, so it is set before a grass component exists.
        Platform::Application::SetPlaying(Worker());
        Platform::SystemInfo::SetProcessorCount(4);
        auto viewer = SceneObject::Create("viewer");
        viewer->SetTag(Platform::Camera::kMainCameraTag);
        camera = viewer->AddComponent<Platform::Camera>();
        TempCameraManager::m_Instance->SetGameViewCamera(camera);
    }
    void TearDown() override {
        // Deactivated while the camera and engine are still up; object is null when a test ends
        // before Enable.
        if (object)
            object->SetActive(false);
        camera.reset();
        EngineTest::TearDown();
    }
    static bool Worker() { return GetParam(); }
    // Objects in a cell, 0 to 4: cell (1, 2) gives (7 + 6) % 5 = 3. Predict relies on the data
    // files holding the same rule, so the two must change together.
    static int Count(int gx, int gz) { return (gx * 7 + gz * 3) % 5; }
    // Layers alternate in squares of 16 cells, the size of a patch, so a patch holds one layer:
    // cell (20, 5) gives (1 + 0) % 2 = 1.
    static int Layer(int gx, int gz) { return (gx / 16 + gz / 16) % 2; }

    void Enable() {
        object = SceneObject::Create("grass");
        // Kept inactive until the fields are set, so that the activation at the end starts the
        // component with them.
        object->SetActive(false);
        grass = object->AddComponent<FoliageMagic>();
        grass->m_IsPrefab = true;
        grass->m_FileMode = true;
        grass->m_DataRoot = folder->Path();
        grass->m_LoadPath = "foliagedata_world.bytes";
        grass->m_Resolution = 256;
        grass->m_HeightmapResolution = 257;
        grass->m_FoliageSize = {256, 50, 256};
        grass->m_LODDistance = {16, 40, 48};
        // The order gives the layer numbers that Layer returns, and the 4 is the divisor of k / 4
        // in Predict.
        grass->SetPrototypes({PrototypeOf(TriangleModel("clover"), 4), PrototypeOf(TriangleModel("fescue"), 4)});
        object->SetActive(true);
    }
    // Instances the writer's counts give the entities now in view, drawn at their levels: an object of rank k is
    // kept at level L while k / 4 is within the level's share (1, 0.7, 0.4).
    struct Prediction {
        std::int64_t instances = 0;
        bool layerDrawn[2] = {false, false};
    };
    Prediction Predict() {
        Prediction p;
        const float share[3] = {1, 0.7f, 0.4f};
        grass->ForEachVisible([&](PatchEntity& e) {
            if (e.IsBlank() || !e.m_IsVisible)
                return;
            // A cell of 4 objects gives 4 at level 0, 2 at level 1 (0.5 is within 0.7, 0.75 is
            // not) and 1 at level 2.
            for (int gz = e.m_PatchY * 16; gz < e.m_PatchY * 16 + 16; ++gz)
                for (int gx = e.m_PatchX * 16; gx < e.m_PatchX * 16 + 16; ++gx)
                    for (int k = 1; k <= Count(gx, gz); ++k)
                        if (static_cast<float>(k) / 4.0f <= share[e.m_LODLevel]) {
                            ++p.instances;
                            p.layerDrawn[Layer(gx, gz)] = true;
                        }
        });
        return p;
    }
    struct Drawn {
        std::int64_t instances = 0;
        std::size_t batches = 0;
        std::size_t draws = 0;
    };
    Drawn Draw() {
        // Without play the test advances the frame itself, updating first so that Render sees the
        // new position. In play the totals are just read and may lag behind.
        if (!Worker()) {
            grass->LateUpdate();
            RenderSystem::Instance().Render(true);
        }
        Drawn d;
        RenderSystem::Instance().GetRenderBatch([&](BatchBase& batch) {
            ++d.batches;
            d.instances += batch.GetInstanceCount();
        });
        d.draws = RenderSystem::Instance().LastDrawCount();
        return d;
    }
    // The window is the viewer's patch +- k = ceil(48 / 16) + 1 = 4, clipped to the 16 x 16 patches.
    bool WindowAround(int px, int pz) {
        const auto window = grass->VisibleWindow();
        // The upper ends are exclusive: around px = 6 the window holds x from 2 to 9, eight
        // patches.
        const int x0 = std::max(px - 4, 0), x1 = std::min(px + 4, 16), z0 = std::max(pz - 4, 0),
                  z1 = std::min(pz + 4, 16);
        if (window.size() != static_cast<std::size_t>((x1 - x0) * (z1 - z0)))
            return false;
        for (const auto& e : window)
            if (e.x < x0 || e.x >= x1 || e.z < z0 || e.z >= z1)
                return false;
        return true;
    }
    // The drawn state matches the prediction (in play, once the worker has caught up).
    void ExpectPredicted(const char* where, int px, int pz) {
        SCOPED_TRACE(where);
        Prediction p;
        Drawn d;
        const auto matches = [&] {
            // Draw goes first: on the main thread its LateUpdate sets the window, visibility and
            // levels that Predict reads.
            d = Draw();
            p = Predict();
            const std::size_t layers = (p.layerDrawn[0] ? 1u : 0u) + (p.layerDrawn[1] ? 1u : 0u);
            // Zero instances must not pass, or an empty scene would agree with an empty
            // prediction. A layer is expected to take one indirect draw however many batches feed
            // it, hence equality for draws but a lower bound for batches.
            return WindowAround(px, pz) && p.instances > 0 && d.instances == p.instances && d.draws == layers &&
                   d.batches >= layers;
        };
        bool ok = matches();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The worker's results may come some frames late, so steps repeat for up to 20 seconds;
        // the main-thread run has just the one try above.
        while (!ok && Worker() && std::chrono::steady_clock::now() < end) {
            engine->Step(1 / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ok = matches();
        }
        EXPECT_TRUE(ok) << "drawn " << d.instances << " in " << d.draws << " draws, predicted " << p.instances;
    }
    // Static because SetUpTestSuite runs without a fixture object.
    static inline std::unique_ptr<Vorex::Testing::TempFolder> folder;
    std::shared_ptr<Platform::Camera> camera;
    std::shared_ptr<SceneObject> object;
    std::shared_ptr<FoliageMagic> grass;
};

TEST_P(GrassWalkTest, DrawnGrassFollowsTheViewerAcrossPatchAndBlockBorders) {
    camera->GetTransform()->SetPosition({100, 2, 100});
    Enable();
    ASSERT_TRUE(grass->m_FoliageData && grass->m_FoliageData->IsValidData());
    for (int step = 0; step < 8; ++step) {
        // x passes the 128 m block border at step 4 (124 to 132) and z at step 6 (125 to 130).
        const float x = 100 + 8.0f * static_cast<float>(step), z = 100 + 5.0f * static_cast<float>(step);
        camera->GetTransform()->SetPosition({x, 2, z});
        // The frustum has to follow the moved camera before patches are culled against it.
        FrustumDetector::Instance().Update();
        if (Worker())
            engine->Step(1 / 60.0f);
        const std::string where = "viewer at " + std::to_string(x) + ", " + std::to_string(z);
        ExpectPredicted(where.c_str(), static_cast<int>(x / 16), static_cast<int>(z / 16));
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, GrassWalkTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Worker" : "MainThread"; });

} // namespace
} // namespace Foliage
