/*
 * Drives the tick object through the engine's own frame loop and checks what one step does, in
 * which order, and what shutdown leaves behind. The first fixture registers records and jobs by
 * hand and reads counters, clock and recorded draws after engine->Step; the second runs the same
 * step with the entity system attached. Tests that wait on a job need a fixed sequence: the tick
 * must exist so that there is a worker, the job is queued, WaitUntil holds until it reaches the
 * apply stage, and only then may Step run.
 */
#include "foliage/InstancedTick.h"

#include <gtest/gtest.h>

#include "foliage/entities/EntitySpawn.h"
#include "foliage/entities/SimpleEntity.h"
#include "foliage/entities/tests/EntityFixture.h"
#include "foliage/grass/FoliageData.h"
#include "foliage/render/IndirectBatch.h"
#include "foliage/render/InstancedData.h"
#include "foliage/render/RenderBatch.h"
#include "foliage/render/RenderData.h"
#include "foliage/render/RenderSystem.h"
#include "foliage/runtime/GlobalDefine.h"
#include "foliage/runtime/ThreadWorker.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/testing/FreshProcess.h"
#include "platform/testing/WaitUntil.h"

namespace Foliage {
namespace {

using Vorex::Testing::WaitUntil;

// A behaviour that registers a record in its LateUpdate: the tick, after every update, draws it that frame.
struct LateRegistrar : Platform::Behaviour {
    RenderData_Single record;
    std::shared_ptr<Platform::Mesh> mesh = std::make_shared<Platform::Mesh>();
    std::shared_ptr<Platform::Material> material = std::make_shared<Platform::Material>();
    void LateUpdate() override {
        // An index of -1 means not registered yet, so later frames skip the call and the record is
        // added once. Taking it out again is left to the test.
        if (record.m_Index == -1)
            RenderSystem::Instance().AddRenderer(mesh, material, record, 0, 0, Platform::ShadowCastingMode::On, true,
                                                 Platform::LightProbeUsage::BlendProbes);
    }
};

class InstancedTickTest : public ::testing::Test {
protected:
    // The reset comes first, so that the engine and the camera are built on fresh process state
    // and nothing from an earlier test is counted.
    void SetUp() override {
        Vorex::Testing::FreshProcess();
        engine = std::make_unique<Platform::Engine>();
        auto viewer = Platform::SceneObject::Create("viewer");
        viewer->SetTag(Platform::Camera::kMainCameraTag);
        viewer->AddComponent<Platform::Camera>();
    }
    // The engine goes before the reset, so whatever its destruction runs still finds the state it
    // was working with.
    void TearDown() override {
        engine.reset();
        Vorex::Testing::FreshProcess();
    }
    std::unique_ptr<Platform::Engine> engine;
};

// Init is called three times: while not playing it must make neither object nor worker, the first
// call while playing makes both, and the next must keep the same object and a single worker.
TEST_F(InstancedTickTest, OnlyWhilePlayingAndOnlyOnce) {
    Platform::Application::SetPlaying(false);
    InstancedTick::Init();
    EXPECT_FALSE(InstancedTick::m_gameobject);
    EXPECT_EQ(0u, ThreadWorkerManager::WorkerCount());
    Platform::Application::SetPlaying(true);
    InstancedTick::Init();
    auto object = InstancedTick::m_gameobject;
    ASSERT_TRUE(object);
    InstancedTick::Init();
    EXPECT_EQ(object, InstancedTick::m_gameobject);
    EXPECT_EQ(InstancedTick::kObjectName, object->GetName());
    EXPECT_TRUE(object->GetComponent<InstancedTick>());
    // Compared as whole integers, so an extra flag fails the test just as a missing one does.
    const int flags = static_cast<int>(object->GetHideFlags());
    EXPECT_EQ(static_cast<int>(Platform::HideFlags::DontSave) | static_cast<int>(Platform::HideFlags::NotEditable),
              flags);
    EXPECT_EQ(1u, ThreadWorkerManager::WorkerCount());
}

TEST_F(InstancedTickTest, TheStepRunsAfterEveryUpdateInItsOrder) {
    InstancedTick::Init();
    // Created after the tick object, so a tick that merely ran in creation order could reach its
    // draw before this LateUpdate has registered the record.
    auto registrar = Platform::SceneObject::Create("producer")->AddComponent<LateRegistrar>();
    std::vector<std::string> order;
    auto job = std::make_shared<ThreadJob>();
    job->Apply = [&](const std::shared_ptr<void>&) {
        // std::to_string prints six decimals, so a step of 0.25 reads 0.250000. Finding that text
        // shows the foliage clock was already set for this frame when the job was applied.
        order.push_back("apply, clock at " + std::to_string(FoliageTime::DeltaTime()));
        // Recorded inside the step, after its release pass: released at the start of the next step.
        DelayDestroy::Record(std::make_shared<Platform::Material>());
    };
    ThreadWorkerManager::AddThreadJob(job);
    // The worker thread brings the job to this stage in its own time. Without the wait, Step could
    // run too early and leave the order list empty.
    ASSERT_TRUE(WaitUntil([&] { return job->GetStage() == Stage::apply; }));
    Platform::Graphics::BeginFrame();
    engine->Step(0.25f);
    // Comparing the whole vector also proves that Apply ran exactly once.
    EXPECT_EQ(std::vector<std::string>{"apply, clock at 0.250000"}, order);
    EXPECT_EQ(1u, Platform::Graphics::Recording().plain.size()); // registered in LateUpdate, drawn that frame
    EXPECT_FLOAT_EQ(static_cast<float>(Platform::Time::TimeSinceStart()), FoliageTime::CurTime());
    EXPECT_EQ(1u, DelayDestroy::PendingCount());
    engine->Step(0.25f);
    EXPECT_EQ(0u, DelayDestroy::PendingCount());
    // The record is a member of the component, so it is taken out of the render system while the
    // component still exists.
    RenderSystem::Instance().RemoveRenderer(registrar->record);
}

// Turning one switch back on is enough: the second step then releases the material, applies the
// job and draws the record that the first step held back.
TEST_F(InstancedTickTest, WithBothSwitchesOffTheStepDoesNothing) {
    InstancedTick::Init();
    auto registrar = Platform::SceneObject::Create("producer")->AddComponent<LateRegistrar>();
    auto kept = std::make_shared<Platform::Material>();
    DelayDestroy::Record(kept);
    DelayDestroy::Record(std::shared_ptr<Platform::Object>()); // never recorded
    EXPECT_EQ(1u, DelayDestroy::PendingCount());
    bool applied = false;
    auto job = std::make_shared<ThreadJob>();
    job->Apply = [&](const std::shared_ptr<void>&) { applied = true; };
    ThreadWorkerManager::AddThreadJob(job);
    ASSERT_TRUE(WaitUntil([&] { return job->GetStage() == Stage::apply; }));
    GlobalDebug::SetFoliage_Enable(false);
    GlobalDebug::SetTree_Enable(false);
    Platform::Graphics::BeginFrame();
    engine->Step(0.5f);
    EXPECT_FALSE(kept->IsDestroyed());
    EXPECT_FALSE(applied);
    // Zero and not 0.5, because a skipped step does not advance the foliage clock either.
    EXPECT_EQ(0.0f, FoliageTime::DeltaTime());
    EXPECT_TRUE(Platform::Graphics::Recording().plain.empty());
    GlobalDebug::SetTree_Enable(true);
    engine->Step(0.5f);
    EXPECT_TRUE(kept->IsDestroyed());
    EXPECT_TRUE(applied);
    EXPECT_EQ(1u, Platform::Graphics::Recording().plain.size());
    RenderSystem::Instance().RemoveRenderer(registrar->record);
}

TEST_F(InstancedTickTest, DelayedBatchesAreClearedAtTheNextStepAndIndirectOnesGoBackToTheirPool) {
    // Drops the existing pools, so the free counts at the end come from this test alone.
    DataStructPoolManager::ClearInstance();
    InstancedTick::Init();
    RenderDataIndirect record;
    // A value other than the default, so that the zero expected after the step shows the record
    // was really reset.
    record.m_ValidNum = 3;
    auto indirect = std::make_unique<IndirectBatch>();
    // The raw pointer is taken while the unique_ptr still owns the batch; ownership then moves to
    // DelayDestroy. The record must outlive the step, because clearing the batch writes back into
    // it.
    record.m_RenderBatch = indirect.get();
    indirect->AddInstanceData(record);
    DelayDestroy::Record(std::move(indirect));
    DelayDestroy::Record(std::make_unique<RenderBatch>());
    EXPECT_EQ(2u, DelayDestroy::PendingCount());
    engine->Step(0.1f);
    EXPECT_EQ(0u, DelayDestroy::PendingCount());
    EXPECT_EQ(-1, record.m_Index);
    EXPECT_EQ(nullptr, record.m_RenderBatch);
    EXPECT_EQ(0, record.m_ValidNum);
    EXPECT_EQ(1u, DataStructPool<IndirectBatch>::Instance().FreeCount());
    EXPECT_EQ(0u, DataStructPool<RenderBatch>::Instance().FreeCount()); // only the indirect kind is pooled here
}

TEST_F(InstancedTickTest, QuitThenDestructionShutsDownTwiceAndLeavesEveryPoolEmpty) {
    DataStructPoolManager::ClearInstance();
    InstancedTick::Init();
    // Copied because Quit clears m_gameobject, and the test still needs the object to destroy it
    // afterwards.
    auto object = InstancedTick::m_gameobject;
    ASSERT_TRUE(ThreadWorkerManager::FirstWorker());
    // Something in each cache the shutdown empties.
    RenderData_Single record;
    auto mesh = std::make_shared<Platform::Mesh>();
    auto material = std::make_shared<Platform::Material>();
    ASSERT_TRUE(RenderSystem::Instance().AddRenderer(mesh, material, record, 0, 0, Platform::ShadowCastingMode::On,
                                                     true, Platform::LightProbeUsage::BlendProbes));
    RenderSystem::Instance().Render(true);
    // Checked before the shutdown, so that the zero at the end shows something was emptied and not
    // that the cache was never filled.
    EXPECT_EQ(1u, MaterialPair::BrotherCount());
    RenderSystem::Instance().RemoveRenderer(record); // the batch goes back to its pool
    EXPECT_EQ(1u, DataStructPool<RenderBatch>::Instance().FreeCount());
    // Taken and given straight back, so each cache holds a spare before Quit. The 32 has to match
    // in GetTexture, Recycle and SpareCount, since spares are counted per value.
    IndirectTexture::Recycle(IndirectTexture::GetTexture(32), 32);
    IndirectComputeBufferPool::Recycle(IndirectComputeBufferPool::GetComputeBuffer());

    engine->Quit();
    EXPECT_FALSE(InstancedTick::m_gameobject);
    EXPECT_EQ(0u, ThreadWorkerManager::WorkerCount());
    Platform::Object::DestroyImmediate(object); // the component's destruction: the same steps again
    EXPECT_EQ(0u, ThreadWorkerManager::WorkerCount());
    // The pools are read only now, so the zeros cover both shutdown passes, including anything the
    // second might have given back.
    EXPECT_EQ(0u, DataStructPool<RenderBatch>::Instance().FreeCount());
    EXPECT_EQ(0u, DataStructPool<RenderDataList>::Instance().FreeCount());
    EXPECT_EQ(0u, MaterialPair::BrotherCount());
    EXPECT_EQ(0u, IndirectTexture::SpareCount(32));
    EXPECT_EQ(0u, IndirectComputeBufferPool::SpareCount());
}

// The tick over the real entity system and data-block pools (installed by their layers, above the tick's).
class TickStepsTest : public EntityFixture {
protected:
    // Plain draws of the simple template's one part.
    static std::size_t PartDraws() {
        std::size_t n = 0;
        // Draws without a mesh or with another mesh add nothing, so other content in the recording
        // does not disturb the count.
        for (const auto& draw : Platform::Graphics::Recording().plain)
            n += draw.mesh && draw.mesh->GetName() == "part0-mesh" ? 1 : 0;
        return n;
    }
    // Bound when the fixture object is constructed, which is before SetUp, so it relies on
    // Instance() giving the same object for the whole test.
    EntitySystem& system = EntitySystem::Instance();
};

// The worker's completion pass, then the entity update, then the draw: an entity a job's main-thread step adds is
// culled, shown and drawn in the same frame, and the entity update sees this frame's clock.
TEST_F(TickStepsTest, AnEntityAddedByAJobsApplyIsShownAndDrawnInThatFrame) {
    system.Init({0, 0, 0}, {1024, 1024, 1024}, false); // synchronous entity updates; makes the tick
    ASSERT_TRUE(InstancedTick::m_gameobject);
    auto asset = SimpleTemplate();
    // Filled by AddEntity inside Apply, so it stays null until the step has run the job.
    Entity* entity = nullptr;
    auto job = std::make_shared<ThreadJob>();
    job->Apply = [&](const std::shared_ptr<void>&) {
        // At z 40 the entity is in front of the camera; once the camera moves to z 100 further
        // down, it is behind.
        system.AddEntity(asset, TreeData{{0, 0, 40}, {}, {1, 1, 1}, nullptr, nullptr}, entity);
    };
    ThreadWorkerManager::AddThreadJob(job);
    ASSERT_TRUE(WaitUntil([&] { return job->GetStage() == Stage::apply; }));
    Platform::Graphics::BeginFrame();
    engine->Step(0.25f);
    ASSERT_NE(nullptr, entity);
    EXPECT_TRUE(entity->IsShow());
    EXPECT_EQ(1u, PartDraws());
    EXPECT_FLOAT_EQ(static_cast<float>(Platform::Time::TimeSinceStart()), system.View().curTime);
    EXPECT_FLOAT_EQ(0.25f, system.View().deltaTime);

    // Starts a second recording, so the draw from the first frame is not counted again.
    Platform::Graphics::BeginFrame();
    GlobalDebug::SetTree_Enable(false);
    GlobalDebug::SetFoliage_Enable(false);
    cameraTransform->SetPosition({0, 0, 100}); // the entity is now behind the camera
    engine->Step(0.25f);
    EXPECT_TRUE(entity->IsShow()) << "no entity update with both switches off";
    // Nothing is drawn although the entity still counts as shown, because the draw is skipped
    // together with the entity update.
    EXPECT_EQ(0u, PartDraws());
}

// Shutdown stops the worker, drains the data-block pools, clears the entity system (recycling its entities) and
// only then empties the object pools, so nothing the clear gave back is left in them.
TEST_F(TickStepsTest, ShutdownDrainsTheDataBlocksAndClearsTheEntitiesBeforeThePoolsAreEmptied) {
    system.Init({0, 0, 0}, {1024, 1024, 1024}, true);
    Entity* entity = nullptr;
    ASSERT_TRUE(system.AddEntity(SimpleTemplate(), TreeData{{0, 0, 40}, {}, {1, 1, 1}, nullptr, nullptr}, entity));
    // Each block goes straight back, leaving one spare of each kind. That makes the two asserted
    // below, which the shutdown has to bring to zero.
    FoliageDataFactory::FreeBasicsData(FoliageDataFactory::GetBasicsData(4, 16));
    FoliageDataFactory::FreeDetialData(FoliageDataFactory::GetDetailData(2, 8));
    ASSERT_EQ(2u, FoliageDataFactory::SpareCount());
    engine->Quit();
    EXPECT_EQ(0u, ThreadWorkerManager::WorkerCount());
    EXPECT_EQ(0u, FoliageDataFactory::SpareCount());
    EXPECT_FALSE(system.IsActive());
    EXPECT_EQ(nullptr, system.QuadTree());
    // One entity was live at Quit, so emptying this pool before the entity system was cleared
    // would leave a count of one here.
    EXPECT_EQ(0u, DataStructPool<SimpleEntity>::Instance().FreeCount());
}

} // namespace
} // namespace Foliage
