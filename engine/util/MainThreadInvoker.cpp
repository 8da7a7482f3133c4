#include "engine/util/MainThreadInvoker.h"

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"

namespace ElvoraEngine {

std::shared_ptr<MainThreadInvoker> MainThreadInvoker::Instance() {
    if (!_instance || _instance->IsDestroyed()) {
        auto object = Platform::SceneObject::Create(kObjectName);
        _instance = object->AddComponent<MainThreadInvoker>();
    }
    return _instance;
}

void MainThreadInvoker::Invoke(std::function<void()> action) {
    if (!action)
        return;
    // Inside frame n the frame count is n and the call waits for the next frame; between frames the next frame
    // to start is already the one after.
    const Platform::Engine* engine = Platform::Engine::Current();
    const int frame = Platform::Time::FrameCount();
    m_pending.push_back({engine && engine->InFrame() ? frame + 1 : frame, std::move(action)});
}

void MainThreadInvoker::Update() {
    const int frame = Platform::Time::FrameCount();
    std::vector<Pending> due;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->dueFrame <= frame) {
            due.push_back(std::move(*it));
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    // Actions may hand over further actions: those wait for their own next frame.
    for (auto& pending : due)
        pending.action();
}

} // namespace ElvoraEngine
