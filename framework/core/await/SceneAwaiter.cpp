#include "framework/core/await/SceneAwaiter.h"

#include "platform/async/AsyncOperation.h"

namespace Vorex::Core {

std::shared_ptr<SceneAwaiter> SceneAwaiter::Create(const std::string& scenePath, Platform::LoadSceneMode mode) {
    auto awaiter = std::shared_ptr<SceneAwaiter>(new SceneAwaiter(scenePath));
    awaiter->Start(mode);
    return awaiter;
}

std::string SceneAwaiter::SceneNameOf(const std::string& scenePath) {
    const std::string extension = kSceneFileExtension;
    if (scenePath.size() <= extension.size() || !scenePath.ends_with(extension))
        return {};
    auto slash = scenePath.find_last_of("/\\");
    auto begin = slash == std::string::npos ? 0 : slash + 1;
    return scenePath.substr(begin, scenePath.size() - extension.size() - begin);
}

void SceneAwaiter::Start(Platform::LoadSceneMode mode) {
    m_sceneName = SceneNameOf(m_ScenePath);
    if (m_sceneName.empty()) {
        MarkCompletedAtOnce();
        return;
    }
    m_Result = Platform::SceneManager::GetSceneByName(m_sceneName);
    if (m_Result && m_Result->IsLoaded()) {
        MarkCompletedAtOnce();
        return;
    }
    m_Result = nullptr;
    StoreInCache(m_ScenePath);
    // The subscription holds the awaiter until its scene arrives (or the engine clears its events).
    auto self = std::static_pointer_cast<SceneAwaiter>(shared_from_this());
    m_loadedSubscription =
        Platform::SceneManager::sceneLoaded.Add([self](Platform::Scene& scene, Platform::LoadSceneMode) {
            if (scene.GetName() == self->m_sceneName)
                self->Finish(&scene);
        });
    auto operation = Platform::SceneManager::LoadSceneAsync(m_sceneName, mode);
    if (!operation) {
        Finish(nullptr); // refused (logged by the engine): nothing will ever arrive
        return;
    }
    // A request the engine ends without loading raises no loaded event; its completion ends the wait instead.
    std::weak_ptr<SceneAwaiter> weak = self;
    operation->OnCompleted([weak](Platform::AsyncOperation&) {
        if (auto awaiter = weak.lock(); awaiter && !awaiter->IsCompleted())
            awaiter->Finish(Platform::SceneManager::GetSceneByName(awaiter->m_sceneName));
    });
}

void SceneAwaiter::Finish(Platform::Scene* scene) {
    auto self = shared_from_this(); // removing the subscription drops its reference
    if (m_loadedSubscription != 0) {
        Platform::SceneManager::sceneLoaded.Remove(m_loadedSubscription);
        m_loadedSubscription = 0;
    }
    m_Result = scene;
    NotifyCompleted();
}

} // namespace Vorex::Core
