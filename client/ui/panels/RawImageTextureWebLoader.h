// client/ui/panels/RawImageTextureWebLoader.h
//
// RawImageTextureWebLoader — shows the player's profile picture from the web in the raw image on its object and
// keeps it as "Profiles/FacebookImage.png" under the persistent data folder (replaced atomically). It reads a
// cached file of its cache folder ("RawImageTextureWebLoader") when other code put one there, and never writes
// into it. An empty URL does nothing; a failed load logs its error text and keeps the previous texture and file.
// Threads: main thread only.
#pragma once
#include <memory>
#include <string>

#include "client/ui/panels/WebImageLoader.h"

namespace Platform {
class RawImage;
}

namespace Vorex::Client::UI {

class RawImageTextureWebLoader : public WebImageLoader {
public:
    static constexpr const char* kCacheFolderName = "RawImageTextureWebLoader";
    static constexpr const char* kProfileFolder = "/Profiles/";
    static constexpr const char* kProfileFile = "/Profiles/FacebookImage.png";
    static constexpr const char* kLoadLog = "<<<<<<<<<<<< LoadProfile ";
    static constexpr const char* kErrorLog = "<<<<<<<<<<<< LoadProfile error ";
    static constexpr const char* kSuccessLog = "<<<<<<<<<<<< LoadProfile success";
    static constexpr const char* kProfileWriteFailed = "RawImageTextureWebLoader: profile write failed: ";

    static std::string GetCachePath();
    static void ClearCache();
    // The persistent data folder followed by kProfileFile.
    static std::string ProfilePicturePath();

    using WebImageLoader::Load;
    void Load(const std::string& url, bool forceDownload) override;

protected:
    Platform::Routine Download() override;

private:
    std::string cachePath; // not used by this loader
    std::shared_ptr<Platform::RawImage> rawImage;
};

} // namespace Vorex::Client::UI
