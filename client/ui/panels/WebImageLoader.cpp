#include "client/ui/panels/WebImageLoader.h"

#include <algorithm>
#include <exception>

#include "framework/core/filesystem/VirtualPath.h"
#include "platform/io/FileSystem.h"
#include "platform/io/ReplaceBatch.h"
#include "platform/log/Log.h"
#include "platform/net/DownloadHandler.h"
#include "platform/net/WebRequest.h"
#include "platform/net/WebUrl.h"
#include "platform/render/ImageConversion.h"
#include "platform/render/Texture2D.h"
#include "platform/threading/PoolTask.h"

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

constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool IsPng(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= sizeof kPngSignature &&
           std::equal(std::begin(kPngSignature), std::end(kPngSignature), bytes.begin());
}

// The pool item of one fetch: decodes `bytes` (read from `cacheFile` first when given) and, for a decoded
// picture with a `storeTo` file, writes it as PNG (the bytes as received when they are PNG already) and hands it to
// the shared batch of durable replaces.
void DecodeAndStore(WebImageLoader::Fetched& out, std::vector<std::uint8_t> bytes, const std::string& cacheFile,
                    std::uint64_t maxBodyBytes, Platform::ImageLimits limits, const std::string& storeTo,
                    bool makeFolder) {
    try {
        if (!cacheFile.empty()) {
            bytes = Platform::FileSystem::ReadAllBytes(cacheFile);
            if (bytes.size() > maxBodyBytes)
                throw std::runtime_error(Platform::WebRequest::kErrorBodyTooLarge);
        }
        auto decoded = Platform::ImageConversion::LoadImage(bytes, limits);
        out.texture = decoded.texture;
        out.error = decoded.error;
    } catch (const std::exception& e) {
        out.error = e.what();
        return;
    }
    if (!out.texture || storeTo.empty())
        return;
    try {
        if (const auto slash = storeTo.find_last_of('/'); makeFolder && slash != std::string::npos && slash > 0)
            Platform::FileSystem::CreateDirectory(storeTo.substr(0, slash));
        if (IsPng(bytes))
            out.stored = Platform::FileSystem::ReplaceAtomicallyInBatch(storeTo, bytes);
        else
            out.stored = Platform::FileSystem::ReplaceAtomicallyInBatch(
                storeTo, Platform::ImageConversion::EncodeToPNG(*out.texture));
    } catch (const std::exception& e) {
        out.storeError = e.what();
    }
}

// Ends the request when the routine that owns it ends, however it ends (a stop, a new Load, a destroy).
struct RequestGuard {
    std::shared_ptr<Platform::WebRequest> request;
    ~RequestGuard() {
        if (request)
            request->Dispose();
    }
};

// The request of a download: the body into `bytes` after a 2xx answer, else the error text into `out`.
Platform::Routine Request(std::string url, std::uint64_t maxBodyBytes, std::shared_ptr<std::vector<std::uint8_t>> bytes,
                          std::shared_ptr<WebImageLoader::Fetched> out) {
    RequestGuard guard{std::make_shared<Platform::WebRequest>(url, Platform::WebRequest::kMethodGet)};
    auto handler = std::make_shared<Platform::DownloadHandler>();
    handler->SetMaxBodyBytes(maxBodyBytes);
    guard.request->SetDownloadHandler(handler);
    co_yield guard.request->SendWebRequest();
    const auto& request = *guard.request;
    if (request.Result() != Platform::WebRequestResult::Success)
        out->error = request.Error();
    else if (request.ResponseCode() < 200 || request.ResponseCode() > 299)
        out->error = "HTTP status " + std::to_string(request.ResponseCode());
    else
        *bytes = handler->Data();
}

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

Platform::Routine WebImageLoader::Fetch(std::shared_ptr<Fetched> out, StoreTarget storeTarget, bool makeFolder) {
    const Platform::ImageLimits limits{maxPixels};
    // No conditional expression of temporaries here: g++ 12 destroys such a temporary of a routine twice.
    std::string cacheFile;
    if (fromCache)
        cacheFile = requestUrl;
    const auto bytes = std::make_shared<std::vector<std::uint8_t>>();
    if (!fromCache) {
        co_yield Request(requestUrl, maxBodyBytes, bytes, out);
        if (!out->error.empty())
            co_return;
    }
    std::string storeTo;
    if (storeTarget)
        storeTo = storeTarget();
    // Hand-off: the pool item alone writes `out` until it completes; the main thread reads it only after.
    const Platform::PoolTask work = Platform::PoolTaskFactory::StartNew([=, maxBody = maxBodyBytes] {
        DecodeAndStore(*out, std::move(*bytes), cacheFile, maxBody, limits, storeTo, makeFolder);
    });
    auto done = [work] { return work.IsCompleted(); };
    co_yield Platform::WaitUntil(done);
    // The picture counts as stored only once its batch made it durable.
    if (const auto stored = out->stored) {
        auto durable = [stored] { return stored->IsDone(); };
        co_yield Platform::WaitUntil(durable);
        out->storeError = stored->Error();
    }
}

void WebImageLoader::ClearCacheFolder(const std::string& cacheFolder) {
    if (Platform::FileSystem::DirectoryExists(cacheFolder))
        Platform::FileSystem::DeleteDirectory(cacheFolder, true);
}

} // namespace Vorex::Client::UI
