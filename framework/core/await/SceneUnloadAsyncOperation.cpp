#include "framework/core/await/SceneUnloadAsyncOperation.h"

#include <algorithm>

#include "platform/async/AsyncOperation.h"
#include "platform/engine/SceneManager.h"

namespace Vorex::Core {

std::shared_ptr<SceneUnloadAsyncOperation> SceneUnloadAsyncOperation::Start(Platform::Scene& scene) {
    auto operation = std::shared_ptr<SceneUnloadAsyncOperation>(new SceneUnloadAsyncOperation(scene));
    operation->Begin();
    return operation;
}

void SceneUnloadAsyncOperation::Begin() {
    // Unloading by name would take another loaded scene of the same name: a scene already gone is done.
    if (!m_Scene->IsLoaded()) {
        isDone = true;
        return;
    }
    // The subscription holds the operation until its scene goes (or the engine clears its events).
    auto self = shared_from_this();
    m_unloadedSubscription = Platform::SceneManager::sceneUnloaded.Add([self](Platform::Scene& scene) {
        if (scene.GetHandle() == self->m_Scene->GetHandle())
            self->Finish();
    });
    auto request = Platform::SceneManager::UnloadSceneAsync(m_Scene->GetName());
    if (!request) {
        Finish(); // refused (logged by the engine)
        return;
    }
    // A request the engine ends without unloading our scene raises no matching event; its completion ends it.
    std::weak_ptr<SceneUnloadAsyncOperation> weak = self;
    request->OnCompleted([weak](Platform::AsyncOperation&) {
        if (auto operation = weak.lock())
            operation->Finish();
    });
}

int SceneUnloadAsyncOperation::AddCompleted(CompletedHandler handler) {
    if (!handler)
        return 0;
    int id;
    {
        std::lock_guard lock(m_completedMutex);
        id = m_nextHandlerId++;
        if (!isDone) {
            completed.emplace_back(id, std::move(handler));
            return id;
        }
    }
    handler(*this);
    return id;
}

bool SceneUnloadAsyncOperation::RemoveCompleted(int id) {
    std::lock_guard lock(m_completedMutex);
    return std::erase_if(completed, [id](const auto& entry) { return entry.first == id; }) > 0;
}

void SceneUnloadAsyncOperation::Finish() {
    if (isDone)
        return;
    auto self = shared_from_this(); // removing the subscription drops its reference
    if (m_unloadedSubscription != 0) {
        Platform::SceneManager::sceneUnloaded.Remove(m_unloadedSubscription);
        m_unloadedSubscription = 0;
    }
    std::vector<std::pair<int, CompletedHandler>> handlers;
    {
        std::lock_guard lock(m_completedMutex);
        handlers.swap(completed);
        isDone = true;
    }
    for (auto& [id, handler] : handlers)
        handler(*this);
}

} // namespace Vorex::Core
