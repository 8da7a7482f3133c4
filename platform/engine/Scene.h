// platform/engine/Scene.h
//
// Scene — a named set of root scene objects, loaded and unloaded through SceneManager. A Scene& stays
// valid for the whole life of the engine (an unloaded scene reports IsLoaded() == false and has no
// objects), so references kept from events never dangle.
// Threads: main thread only.
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace Platform {

class SceneObject;
namespace detail {
struct Access;
}

class Scene {
public:
    Scene(std::string name, int handle) : m_name(std::move(name)), m_handle(handle) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& GetName() const { return m_name; }
    // Unique per scene instance for the engine's life.
    int GetHandle() const { return m_handle; }
    bool IsLoaded() const { return m_loaded; }
    // Live root objects in creation order.
    std::vector<std::shared_ptr<SceneObject>> GetRootSceneObjects() const;
    int RootCount() const { return static_cast<int>(GetRootSceneObjects().size()); }

private:
    friend struct detail::Access;
    std::string m_name;
    int m_handle;
    bool m_loaded = true;
};

} // namespace Platform
