#include "framework/http/downloader/DownloaderCore.h"

#include <algorithm>

#include "framework/core/utility/PathUtil.h"
#include "framework/http/downloader/DownloadArgPool.h"

namespace Vorex::Framework::Http::HttpDownloader {

void DownloaderCore::Dispose() {
    if (!arg)
        return;
    arg->Reset();
    DownloadArgPool::ReturnDownloadArg(arg);
    arg.reset();
}

std::string DownloaderCore::NormalizeSeparators(std::string path) {
    constexpr char separator = Framework::PathUtil::DirectorySeparatorChar;
    if (separator == '/')
        std::replace(path.begin(), path.end(), '\\', '/');
    else
        std::replace(path.begin(), path.end(), '/', separator);
    return path;
}

} // namespace Vorex::Framework::Http::HttpDownloader
