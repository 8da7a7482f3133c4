/*
 * Takes the engine layer from Init to teardown, with a platform engine alive in each test. One
 * case fills the render system, a pool and the worker's queue before destroying the tick object;
 * the others quit the application or stay in edit mode. The layer's state is static and outlives a
 * test, so the cases that start the worker wait for its exit, and changed settings are put back.
 */
#include "engine/core/ElvoraEngineTick.h"

#include <gtest/gtest.h>

#include "engine/core/ElvoraThread.h"
#include "engine/core/Time.h"
#include "engine/core/tests/WorkerFixture.h"
#include "engine/render/DataStructPool.h"
#include "engine/render/RenderDefine.h"
#include "engine/render/RenderSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

namespace {

using namespace ElvoraEngine;
using EngineTesting::Handlers;

struct Spare {};

TEST(ElvoraEngineTick, InitMakesOneObjectAndDestroyingItShutsTheLayerDownInOrder) {
    Platform::Engine engine;
    ElvoraEngineTick::Init();
    auto tick = ElvoraEngineTick::m_Instance;
    ASSERT_TRUE(tick);
    ElvoraEngineTick::Init(); // a second world: the same object, the same worker
    EXPECT_EQ(tick, ElvoraEngineTick::Instance());
    EXPECT_EQ(ElvoraEngineTick::kObjectName, ElvoraEngineTick::m_sceneobject->GetName());
    EXPECT_TRUE(ElvoraThread::Instance().IsWorkerAlive());

    engine.Step(0.25f);
    engine.Step(0.25f);
    EXPECT_FLOAT_EQ(0.25f, Time::DeltaTime());
    EXPECT_FLOAT_EQ(static_cast<float>(Platform::Time::TimeSinceStart()), Time::CurTime());
    // Two steps of 0.25 were made, so the copied time must lie beyond one step.
    EXPECT_GT(Time::CurTime(), 0.25f);

    // Something in each thing the shutdown clears.
    RenderDefine::SetInstancedCombine(4);
    RenderData_Single record;
    RendererKey key{std::make_shared<Platform::Mesh>(), std::make_shared<Platform::Material>()};
    ASSERT_TRUE(RenderSystem::Instance().AddRenderer(key, record));
    RenderSystem::Instance().Render(true);
    EXPECT_EQ(1u, RenderSystem::Instance().Pairs().BrotherCount());
    DataStructPool<Spare>::Instance().Recycle(std::make_unique<Spare>());
    Handlers handlers;
    ElvoraThread::Instance().EnqueueCommand(handlers.Hold(), nullptr, false);
    ASSERT_TRUE(handlers.gate.WaitEntered());
    ElvoraThread::Instance().EnqueueCommand(handlers.Record(), Handlers::Named("queued before"), false);

    // The worker is still held here and the gate opens only further down, so teardown must return
    // without joining it; a join would hang the test.
    ElvoraEngineTick::DestroyTickObject();
    EXPECT_FALSE(ElvoraEngineTick::m_Instance);
    EXPECT_FALSE(ElvoraEngineTick::m_sceneobject);
    EXPECT_EQ(-1, record.Index());
    EXPECT_EQ(0u, RenderSystem::Instance().GetRenderBatchList().size());
    EXPECT_EQ(0u, DataStructPool<Spare>::Instance().FreeCount());
    EXPECT_EQ(0u, RenderSystem::Instance().Pairs().BrotherCount());
    EXPECT_EQ(-1, ElvoraThread::MainThreadID());
    // The queued commands point at the local handlers, so the worker has to finish them and exit
    // before this scope ends.
    handlers.gate.Open();
    ASSERT_TRUE(handlers.journal.WaitFor("queued before")); // ahead of the stop signal: still runs
    ASSERT_TRUE(Vorex::Testing::WaitUntil([] { return !ElvoraThread::Instance().IsWorkerAlive(); }));
    RenderDefine::SetInstancedCombine(0);
    Platform::Graphics::BeginFrame();
}

TEST(ElvoraEngineTick, TheApplicationQuittingShutsTheLayerDownToo) {
    Platform::Engine engine;
    ElvoraEngineTick::Init();
    ASSERT_TRUE(ElvoraThread::Instance().IsWorkerAlive());
    // Quit tears the layer down before it returns, as the instance is checked at once; only the
    // worker's exit is waited for.
    engine.Quit();
    EXPECT_FALSE(ElvoraEngineTick::m_Instance);
    ASSERT_TRUE(Vorex::Testing::WaitUntil([] { return !ElvoraThread::Instance().IsWorkerAlive(); }));
}

TEST(ElvoraEngineTick, InEditModeNothingIsMadeAndNoWorkerStarts) {
    Platform::Engine engine;
    Platform::Application::SetPlaying(false);
    ElvoraEngineTick::Init();
    // EXPECT carries on after a failure, so the play flag is still restored below; an ASSERT would
    // return first.
    EXPECT_FALSE(ElvoraEngineTick::Instance());
    EXPECT_FALSE(ElvoraEngineTick::m_sceneobject);
    EXPECT_FALSE(ElvoraThread::Instance().IsWorkerAlive());
    Platform::Application::SetPlaying(true);
}

} // namespace
