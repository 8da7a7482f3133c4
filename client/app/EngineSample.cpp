#include "client/app/EngineSample.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client/app/ActorSample.h"
#include "client/app/ClientRun.h"
#include "engine/core/ElvoraEngineTick.h"
#include "engine/core/ElvoraThread.h"
#include "engine/render/RenderSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/PlayerLoop.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

namespace Vorex::Client {

namespace {

constexpr const char* kSystemName = "ElvoraEngineTick";
// Two keys: 1100 records of the first (a full batch of 1023 and one of 77) and 400 of the second.
constexpr int kFirstKeyRecords = 1100;
constexpr int kSecondKeyRecords = 400;
constexpr auto kWorkerStopWait = std::chrono::seconds(10);

struct Sample {
    ElvoraEngine::RendererKey first{std::make_shared<Platform::Mesh>("sample tree"),
                                    std::make_shared<Platform::Material>("Standard", "sample bark")};
    ElvoraEngine::RendererKey second{std::make_shared<Platform::Mesh>("sample rock"),
                                     std::make_shared<Platform::Material>("Standard", "sample stone")};
    std::vector<ElvoraEngine::RenderData_Single> records =
        std::vector<ElvoraEngine::RenderData_Single>(kFirstKeyRecords + kSecondKeyRecords);
    int systemId = 0;
    bool reported = false;

    // On the worker: the records become visible, as a culling update would make them.
    void Fun_AddRecords(const ElvoraEngine::CommandObject&, ElvoraEngine::CommandParameters) {
        ElvoraEngine::ElvoraThread::CheckChildThreadCall();
        for (std::size_t i = 0; i < records.size(); ++i) {
            records[i].m_Matrix =
                Platform::Matrix4x4::Translate({static_cast<float>(i % 40), 0, static_cast<float>(i / 40)});
            ElvoraEngine::RenderSystem::Instance().AddRenderer(i < kFirstKeyRecords ? first : second, records[i]);
        }
    }

    void Frame() {
        ElvoraEngine::ElvoraEngineTick::Tick();
        Platform::Graphics::BeginFrame();
        ElvoraEngine::RenderSystem::Instance().Render(true);
        const auto& drawn = Platform::Graphics::Recording();
        const std::int64_t instances = drawn.InstanceCount() + static_cast<std::int64_t>(drawn.plain.size());
        if (!reported && instances == static_cast<std::int64_t>(records.size())) {
            reported = true;
            PrintLine("engine: " + std::to_string(drawn.instanced.size() + drawn.plain.size()) + " batches, " +
                      std::to_string(instances) + " instances");
            ActorSample::Start(); // the actors draw from the next frame on, after the records' line
        } else if (reported) {
            ActorSample::Frame();
        }
    }

    void Quit() {
        Platform::PlayerLoop::RemoveSystem(systemId);
        // The tick component has shut the layer down by now (behaviours hear the quit first).
        const auto deadline = std::chrono::steady_clock::now() + kWorkerStopWait;
        while (ElvoraEngine::ElvoraThread::Instance().IsWorkerAlive() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        PrintLine(ElvoraEngine::ElvoraThread::Instance().IsWorkerAlive() ? "engine: the worker did not stop"
                                                                         : "engine: worker stopped");
        ActorSample::Quit();
    }
};

Sample* g_sample = nullptr;

} // namespace

void StartEngineSample() {
    if (g_sample)
        return;
    static Sample sample; // lives for the process: the render system points at its records until quit
    g_sample = &sample;
    ElvoraEngine::ElvoraEngineTick::Init();
    if (auto tick = ElvoraEngine::ElvoraEngineTick::Instance())
        tick->m_TickBySelf = false; // the player-loop system below ticks it
    sample.systemId =
        Platform::PlayerLoop::InsertSystem(Platform::PlayerLoopPhase::Update, kSystemName, [] { g_sample->Frame(); });
    Platform::Engine::quitting.Add([] { g_sample->Quit(); });
    ElvoraEngine::ElvoraThread::Instance().EnqueueCommand(
        ElvoraEngine::CommandFuntion::Bind<&Sample::Fun_AddRecords>(&sample), nullptr, false);
}

} // namespace Vorex::Client
