/*
 * Drives the engine layer's frame step and its teardown from one component. Update leads to Tick,
 * while OnDestroy and OnApplicationQuit both lead to ShutdownLayer.
 */
#include "engine/core/ElvoraEngineTick.h"

#include "engine/core/ElvoraThread.h"
#include "engine/core/Time.h"
#include "engine/render/DataStructPool.h"
#include "engine/render/RenderSystem.h"
#include "platform/engine/Application.h"
#include "platform/engine/Object.h"

namespace ElvoraEngine {

std::shared_ptr<ElvoraEngineTick> ElvoraEngineTick::Instance() {
    // While playing, a call after shutdown makes a new object and starts the worker again.
    if (!m_Instance)
        Init();
    return m_Instance;
}

void ElvoraEngineTick::Init() {
    if (!Platform::Application::IsPlaying())
        return;
    if (!m_sceneobject) {
        auto object = Platform::SceneObject::Create(kObjectName);
        m_Instance = object->AddComponent<ElvoraEngineTick>();
        m_sceneobject = object;
    }
    ElvoraThread::Instance().Start();
}

void ElvoraEngineTick::Tick() {
    // The clock goes first so the step sees this frame's time.
    Time::Update();
    if (s_TickStep)
        s_TickStep();
}

void ElvoraEngineTick::DestroyTickObject() {
    if (m_sceneobject) {
        // The local copy keeps the object alive when OnDestroy resets the static during
        // destruction.
        auto object = m_sceneobject;
        Platform::Object::DestroyImmediate(object);
    }
    m_sceneobject.reset();
    m_Instance.reset();
}

void ElvoraEngineTick::Update() {
    if (m_TickBySelf)
        Tick();
}

void ElvoraEngineTick::OnDestroy() {
    ShutdownLayer();
}

void ElvoraEngineTick::OnApplicationQuit() {
    ShutdownLayer();
}

void ElvoraEngineTick::ShutdownLayer() {
    // Quit and destroy can both arrive; the second must not tear down a newer instance's layer.
    if (m_shutDown)
        return;
    m_shutDown = true;
    m_sceneobject.reset();
    m_Instance.reset();
    RenderSystem::Instance().Clear();
    ElvoraThread::Instance().Shutdown();
    DataStructPoolManager::ClearInstance();
    MaterialPair::Clear();
}

} // namespace ElvoraEngine
