// framework/core/pool/SingletonComponent.h
//
// SingletonComponent<T> — the one live T component of the process. GetInstance() makes, when no live one
// exists (a destroyed one counts as none), a scene object named after T's full type name, keeps it through
// scene loads and adds a T to it.
// Threads: main thread only (scene objects live there); the class lock keeps the check-and-create in one piece.
#pragma once
#include <memory>
#include <mutex>

#include "framework/core/base/TypeName.h"
#include "platform/engine/Object.h"
#include "platform/engine/SceneObject.h"

namespace Vorex::Framework {

template <class T> class SingletonComponent {
public:
    static std::shared_ptr<T> GetInstance() {
        if (auto live = s_instance.lock(); Platform::IsAlive(live))
            return live;
        std::lock_guard lock(s_lock);
        if (auto live = s_instance.lock(); Platform::IsAlive(live))
            return live;
        auto sceneObject = Platform::SceneObject::Create(Core::FullTypeName<T>());
        Platform::Object::DontDestroyOnLoad(sceneObject);
        auto component = sceneObject->template AddComponent<T>();
        s_instance = component;
        return component;
    }

private:
    inline static std::mutex s_lock;
    inline static std::weak_ptr<T> s_instance; // written under s_lock
};

} // namespace Vorex::Framework
