// framework/http/downloader/DownloadArgPool.h
//
// DownloadArgPool — recycles the arguments of combined downloads, oldest first.
// Threads: every operation from any thread (one lock).
#pragma once
#include <cstddef>
#include <memory>

#include "framework/http/downloader/DownloadArg.h"

namespace Vorex::Framework::Http::HttpDownloader {

class DownloadArgPool {
public:
    // The oldest pooled argument, or a new one made for the pool.
    static std::shared_ptr<DownloadArg> GetDownloadArg();
    // Resets `arg`; pools it only when it was made for the pool.
    static void ReturnDownloadArg(const std::shared_ptr<DownloadArg>& arg);
    static void ClearPool();
    static std::size_t Count();
};

} // namespace Vorex::Framework::Http::HttpDownloader
