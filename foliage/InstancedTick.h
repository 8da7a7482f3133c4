// foliage/InstancedTick.h
//
// InstancedTick — the once-per-frame driver of the whole foliage subsystem: a component on a scene object of its
// own ("InstancedTick", never saved, not editable, never unloaded, kept across scene loads), made by Init only
// while the application plays and only once. Being made starts one foliage worker. Its frame step runs in the
// player loop's PostLateUpdate phase, after every ordinary update, and does nothing at all while both global
// switches are off; otherwise, in order: the delayed destructions recorded before it, the frame clock, the
// worker's completion pass, the entity update, then the shared render system's draw. Shutdown (its destruction, and the
// application's quit; a second run finds nothing left to do) stops and joins the worker, runs the delayed destructions,
// empties the pools of foliage data blocks, clears the entity system, then empties every cache and pool of the
// subsystem (indirect textures, every data-structure pool of both layers, material copies, spare instanced data,
// argument buffers).
// The entity system and the data-block pools sit in layers above this one: each installs its step here when its
// code is linked (a static registration beside it), so the tick calls them without reaching up.
// FoliageTime — the frame clock as foliage sees it, sampled once per frame step (0 before the first).
// DelayDestroy — engine objects and batches whose release waits for the next frame step on the main thread:
// destroyed objects, and batches cleared and given back to their pool.
// Threads: main thread, except DelayDestroy::Record (any thread, under each list's own lock) and
// FoliageTime::threaddeltatime (the entity update's thread).
#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/engine/Behaviour.h"

namespace Platform {
class Object;
class SceneObject;
} // namespace Platform

namespace Foliage {

class BatchBase;

class FoliageTime {
public:
    static float CurTime() { return time; }
    static float DeltaTime() { return deltatime; }
    static void Update();

    static inline float time = 0;
    static inline float deltatime = 0;
    static inline std::atomic<float> threaddeltatime{0};
};

class DelayDestroy {
public:
    static void Record(std::shared_ptr<Platform::Object> obj);
    static void Record(std::unique_ptr<BatchBase> batch);
    static void Update() { Clear(); }
    static void Clear();
    static std::size_t PendingCount();
};

class InstancedTick : public Platform::Behaviour {
public:
    static constexpr const char* kObjectName = "InstancedTick";

    static void Init();
    static void DestroyTickObject();
    static void Tick();
    // Frame steps that did their work (switches on), since the process began.
    static std::uint64_t Steps() { return s_steps.load(std::memory_order_relaxed); }

    void Awake() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

    static inline std::shared_ptr<Platform::SceneObject> m_gameobject;
    // Installed by the layers above at static initialisation (plain function pointers, so they are set before any
    // dynamic initialiser runs and no reset clears them): the entity system's frame step, run after the worker's
    // completion pass and before the draw; the data-block pools' drain and the entity system's clear at shutdown.
    using Step = void (*)();
    static inline Step EntityStep = nullptr;
    static inline Step DataShutdown = nullptr;
    static inline Step EntityShutdown = nullptr;

private:
    static void Shutdown();
    static inline int s_loopSystem = 0;
    static inline std::atomic<std::uint64_t> s_steps{0};
};

} // namespace Foliage
