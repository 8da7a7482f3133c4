// platform/engine/EditorAssetDatabase.h
//
// EditorAssetDatabase — the editor's asset database as a headless process has it: there is no editor, so every
// lookup answers nothing. Loaders that would read the editor's project use it and take the empty answer.
// GarbageCollector — the managed heap's full collection; native code has no managed heap, so a collection only
// leaves an entry in Platform::Journal for tests to see.
// BuildSettings — the scenes of the build list, in order; a scene's build index is its place in that list.
// Threads: main thread.
#pragma once
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace Platform {

class Object;

class EditorAssetDatabase {
public:
    // Always null.
    static std::shared_ptr<Object> LoadAssetAtPath(const std::string& path, std::type_index type);
};

class GarbageCollector {
public:
    static constexpr const char* kJournalFacility = "GC";
    static constexpr const char* kCollectCall = "Collect";
    static void Collect();
};

class BuildSettings {
public:
    // Replaces the build list (scene paths as the editor lists them, e.g. "Assets/Scenes/Main.scene").
    static void SetScenes(std::vector<std::string> scenePaths);
    // The index of `scenePath` in the build list, or -1 when it is not listed.
    static int GetBuildIndexByScenePath(const std::string& scenePath);
};

} // namespace Platform
