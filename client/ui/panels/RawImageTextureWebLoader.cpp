/*
 * Loads a profile picture in two steps: Load finds the raw image and starts the request, then
 * Download fetches the texture, shows it and reports any error from storing it.
 */
#include "client/ui/panels/RawImageTextureWebLoader.h"

#include <exception>

#include "platform/engine/Application.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/FileSystem.h"
#include "platform/log/Log.h"
#include "platform/net/WebUrl.h"
#include "platform/render/ImageConversion.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Graphic.h"

namespace Vorex::Client::UI {

std::string RawImageTextureWebLoader::GetCachePath() {
    return Platform::Application::PersistentDataPath() + "/" + kCacheFolderName;
}

void RawImageTextureWebLoader::ClearCache() {
    ClearCacheFolder(GetCachePath());
}

std::string RawImageTextureWebLoader::ProfilePicturePath() {
    return Platform::Application::PersistentDataPath() + kProfileFile;
}

void RawImageTextureWebLoader::Load(const std::string& url, bool forceDownload) {
    // Returns before anything is touched, so rawImage and any earlier request stay as they are.
    if (url.empty())
        return;
    rawImage = GetComponent<Platform::RawImage>();
    StartLoad(GetCachePath(), url, forceDownload);
}

Platform::Routine RawImageTextureWebLoader::Download() {
    Platform::Log::Info(std::string(kLoadLog) + Platform::RedactUrl(requestUrl));
    auto fetched = std::make_shared<Fetched>();
    // The file does not depend on the URL, so each stored picture replaces the one before.
    StoreTarget storeTo = [] { return ProfilePicturePath(); };
    co_yield Fetch(fetched, storeTo, true);
    if (!fetched->texture) {
        Platform::Log::Error(std::string(kErrorLog) + fetched->error);
        co_return;
    }
    Platform::Log::Info(kSuccessLog);
    if (rawImage)
        rawImage->SetTexture(fetched->texture);
    // Checked after the texture is set: a failed write is logged, but the picture is still shown.
    if (!fetched->storeError.empty())
        Platform::Log::Error(std::string(kProfileWriteFailed) + fetched->storeError);
}

} // namespace Vorex::Client::UI
