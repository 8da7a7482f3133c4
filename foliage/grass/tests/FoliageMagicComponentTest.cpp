/*
 * Checks that the window of visible grass patches follows the main camera, that settings reach the
 * shader globals, and that a setter rebuilds patches just where its change asks for it. A test
 * moves the fixture's camera and then lets the component update: by a direct LateUpdate call
 * outside play, or by engine steps in play, where a worker does the calculation. Results are read
 * back from the visible list, ShaderGlobals and the manager's registry. Tests that build the
 * component on the stack call OnEnable and OnDisable themselves, because no scene object drives
 * it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foliage-camera/TempCameraManager.h"
#include "foliage/grass/FoliageMagic.h"
#include "foliage/grass/FoliageMagicManager.h"
#include "foliage/grass/tests/EngineTest.h"
#include "foliage/runtime/GlobalDefine.h"
#include "platform/engine/Application.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/SystemInfo.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/ShaderGlobals.h"

namespace Foliage {
namespace {

using Platform::ShaderGlobals;
using Platform::Vector3;
using Platform::Vector4;

// Defaults: 500 m, 512 cells, 16 cells a patch: 32 patches of 15.625 m a side.
constexpr float kPatch = 15.625f;

class FoliageMagicComponentTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Outside play the component rebuilds, culls and builds on the calling thread.
        Platform::Application::SetPlaying(false);
        auto viewer = Platform::SceneObject::Create("viewer");
        viewer->SetTag(Platform::Camera::kMainCameraTag);
        camera = viewer->AddComponent<Platform::Camera>();
        // ViewerAt moves this camera, so it has to be the one the window is calculated from.
        TempCameraManager::m_Instance->SetGameViewCamera(camera);
    }
    void TearDown() override {
        // Drops the fixture's reference before the base class tears down, the reverse of the order
        // in SetUp.
        camera.reset();
        EngineTest::TearDown();
    }
    // The viewer at the centre of patch (px, pz), a little above the ground, looking along +z.
    void ViewerAt(float px, float pz) {
        // The half patch keeps the viewer away from patch edges, where rounding could pick the
        // neighbour. ViewerAt(10, 12) gives x = 164.0625 and z = 195.3125.
        camera->GetTransform()->SetPosition({kPatch * (px + 0.5f), 2, kPatch * (pz + 0.5f)});
    }
    // Keyed by (column, row), so a patch listed twice would collapse into one entry and the size
    // counts distinct patches.
    static std::map<std::pair<int, int>, int> Levels(FoliageMagic& grass) {
        std::map<std::pair<int, int>, int> out;
        for (const auto& e : grass.VisibleWindow())
            out[{e.x, e.z}] = e.level;
        return out;
    }
    // The pointers are borrowed from the component. Tests compare them to tell an entity that was
    // kept from one that was remade.
    static std::map<std::pair<int, int>, PatchEntity*> Entities(FoliageMagic& grass) {
        std::map<std::pair<int, int>, PatchEntity*> out;
        grass.ForEachVisible([&](PatchEntity& e) { out[{e.m_PatchX, e.m_PatchY}] = &e; });
        return out;
    }
    // Columns [x0, x1) by rows [z0, z1), nothing else.
    static void ExpectWindow(FoliageMagic& grass, int x0, int x1, int z0, int z1) {
        const auto levels = Levels(grass);
        // Map keys are distinct, so the right count together with the range check below proves
        // that no patch of the rectangle is absent.
        EXPECT_EQ(levels.size(), static_cast<std::size_t>((x1 - x0) * (z1 - z0)));
        for (const auto& [key, level] : levels) {
            EXPECT_TRUE(key.first >= x0 && key.first < x1 && key.second >= z0 && key.second < z1)
                << key.first << "," << key.second;
        }
    }
    // Frames until `condition` holds; the worker runs on its own clock, so this waits (10 s at most) for it.
    bool StepUntil(const std::function<bool()>& condition) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            // A frame is stepped before the condition is tested, so even a condition that already
            // holds costs one frame.
            engine->Step(1 / 60.0f);
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    std::shared_ptr<Platform::Camera> camera;
};

TEST_F(FoliageMagicComponentTest, TheWindowFollowsTheViewerClipsAtTheAreaAndKeepsTheEntitiesThatStay) {
    FoliageMagic grass;
    grass.OnEnable();
    ViewerAt(10, 12);
    grass.LateUpdate();
    // k = ceil(80 / 15.625) + 1 = 7: columns lastX - 7 ... lastX + 6.
    ExpectWindow(grass, 3, 17, 5, 19);
    // Patch 11 touches the viewer's patch 10, a gap of 0 m. Patch 12 leaves one whole patch
    // between, 15.625 m, hence level 1. Patch 13 leaves two, 31.25 m, which is past 30 m, hence
    // level 2.
    const auto levels = Levels(grass);
    struct Ring {
        int x, z, level;
    };
    // Level by the gap of whole patches between entity and viewer: 0 within 10 m, 1 within 30 m, else 2.
    for (const Ring r : {Ring{10, 12, 0}, Ring{11, 13, 0}, Ring{9, 11, 0}, Ring{12, 12, 1}, Ring{12, 14, 1},
                         Ring{13, 12, 2}, Ring{3, 5, 2}})
        EXPECT_EQ(levels.at({r.x, r.z}), r.level) << r.x << "," << r.z;

    const auto before = Entities(grass);
    ViewerAt(11, 12);
    grass.LateUpdate();
    ExpectWindow(grass, 4, 18, 5, 19);
    const auto after = Entities(grass);
    // Columns 4 to 16 are in both windows and must keep their entities. Column 17 is new, so
    // looking it up in `before` would throw.
    for (const auto& [key, entity] : after)
        if (key.first < 17) {
            EXPECT_EQ(entity, before.at(key)) << "an entity that stayed in the window was remade";
        }

    // Unclipped, the window would span -7 to 6 on both axes. Clipping at the area's edge leaves 0
    // to 6.
    ViewerAt(0, 0);
    grass.LateUpdate();
    ExpectWindow(grass, 0, 7, 0, 7);
    grass.OnDisable();
    EXPECT_EQ(grass.VisibleCount(), 0u);
    EXPECT_TRUE(FoliageMagicManager::Instance().FoliageMagics().empty());
}

TEST_F(FoliageMagicComponentTest, LevelOfDetailAndAreaSettingsArePublished) {
    FoliageMagic grass;
    grass.m_FoliageOffset = {-500, 0};
    grass.m_WorldOffset = {-1000, -1000};
    grass.OnEnable();
    // 500 m / 32 patches = 15.625, which a float holds exactly, so comparing with EXPECT_EQ is
    // sound.
    EXPECT_EQ(ShaderGlobals::GetFloat(GlobalDefine::_PatchSize), kPatch);
    EXPECT_EQ(ShaderGlobals::GetVector(GlobalDefine::_LODPercent), (Vector4{1, 0.7f, 0.4f, 1}));
    EXPECT_EQ(ShaderGlobals::GetVector(GlobalDefine::_LODBlend), (Vector4{0.2f, 0.2f, 0.2f, 1}));
    // The last two numbers are the foliage offset while m_BigWorld is false. Once it is true,
    // SetWorldInfo publishes the world offset in their place, as checked below.
    EXPECT_EQ(ShaderGlobals::GetVector(GlobalDefine::_BigWorldInfo), (Vector4{500, 600, -500, 0}));
    // Published distances must rise by at least 1: the first 5 is below 10 and becomes 11, the
    // second becomes 12.
    grass.SetLODDistance({10, 5, 5});
    EXPECT_EQ(ShaderGlobals::GetVector(GlobalDefine::_LODDistance), (Vector4{10, 11, 12, 1}));
    grass.m_BigWorld = true;
    grass.SetWorldInfo();
    EXPECT_EQ(ShaderGlobals::GetVector(GlobalDefine::_BigWorldInfo), (Vector4{500, 600, -1000, -1000}));
    grass.OnDisable();
}

// Every case runs on a new component in two steps: passing the current value must neither write
// the global nor rebuild, and passing a new value must write it and rebuild only where the table
// says so.
TEST_F(FoliageMagicComponentTest, SettersActOnChangeOnlyAndRebuildWhereTheirChangeAsks) {
    struct Case {
        const char* name;
        // With `change` false the lambda hands back the component's present value.
        std::function<void(FoliageMagic&, bool change)> set;
        int global; // -1: none
        bool rebuild;
    };
    const std::vector<Case> cases = {
        {"LODPercentage",
         [](FoliageMagic& g, bool c) {
             g.SetLODPercentage(c ? Vector3{1, 0.5f, 0.2f} : g.m_LODPercentage);
         },
         GlobalDefine::_LODPercent, true},
        {"LODBlend",
         [](FoliageMagic& g, bool c) {
             g.SetLODBlend(c ? Vector3{2, 2, 2} : g.m_LODBlend);
         },
         GlobalDefine::_LODBlend, false},
        {"LODDistance x only",
         [](FoliageMagic& g, bool c) {
             // The last distance stays at 80 because it sets the window's size, and the test
             // expects the window to stay the same.
             g.SetLODDistance(c ? Vector3{12, 30, 80} : g.m_LODDistance);
         },
         GlobalDefine::_LODDistance, true},
        {"WorldOffset",
         [](FoliageMagic& g, bool c) {
             g.SetWorldOffset(c ? Platform::Vector2{3, 4} : g.m_WorldOffset);
         },
         GlobalDefine::_BigWorldInfo, false},
        {"RenderMode", [](FoliageMagic& g, bool c) { g.SetRenderMode(c ? RenderMode::CombinedMesh : g.m_RenderMode); },
         -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FoliageMagic grass;
        // Needed by the WorldOffset case, since _BigWorldInfo carries the world offset only in a
        // big world.
        grass.m_BigWorld = true;
        grass.OnEnable();
        ViewerAt(10, 12);
        grass.LateUpdate();
        const auto window = Entities(grass);
        std::size_t built = 0;
        for (const auto& [key, e] : window)
            built += e->m_Init ? 1u : 0u;
        // With nothing built, the later counts would compare 0 with 0 and prove nothing about a
        // rebuild.
        ASSERT_GT(built, 0u) << "no entity in view was built";
        // Counting writes, not comparing values, also catches a setter that publishes the same
        // value again.
        const int writes = c.global >= 0 ? ShaderGlobals::WriteCount(c.global) : 0;

        c.set(grass, false);
        if (c.global >= 0) {
            EXPECT_EQ(ShaderGlobals::WriteCount(c.global), writes);
        }
        std::size_t stillBuilt = 0;
        for (const auto& [key, e] : window)
            stillBuilt += e->m_Init ? 1u : 0u;
        EXPECT_EQ(stillBuilt, built);

        c.set(grass, true);
        if (c.global >= 0) {
            EXPECT_GT(ShaderGlobals::WriteCount(c.global), writes);
        }
        EXPECT_EQ(Entities(grass), window) << "the window changed";
        std::size_t afterChange = 0;
        for (const auto& [key, e] : window)
            afterChange += e->m_Init ? 1u : 0u;
        // No LateUpdate runs after the setter, so a rebuild shows as entities whose m_Init was
        // cleared and not yet set again.
        EXPECT_EQ(afterChange, c.rebuild ? 0u : built);
        grass.OnDisable();
    }
}

TEST_F(FoliageMagicComponentTest, AWiderViewDistanceWidensTheWindowAtOnce) {
    FoliageMagic grass;
    grass.OnEnable();
    ViewerAt(10, 12);
    grass.LateUpdate();
    // No LateUpdate follows, so the setter itself has to recalculate the window.
    grass.SetLODDistance({10, 30, 160}); // k = ceil(10.24) + 1 = 12
    // Columns -2 to 21 are clipped to 0 to 21, while rows 0 to 23 fit unclipped.
    ExpectWindow(grass, 0, 22, 0, 24);
    grass.SetLODDistance({10, 30, 80});
    ExpectWindow(grass, 3, 17, 5, 19);
    grass.OnDisable();
}

TEST_F(FoliageMagicComponentTest, ADeviceWithoutInstancingDrawsCombinedMeshesAndTheDataNameCarriesANewGuid) {
    Platform::SystemInfo::SetSupportsInstancing(false);
    FoliageMagic grass;
    grass.m_RenderMode = RenderMode::InstancedIndirect;
    grass.OnEnable();
    // OnEnable replaces the requested mode when the device lacks instancing.
    EXPECT_EQ(grass.m_RenderMode, RenderMode::CombinedMesh);
    grass.OnDisable();

    const std::string name = grass.GetFoliageDataName();
    EXPECT_TRUE(std::regex_match(
        name, std::regex("foliagedata_[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.bytes")))
        << name;
    // The name is made once per component and then kept; the next check shows that another
    // component gets a different one.
    EXPECT_EQ(grass.GetFoliageDataName(), name);
    EXPECT_NE(FoliageMagic().GetFoliageDataName(), name);
}

// In asynchronous play the worker rebuilds the window from the main thread's hand-over, while the main thread keeps
// changing the view distance (the setter and the worker's rebuild share the visible-list lock).
TEST_F(FoliageMagicComponentTest, InPlayTheWorkerRebuildsTheWindowWhileTheMainThreadChangesTheViewDistance) {
    // Play mode and processor count are set before the component is added. The assertion below
    // stops the test if the component still does not calculate on a thread.
    Platform::Application::SetPlaying(true);
    Platform::SystemInfo::SetProcessorCount(4);
    auto object = Platform::SceneObject::Create("grass");
    auto grass = object->AddComponent<FoliageMagic>();
    ASSERT_TRUE(grass->IsThreadCalculate());
    ViewerAt(10, 12);
    // k = 7 gives 14 columns by 14 rows, 196 patches.
    ASSERT_TRUE(StepUntil([&] { return Levels(*grass).size() == 196u; }));
    ExpectWindow(*grass, 3, 17, 5, 19);

    ViewerAt(20, 12);
    for (int i = 0; i < 40; ++i) {
        // 40 m gives k = ceil(2.56) + 1 = 4, an 8 by 8 window, so each change resizes the list
        // while the worker may be rebuilding it.
        grass->SetLODDistance({10, 30, i % 2 ? 40.0f : 80.0f});
        engine->Step(1 / 60.0f);
    }
    // The loop ends on i = 39, which leaves 40 m set, so 80 m has to be restored before the final
    // window is checked.
    grass->SetLODDistance({10, 30, 80});
    ASSERT_TRUE(StepUntil([&] {
        const auto levels = Levels(*grass);
        // The size alone cannot tell the windows apart, as the old one also held 196. Patch (26,
        // 18) is the new window's far corner, and (12, 12) lies only in the old one.
        return levels.size() == 196u && levels.contains({26, 18}) && !levels.contains({12, 12});
    }));
    ExpectWindow(*grass, 13, 27, 5, 19);

    // No frame is stepped afterwards, so deactivating must empty the list and clear the flag
    // before it returns.
    object->SetActive(false);
    EXPECT_EQ(grass->VisibleCount(), 0u);
    EXPECT_FALSE(grass->m_IsActive.load());
}

} // namespace
} // namespace Foliage
