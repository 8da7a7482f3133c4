#include "client/ui/panels/WebImageLoader.h"

#include <exception>

#include "framework/core/filesystem/VirtualPath.h"
#include "platform/io/FileSystem.h"
#include "platform/log/Log.h"
#include "platform/net/DownloadHandlerTexture.h"
#include "platform/net/WebRequest.h"
#include "platform/net/WebUrl.h"
#include "platform/render/Texture2D.h"

namespace Vorex::Client::UI {

namespace {

// The last part of the URL's path; none when it holds a control character.
std::optional<std::string> UrlFileName(const std::string& url) {
    std::string path = url.substr(0, url.find_first_of("?#"));
    std::string name = path.substr(path.find_last_of('/') + 1);
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F)
            return std::nullopt;
    return name;
}

// Ends the request when the routine that owns it ends, however it ends (a stop, a new Load, a destroy).
struct RequestGuard {
    std::shared_ptr<Platform::WebRequest> request;
    ~RequestGuard() {
        if (request)
            request->Dispose();
    }
};

} // namespace

void WebImageLoader::Load() {
    if (!requestUrl.empty())
        Load(requestUrl, false);
}

void WebImageLoader::OnDestroy() {
    Platform::StopRoutine(downloadRoutine);
}

std::string WebImageLoader::StartLoad(const std::string& cacheFolder, const std::string& url, bool forceDownload) {
    Platform::StopRoutine(downloadRoutine);
    downloadRoutine = {};
    try {
        Platform::FileSystem::CreateDirectory(cacheFolder);
    } catch (const std::exception& e) {
        // The load goes on; writing the cache file will fail and say so.
        Platform::Log::Warning(std::string(kCacheFolderFailed) + e.what());
    }
    std::string cacheFile;
    try {
        auto name = UrlFileName(url);
        if (!name)
            throw Core::FileSystem::VirtualPathRefused("", "control character in the file name");
        cacheFile = Core::FileSystem::VirtualPath::Resolve(cacheFolder, *name);
    } catch (const Core::FileSystem::VirtualPathRefused& e) {
        Platform::Log::Warning(std::string(kNameRefused) + Platform::RedactUrl(url) + ": " + e.what());
    }
    fromCache = !cacheFile.empty() && !forceDownload && Platform::FileSystem::Exists(cacheFile);
    requestUrl = fromCache ? cacheFile : url;
    downloadRoutine = Platform::StartRoutine(*this, Download());
    return cacheFile;
}

Platform::Routine WebImageLoader::Fetch(std::shared_ptr<Fetched> out) {
    Platform::ImageLimits limits{maxPixels};
    if (fromCache) {
        try {
            auto bytes = Platform::FileSystem::ReadAllBytes(requestUrl);
            if (bytes.size() > maxBodyBytes)
                throw std::runtime_error(Platform::WebRequest::kErrorBodyTooLarge);
            auto decoded = Platform::ImageConversion::LoadImage(bytes, limits);
            out->texture = decoded.texture;
            out->error = decoded.error;
        } catch (const std::exception& e) {
            out->error = e.what();
        }
        co_return;
    }
    RequestGuard guard{std::make_shared<Platform::WebRequest>(requestUrl, Platform::WebRequest::kMethodGet)};
    auto handler = std::make_shared<Platform::DownloadHandlerTexture>(true, limits);
    handler->SetMaxBodyBytes(maxBodyBytes);
    guard.request->SetDownloadHandler(handler);
    co_yield guard.request->SendWebRequest();
    const auto& request = *guard.request;
    if (request.Result() != Platform::WebRequestResult::Success) {
        out->error = request.Error();
    } else if (request.ResponseCode() < 200 || request.ResponseCode() > 299) {
        out->error = "HTTP status " + std::to_string(request.ResponseCode());
    } else {
        out->texture = handler->Texture();
        out->error = handler->DecodeError();
    }
}

void WebImageLoader::ClearCacheFolder(const std::string& cacheFolder) {
    if (Platform::FileSystem::DirectoryExists(cacheFolder))
        Platform::FileSystem::DeleteDirectory(cacheFolder, true);
}

} // namespace Vorex::Client::UI
