/*
 * Starts the foliage tick, then hooks two callbacks onto one static sample object: one per frame
 * in the PostLateUpdate phase, one on the engine's quit event. The frame callback turns the first
 * worker's pass counter and the shared render system's counts into a status line. The quit
 * callback takes the frame callback off, then asks the pools and managers what they still hold.
 * Both reach the object through a file-level pointer, which is set before either is registered.
 */
#include "client/app/FoliageSample.h"

#include <cmath>
#include <string>
#include <vector>

#include "client/app/ClientRun.h"
#include "foliage/InstancedTick.h"
#include "foliage/entities/EntitySystem.h"
#include "foliage/entities/LODEntity.h"
#include "foliage/entities/SimpleEntity.h"
#include "foliage/grass/FoliageData.h"
#include "foliage/render/IndirectBatch.h"
#include "foliage/render/InstancedData.h"
#include "foliage/render/RenderBatch.h"
#include "foliage/render/RenderSystem.h"
#include "foliage/runtime/ThreadWorker.h"
#include "platform/engine/Engine.h"
#include "platform/engine/PlayerLoop.h"
#include "platform/engine/Time.h"

namespace Vorex::Client {

namespace {

constexpr const char* kSystemName = "FoliageSample";

struct Sample {
    int systemId = 0;
    // Whole second of the last status line; -1 matches no elapsed time, so the first frame prints.
    long lastSecond = -1;

    // Runs after the foliage tick's step (inserted after it in the same phase).
    void Frame() {
        const long second = static_cast<long>(std::floor(Platform::Time::TimeSinceStart()));
        // At 3.02 and 3.98 the floor is 3 both times, so only the first of these frames prints. A
        // long frame from 3.9 to 5.1 prints once, for 5, and second 4 gets no line.
        if (second == lastSecond)
            return;
        lastSecond = second;
        const Foliage::ThreadWorker* worker = Foliage::ThreadWorkerManager::FirstWorker();
        Foliage::RenderSystem& system = Foliage::RenderSystem::Instance();
        PrintLine("foliage: " + std::to_string(worker ? worker->Passes() : 0) + " worker passes, " +
                  std::to_string(system.BatchCount()) + " batches, " + std::to_string(system.LastDrawCount()) +
                  " draws");
    }

    void Quit() {
        Platform::PlayerLoop::RemoveSystem(systemId);
        // The tick component has shut foliage down by now (behaviours hear the quit first).
        std::vector<std::string> left;
        if (Foliage::ThreadWorkerManager::WorkerCount() != 0)
            left.push_back("the worker");
        // Each pooled type has its own pool instance and is asked separately; one entry in the
        // list stands for all six.
        if (Foliage::DataStructPool<Foliage::RenderBatch>::Instance().FreeCount() != 0 ||
            Foliage::DataStructPool<Foliage::IndirectBatch>::Instance().FreeCount() != 0 ||
            Foliage::DataStructPool<Foliage::RenderDataList>::Instance().FreeCount() != 0 ||
            Foliage::DataStructPool<Foliage::UnInstancingMaterial>::Instance().FreeCount() != 0 ||
            Foliage::DataStructPool<Foliage::SimpleEntity>::Instance().FreeCount() != 0 ||
            Foliage::DataStructPool<Foliage::LODEntity>::Instance().FreeCount() != 0)
            left.push_back("a data-structure pool");
        if (Foliage::FoliageDataFactory::SpareCount() != 0)
            left.push_back("the foliage data blocks");
        if (Foliage::EntitySystem::Instance().IsActive())
            left.push_back("the entity system");
        // Spare textures are counted per edge size; stopping at the first hit keeps the pool from
        // being named twice.
        for (const std::int32_t edge : Foliage::IndirectBatch::m_TextureSize)
            if (Foliage::IndirectTexture::SpareCount(edge) != 0) {
                left.push_back("the indirect texture pool");
                break;
            }
        if (Foliage::IndirectComputeBufferPool::SpareCount() != 0)
            left.push_back("the argument buffer pool");
        if (Foliage::MaterialPair::BrotherCount() != 0)
            left.push_back("the material copies");
        if (left.empty()) {
            PrintLine("foliage: at quit every pool is empty, worker stopped");
            return;
        }
        std::string what = left.front();
        for (std::size_t i = 1; i < left.size(); ++i)
            what += ", " + left[i];
        PrintLine("foliage: at quit " + what + " is left");
    }
};

Sample* g_sample = nullptr;

} // namespace

void StartFoliageSample() {
    if (g_sample)
        return;
    // Static because the callbacks use it long after this function has returned.
    static Sample sample;
    g_sample = &sample;
    // Must come before InsertSystem below, so that the frame callback lands behind the tick's step
    // in the phase.
    Foliage::InstancedTick::Init();
    sample.systemId = Platform::PlayerLoop::InsertSystem(Platform::PlayerLoopPhase::PostLateUpdate, kSystemName,
                                                         [] { g_sample->Frame(); });
    Platform::Engine::quitting.Add([] { g_sample->Quit(); });
}

} // namespace Vorex::Client
