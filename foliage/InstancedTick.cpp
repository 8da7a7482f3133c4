/*
 * Runs the foliage system's frame step and holds back the destruction of objects and batches until
 * a set point. Init creates one hidden object whose Awake starts the worker and inserts Tick into
 * the player loop; Shutdown undoes this when the object is destroyed or the application quits.
 * Objects and batches handed to DelayDestroy wait in two locked lists until Clear empties them.
 * The order of steps matters in both Tick and Shutdown, since later steps use what earlier ones
 * have updated or stopped.
 */
#include "foliage/InstancedTick.h"

#include "foliage/render/IndirectBatch.h"
#include "foliage/render/InstancedData.h"
#include "foliage/render/RenderBatch.h"
#include "foliage/render/RenderSystem.h"
#include "foliage/runtime/GlobalDefine.h"
#include "foliage/runtime/ThreadWorker.h"
#include "platform/engine/Application.h"
#include "platform/engine/Object.h"
#include "platform/engine/PlayerLoop.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/process/ProcessReset.h"

namespace Foliage {

namespace {
// Each list has its own lock, so recording an object does not wait for batches being cleared.
struct Delayed {
    std::mutex objectLock; // guards objects
    std::vector<std::shared_ptr<Platform::Object>> objects;
    std::mutex batchLock; // guards batches
    std::vector<std::unique_ptr<BatchBase>> batches;
    Delayed() { objects.reserve(32); }
};
// Built on first use, so it is ready whichever caller comes first, and the language makes that
// first call thread-safe.
Delayed& TheDelayed() {
    static Delayed delayed;
    return delayed;
}
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::Engine, "Foliage.InstancedTick", [] {
        InstancedTick::m_gameobject.reset();
        FoliageTime::time = FoliageTime::deltatime = 0;
        FoliageTime::threaddeltatime = 0;
        Delayed& delayed = TheDelayed();
        // Takes both locks together without risk of deadlock. The lists are simply dropped here:
        // no DestroyImmediate and no recycling, unlike in Clear.
        std::scoped_lock lock(delayed.objectLock, delayed.batchLock);
        delayed.objects.clear();
        delayed.batches.clear();
    });
} // namespace

void FoliageTime::Update() {
    time = static_cast<float>(Platform::Time::TimeSinceStart());
    deltatime = Platform::Time::DeltaTime();
}

void DelayDestroy::Record(std::shared_ptr<Platform::Object> obj) {
    if (!obj)
        return;
    Delayed& delayed = TheDelayed();
    std::lock_guard lock(delayed.objectLock);
    delayed.objects.push_back(std::move(obj));
}

// Takes ownership: the batch stays alive here until Clear or a process reset. Null is ignored.
void DelayDestroy::Record(std::unique_ptr<BatchBase> batch) {
    if (!batch)
        return;
    Delayed& delayed = TheDelayed();
    std::lock_guard lock(delayed.batchLock);
    delayed.batches.push_back(std::move(batch));
}

void DelayDestroy::Clear() {
    Delayed& delayed = TheDelayed();
    {
        std::lock_guard lock(delayed.objectLock);
        // Newest first. The lock is held throughout and is not recursive, so nothing run by
        // DestroyImmediate may record another object.
        for (auto it = delayed.objects.rbegin(); it != delayed.objects.rend(); ++it)
            Platform::Object::DestroyImmediate(*it);
        delayed.objects.clear();
    }
    // Taken only after the object lock is released, so clearing a batch may still record objects;
    // they wait for the next Clear.
    std::lock_guard lock(delayed.batchLock);
    for (auto& batch : delayed.batches) {
        batch->Clear(true);
        // By its class: a batch never keyed still is one.
        if (dynamic_cast<IndirectBatch*>(batch.get()))
            DataStructPool<IndirectBatch>::Instance().Recycle(
                std::unique_ptr<IndirectBatch>(static_cast<IndirectBatch*>(batch.release())));
    }
    delayed.batches.clear();
}

std::size_t DelayDestroy::PendingCount() {
    Delayed& delayed = TheDelayed();
    std::scoped_lock lock(delayed.objectLock, delayed.batchLock);
    return delayed.objects.size() + delayed.batches.size();
}

void InstancedTick::Init() {
    // Outside play mode nothing is created, and a second call keeps the existing object.
    if (!Platform::Application::IsPlaying() || m_gameobject)
        return;
    auto object = Platform::SceneObject::Create(kObjectName);
    m_gameobject = object;
    object->SetHideFlags(static_cast<Platform::HideFlags>(static_cast<int>(Platform::HideFlags::DontSave) |
                                                          static_cast<int>(Platform::HideFlags::NotEditable)));
    Platform::Object::DontDestroyOnLoad(object);
    object->AddComponent<InstancedTick>();
}

void InstancedTick::DestroyTickObject() {
    if (!m_gameobject)
        return;
    Platform::Object::Destroy(m_gameobject);
    m_gameobject.reset();
}

void InstancedTick::Tick() {
    // With every switch off the whole step is skipped, delayed destruction and time included.
    if (!GlobalDebug::AnyEnabled())
        return;
    DelayDestroy::Update();
    // Time is sampled before the worker and entity steps, and rendering comes after both, so it
    // draws the state they leave.
    FoliageTime::Update();
    ThreadWorkerManager::Update();
    if (EntityStep)
        EntityStep();
    RenderSystem::Instance().Render(false);
    // Relaxed order is enough for a plain counter that publishes no other data. Skipped steps are
    // not counted.
    s_steps.fetch_add(1, std::memory_order_relaxed);
}

void InstancedTick::Awake() {
    ThreadWorkerManager::OnInit(1);
    // The player loop belongs to the running engine: each tick object inserts its step into the current one.
    s_loopSystem =
        Platform::PlayerLoop::InsertSystem(Platform::PlayerLoopPhase::PostLateUpdate, kObjectName, [] { Tick(); });
}

void InstancedTick::OnDestroy() {
    Shutdown();
}

void InstancedTick::OnApplicationQuit() {
    Shutdown();
}

// Both quitting and destruction lead here, so it can run twice for one object; the zeroed loop
// handle keeps the step from being removed again.
void InstancedTick::Shutdown() {
    m_gameobject.reset();
    // The step goes first, so no Tick can run once the worker has stopped.
    if (s_loopSystem != 0) {
        Platform::PlayerLoop::RemoveSystem(s_loopSystem);
        s_loopSystem = 0;
    }
    ThreadWorkerManager::OnExit();
    DelayDestroy::Update();
    if (DataShutdown)
        DataShutdown();
    // After the worker has stopped: nothing walks the tree while it is cleared, and the entities it recycles are
    // in their pools before the pools are emptied below.
    if (EntityShutdown)
        EntityShutdown();
    IndirectTexture::Clear();
    DataStructPoolManager::ClearInstance();
    MaterialPair::Clear();
    InstancedDataFactory::Clear();
    IndirectComputeBufferPool::Clear();
}

} // namespace Foliage
