/*
 * Runs one web picture load: Load looks up the image and starts the request, and Download fetches
 * the texture and turns it into a sprite. The two share requestUrl, fromCache and cachePath
 * through the object's own state.
 */
#include "client/ui/panels/ImageSpriteWebLoader.h"

#include <exception>

#include "platform/engine/Application.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/FileSystem.h"
#include "platform/log/Log.h"
#include "platform/net/WebUrl.h"
#include "platform/render/ImageConversion.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Graphic.h"

namespace Vorex::Client::UI {

std::string ImageSpriteWebLoader::GetCachePath() {
    return Platform::Application::PersistentDataPath() + "/" + kCacheFolderName;
}

void ImageSpriteWebLoader::ClearCache() {
    ClearCacheFolder(GetCachePath());
}

void ImageSpriteWebLoader::Load(const std::string& url, bool forceDownload) {
    // Looked up before StartLoad, so that Download finds the image already set.
    image = GetComponent<Platform::Image>();
    cachePath = StartLoad(GetCachePath(), url, forceDownload);
}

Platform::Routine ImageSpriteWebLoader::Download() {
    Platform::Log::Info(std::string(kDownloadLog) + Platform::RedactUrl(requestUrl));
    auto fetched = std::make_shared<Fetched>();
    // Only a download is written; the cache path is known once Load has returned.
    StoreTarget storeTo = [this] { return fromCache ? std::string() : cachePath; };
    co_yield Fetch(fetched, storeTo);
    if (!fetched->texture) {
        Platform::Log::Error(std::string(kLoadFailed) + Platform::RedactUrl(requestUrl) + ": " + fetched->error);
        co_return;
    }
    auto texture = fetched->texture;
    // A failed write ends the load before the sprite is set, so the shown picture never gets ahead
    // of the cached file.
    if (!fetched->storeError.empty()) {
        Platform::Log::Error(std::string(kCacheWriteFailed) + cachePath + ": " + fetched->storeError);
        co_return;
    }
    // The sprite takes the whole texture: 512 by 256 pixels give the rectangle 0, 0, 512, 256,
    // with its pivot in the middle.
    if (image)
        image->SetSprite(Platform::Sprite::Create(
            texture, {0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())},
            {0.5f, 0.5f}));
}

} // namespace Vorex::Client::UI
