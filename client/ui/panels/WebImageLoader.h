// client/ui/panels/WebImageLoader.h
//
// WebImageLoader — what the two web image loaders share: one cache folder per loader under the persistent data
// folder, a cached file named by the last part of its URL's path (URLs with one file name share it), and one
// download routine at a time (a new Load stops the running one and drops its request; so does destroying the
// component). A picture counts only after a 2xx answer and a successful decode, within the body and pixel limits;
// a cached file is read and decoded from the cache folder directly. A name that cannot be a file of the cache
// folder (control characters, ".", "..", empty, leaving the folder) is shown but not cached.
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/async/Routine.h"
#include "platform/engine/Behaviour.h"

namespace Platform {
class Texture2D;
}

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

    // What a fetch gives: a picture, or the error text.
    struct Fetched {
        std::shared_ptr<Platform::Texture2D> texture;
        std::string error;
    };

protected:
    // Steps of Load shared by both loaders: stop the running download, make the cache folder, choose the source
    // (the cached file unless forced or absent) and start `Download()`. Gives the cache file ("" when refused).
    std::string StartLoad(const std::string& cacheFolder, const std::string& url, bool forceDownload);
    virtual Platform::Routine Download() = 0;
    // Fills `out` from the chosen source.
    Platform::Routine Fetch(std::shared_ptr<Fetched> out);
    // Removes the folder and the files in it; nothing when it does not exist.
    static void ClearCacheFolder(const std::string& cacheFolder);

    std::string requestUrl;
    Platform::RoutineHandle downloadRoutine;
    bool fromCache = false; // requestUrl is the cached file
};

} // namespace Vorex::Client::UI
