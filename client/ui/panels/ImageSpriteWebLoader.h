// client/ui/panels/ImageSpriteWebLoader.h
//
// ImageSpriteWebLoader — shows a picture from the web as a new sprite of the UI image on its object, and keeps
// it as a PNG file in its cache folder ("ImageSpriteWebLoader" under the persistent data folder), replaced
// atomically, so that the next load of the same file name is read from there. A failed load logs one error and
// leaves the previous sprite and cached file as they were.
// Threads: main thread only.
#pragma once
#include <memory>
#include <string>

#include "client/ui/panels/WebImageLoader.h"

namespace Platform {
class Image;
}

namespace Vorex::Client::UI {

class ImageSpriteWebLoader : public WebImageLoader {
public:
    static constexpr const char* kCacheFolderName = "ImageSpriteWebLoader";
    static constexpr const char* kDownloadLog = "DownloadTexture->";
    static constexpr const char* kLoadFailed = "ImageSpriteWebLoader: load failed: ";
    static constexpr const char* kCacheWriteFailed = "ImageSpriteWebLoader: cache write failed: ";

    static std::string GetCachePath();
    static void ClearCache();

    using WebImageLoader::Load;
    void Load(const std::string& url, bool forceDownload) override;

protected:
    Platform::Routine Download() override;

private:
    std::string cachePath;
    std::shared_ptr<Platform::Image> image;
};

} // namespace Vorex::Client::UI
