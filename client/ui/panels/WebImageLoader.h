// client/ui/panels/WebImageLoader.h
//
// WebImageLoader — what the two web image loaders share: one cache folder per loader under the persistent data
// folder, a cached file named by the last part of its URL's path (URLs with one file name share it), and one
// download routine at a time (a new Load stops the running one and drops its request; so does destroying the
// component). A picture counts only after a 2xx answer and a successful decode, within the body and pixel limits;
// a cached file is read and decoded from the cache folder directly. A name that cannot be a file of the cache
// folder (control characters, ".", "..", empty, leaving the folder) is shown but not cached. A downloaded PNG is
// cached as the bytes received; another format is re-encoded as PNG.
// Threads: the component's calls on the main thread only. Reading, decoding, encoding and writing the cache file
// of a fetch run on the engine's thread pool, so that many pictures load side by side; pictures written together
// are made durable in one shared batch (their files synced side by side, their folder once), and a routine
// resumes only after its picture's batch ended. The main thread only hands the finished texture out.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/async/Routine.h"
#include "platform/engine/Behaviour.h"

namespace Platform {
class Texture2D;
namespace FileSystem {
class PendingReplace;
}
} // namespace Platform

namespace Vorex::Client::UI {

class WebImageLoader : public Platform::Behaviour {
public:
    static constexpr const char* kNameRefused = "WebImageLoader: URL file name not cached: ";
    static constexpr const char* kCacheFolderFailed = "WebImageLoader: cache folder not made: ";

    // Authored limits: the longest body and the largest width times height taken.
    std::uint64_t maxBodyBytes = 16ull * 1024 * 1024;
    std::uint64_t maxPixels = 4096ull * 1024;

    // Load(requestUrl, false) when requestUrl is set.
    void Load();
    virtual void Load(const std::string& url, bool forceDownload) = 0;

    void OnDestroy() override;

    // What a fetch gives: a picture, or the error text; and why storing it failed (empty when stored or when
    // there was nothing to store). Written by the pool item, read on the main thread once it completed; the
    // store's outcome is taken from `stored` once its batch is done.
    struct Fetched {
        std::shared_ptr<Platform::Texture2D> texture;
        std::string error;
        std::string storeError;
        std::shared_ptr<const Platform::FileSystem::PendingReplace> stored;
    };

protected:
    // Steps of Load shared by both loaders: stop the running download, make the cache folder, choose the source
    // (the cached file unless forced or absent) and start `Download()`. Gives the cache file ("" when refused).
    std::string StartLoad(const std::string& cacheFolder, const std::string& url, bool forceDownload);
    virtual Platform::Routine Download() = 0;
    // Fills `out` from the chosen source; when the picture decodes and `storeTo` names a file (asked once the
    // source is read), also replaces that file atomically with the picture as PNG (its folder made first with
    // `makeFolder`), durable before the routine resumes.
    using StoreTarget = std::function<std::string()>;
    Platform::Routine Fetch(std::shared_ptr<Fetched> out, StoreTarget storeTo = {}, bool makeFolder = false);
    // Removes the folder and the files in it; nothing when it does not exist.
    static void ClearCacheFolder(const std::string& cacheFolder);

    std::string requestUrl;
    Platform::RoutineHandle downloadRoutine;
    bool fromCache = false; // requestUrl is the cached file
};

} // namespace Vorex::Client::UI
