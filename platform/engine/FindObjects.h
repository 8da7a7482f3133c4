// platform/engine/FindObjects.h
//
// FindObjectsOfType<T> — every component of type T on the objects of the loaded scenes (in load order, each
// scene's roots in order, each branch depth first), as the engine's search by type answers it; with
// includeInactive also those on objects inactive in the hierarchy. FindObjectOfType<T> is the first of
// them, or null. The search walks every object: call it on changes, not every frame.
// Threads: main thread only.
#pragma once
#include <memory>
#include <vector>

#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"

namespace Platform {

template <class T> std::vector<std::shared_ptr<T>> FindObjectsOfType(bool includeInactive = false) {
    std::vector<std::shared_ptr<T>> found;
    for (int i = 0; i < SceneManager::SceneCount(); ++i)
        for (const auto& root : SceneManager::GetSceneAt(i).GetRootSceneObjects())
            for (auto& c : root->GetComponentsInChildren<T>(includeInactive))
                found.push_back(std::move(c));
    return found;
}

template <class T> std::shared_ptr<T> FindObjectOfType(bool includeInactive = false) {
    auto all = FindObjectsOfType<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
}

} // namespace Platform
