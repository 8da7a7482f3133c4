/*
 * Builds the full URLs of a path on its first request and hands out that same shared list until
 * the base list object changes.
 */
#include "framework/http/downloader/UrlListCache.h"

#include "framework/http/downloader/UrlText.h"

namespace Vorex::Framework::Http::HttpDownloader {

UrlListCache::UrlList UrlListCache::GetUrlList(const std::string& relativeUrlPath) {
    auto bases = baseUrlsFunc ? baseUrlsFunc() : nullptr;
    // Without a base list the map is cleared on every call, and the path gets an empty list, not
    // null.
    if (!cachedBaseUrls || bases != cachedBaseUrls) {
        cachedBaseUrls = bases;
        urlCache.clear();
    }
    if (auto it = urlCache.find(relativeUrlPath); it != urlCache.end())
        return it->second;
    auto urls = std::make_shared<std::vector<std::string>>();
    if (bases)
        for (const auto& base : *bases)
            urls->push_back(UrlText::CombineUrl({base, relativeUrlPath}));
    urlCache[relativeUrlPath] = urls;
    return urls;
}

} // namespace Vorex::Framework::Http::HttpDownloader
