/*
 * Runs batch changes on the worker while the main thread keeps drawing the same render system.
 * Forty queued rounds add and remove alternate records, and the main thread renders frames until
 * the round counter reaches forty. Only after the worker has stopped are the batches and record
 * indices read directly.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "engine/core/ElvoraThread.h"
#include "engine/core/tests/WorkerFixture.h"
#include "engine/render/RenderSystem.h"
#include "platform/engine/Engine.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

namespace {

using namespace ElvoraEngine;

// What the worker changes: records added and removed in rounds, as culling updates would.
struct Scene {
    RenderSystem system;
    RendererKey key{std::make_shared<Platform::Mesh>(), std::make_shared<Platform::Material>()};
    std::vector<RenderData_Single> records = std::vector<RenderData_Single>(1500);
    std::atomic<int> rounds{0};

    void Fun_Round(const CommandObject&, CommandParameters parameters) {
        const bool odd = parameters.m_CustomUintData % 2 == 1;
        for (std::size_t i = 0; i < records.size(); ++i) {
            // Odd rounds add records 1, 3, 5 and so on and remove the even ones; even rounds do
            // the reverse. Round 1 therefore also removes records that were never added.
            if ((i % 2 == 1) == odd)
                system.AddRenderer(key, records[i]);
            else
                system.RemoveRenderer(records[i]);
        }
        // Pairs with the acquire load in the wait: a main thread that reads 40 also sees the
        // record changes of those rounds.
        rounds.fetch_add(1, std::memory_order_release);
    }
};

TEST(WorkerAndRenderSystem, TheWorkerChangesBatchesWhileTheMainThreadDraws) {
    Platform::Engine engine;
    ElvoraThread::Instance().Start();
    Scene scene;
    constexpr int kRounds = 40;
    for (std::uint32_t round = 1; round <= kRounds; ++round) {
        CommandParameters parameters;
        parameters.m_CustomUintData = round;
        // Queued with false so that no round replaces an earlier one; the wait needs all 40 to
        // run.
        ElvoraThread::Instance().EnqueueCommand(CommandFuntion::Bind<&Scene::Fun_Round>(&scene), parameters, false);
    }
    std::int64_t drawnInstances = 0;
    ASSERT_TRUE(Vorex::Testing::WaitUntil([&] {
        Platform::Graphics::BeginFrame();
        scene.system.Render(true);
        for (const auto& draw : Platform::Graphics::Recording().instanced) {
            EXPECT_LE(draw.count, 1023);
            drawnInstances += draw.count;
        }
        return scene.rounds.load(std::memory_order_acquire) == kRounds;
    }));
    ASSERT_TRUE(EngineTesting::StopWorker());
    // The last round (even) left the even records in: 750 of them, slots dense in batches of 1023 at most.
    int total = 0;
    for (const auto& batch : scene.system.GetRenderBatchList()) {
        for (int slot = 0; slot < batch->GetInstanceCount(); ++slot)
            EXPECT_EQ(slot, batch->RecordList()->items[static_cast<std::size_t>(slot)]->Index());
        total += batch->GetInstanceCount();
    }
    EXPECT_EQ(750, total);
    for (std::size_t i = 0; i < scene.records.size(); ++i)
        EXPECT_EQ(i % 2 == 0, scene.records[i].Index() != -1) << i;
    // How much was drawn depends on how the two threads interleave, so no minimum is expected.
    EXPECT_GE(drawnInstances, 0);
    Platform::Graphics::BeginFrame();
}

} // namespace
