// platform/bundles/ResourcesFolder.h
//
// ResourcesFolder — the engine's built-in resources folder as an asset store: entries of the built-in package
// under Resources::kFolder ("resources/"). An asset is found by path: the exact entry name first
// ("resources/bag.png"), then the path with one of the text extensions of Resources::LoadText added
// ("resources/InApkSetting" finds "resources/InApkSetting.txt"). Each load makes a TextAsset named by the file
// name without extension, holding the entry's bytes. (Text reads stay with Platform::Resources, a floor below;
// asset objects and asynchronous operations live on this floor.)
// Threads: main thread.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

#include "platform/async/AsyncOperation.h"

namespace Platform {

class Object;

// An asynchronous resources load. It is done kFrames frames after it was made (polled through IsFinished) and
// finishes at once when its asset is asked for.
class ResourceRequest : public AsyncOperation {
public:
    static constexpr int kFrames = 1;
    ResourceRequest(std::string path, std::type_index type);
    bool IsFinished();
    // Finishes the load at once when needed; null when no resource of that path and type exists.
    std::shared_ptr<Object> asset();

private:
    void Finish();
    std::string m_path;
    std::type_index m_type;
    int m_startFrame;
    bool m_finished = false;
    std::shared_ptr<Object> m_asset;
};

class ResourcesFolder {
public:
    static constexpr const char* kJournalFacility = "Resources";
    static constexpr const char* kUnloadUnusedAssetsCall = "UnloadUnusedAssets";

    // The asset at `path` (see the file comment) when it is of `type` (any type for Platform::Object), else null.
    static std::shared_ptr<Object> Load(std::string_view path, std::type_index type);
    static std::shared_ptr<ResourceRequest> LoadAsync(std::string path, std::type_index type);
    // Frees assets nothing holds; recorded in the journal (the headless engine frees an object when its last
    // holder lets go).
    static void UnloadUnusedAssets();
};

} // namespace Platform
