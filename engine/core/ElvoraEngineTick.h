// engine/core/ElvoraEngineTick.h
//
// ElvoraEngineTick — the engine layer's one per-frame entry point: a component on a scene object of its own
// ("ElvoraEngineTick"). Init (called at every world initialisation) makes the object once while the game runs and
// starts the worker (a worker that is already alive keeps running). Tick copies the frame clock and runs the
// actor manager's step (which installs itself as the tick's step, being a layer above); the component
// ticks itself each frame while m_TickBySelf holds. When the component is destroyed, or the application quits,
// it shuts the layer down in this order: both statics cleared, the shared render system cleared, the worker told
// to stop (what is queued ahead still runs on it), every data-structure pool emptied, the brother materials
// destroyed. In edit mode (the engine not playing) Init makes nothing and Instance answers null.
// Threads: main thread only.
#pragma once
#include <memory>

#include "platform/engine/Behaviour.h"
#include "platform/engine/SceneObject.h"

namespace ElvoraEngine {

class ElvoraEngineTick : public Platform::Behaviour {
public:
    static constexpr const char* kObjectName = "ElvoraEngineTick";

    static std::shared_ptr<ElvoraEngineTick> Instance();
    static void Init();
    static void Tick();
    static void LateTick() {}
    static void DestroyTickObject();

    bool TickBySelf() const { return m_TickBySelfProperty; }
    // Kept apart from m_TickBySelf, which alone decides whether the component ticks itself.
    void SetTickBySelf(bool value) { m_TickBySelfProperty = value; }

    void Update() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

    static inline std::shared_ptr<Platform::SceneObject> m_sceneobject;
    static inline std::shared_ptr<ElvoraEngineTick> m_Instance;
    // The per-frame step of the layer above (the actor manager's Update), or none.
    static inline void (*s_TickStep)() = nullptr;
    bool m_TickBySelf = true;

private:
    void ShutdownLayer();
    bool m_TickBySelfProperty = false;
    bool m_shutDown = false;
};

} // namespace ElvoraEngine
