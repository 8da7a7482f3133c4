// framework/http/downloader/UrlListCache.h
//
// UrlListCache — the download manager's source URLs for a relative URL path: one URL per base URL, in the base
// order, kept per path while the base-URL function keeps returning the same list object (compared by identity,
// not by content); another list object empties the cache.
// Threads: not locked; the manager calls it under its queue lock.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Vorex::Framework::Http::HttpDownloader {

class UrlListCache {
public:
    using UrlList = std::shared_ptr<const std::vector<std::string>>;
    using BaseUrlsFunc = std::function<UrlList()>;

    explicit UrlListCache(BaseUrlsFunc baseUrlsFunc) : baseUrlsFunc(std::move(baseUrlsFunc)) {}

    // Asks the base-URL function every time; the same array for the same path while the list object stays.
    UrlList GetUrlList(const std::string& relativeUrlPath);

private:
    BaseUrlsFunc baseUrlsFunc;
    UrlList cachedBaseUrls;
    std::unordered_map<std::string, UrlList> urlCache;
};

} // namespace Vorex::Framework::Http::HttpDownloader
