// framework/core/await/SceneAwaiter.h
//
// SceneAwaiter — loads a scene by its path unless it is loaded already, and completes when it is.
// A scene path names a scene file ("Scenes/Battle.scene"); the engine knows the scene by the file name without
// its extension ("Battle"). The load goes through the engine's asynchronous load, so it finishes in a later frame.
//
//   Platform::Scene* battle = co_await SceneAwaiter::Create("Scenes/Battle.scene", LoadSceneMode::Additive);
//
// Completes at once (and loads nothing) for an empty path, a path without the scene-file extension, or a scene
// that is loaded already; also when the engine refuses the load (an unknown scene), with the empty result.
// Threads: main thread only.
#pragma once
#include <memory>
#include <string>

#include "framework/core/await/Awaiter.h"
#include "platform/engine/SceneManager.h"

namespace Vorex::Core {

class SceneAwaiter : public Awaiter {
public:
    static constexpr const char* kSceneFileExtension = ".scene";

    static std::shared_ptr<SceneAwaiter> Create(const std::string& scenePath,
                                                Platform::LoadSceneMode mode = Platform::LoadSceneMode::Single);

    // The loaded scene; null until then, and for the cases that complete with nothing.
    Platform::Scene* Result() const { return m_Result; }
    Platform::Scene* GetResult() const { return m_Result; }
    std::shared_ptr<SceneAwaiter> GetAwaiter() { return std::static_pointer_cast<SceneAwaiter>(shared_from_this()); }
    const std::string& ScenePath() const { return m_ScenePath; }

    // "Dir/Name.scene" -> "Name"; empty when `scenePath` has no scene-file extension.
    static std::string SceneNameOf(const std::string& scenePath);

private:
    explicit SceneAwaiter(std::string scenePath) : m_ScenePath(std::move(scenePath)) {}
    void Start(Platform::LoadSceneMode mode);
    void Finish(Platform::Scene* scene);

    std::string m_ScenePath;
    std::string m_sceneName;
    Platform::Scene* m_Result = nullptr;
    int m_loadedSubscription = 0;
};

} // namespace Vorex::Core
