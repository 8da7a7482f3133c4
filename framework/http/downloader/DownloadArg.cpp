#include "framework/http/downloader/DownloadArg.h"

#include "framework/core/base/VorexException.h"
#include "framework/http/downloader/HttpDownloadLog.h"
#include "framework/http/downloader/UrlText.h"

namespace Vorex::Framework::Http::HttpDownloader {

std::string DownloadArg::CurUrlAt(std::time_t utcNow) const {
    auto n = static_cast<std::int32_t>(sourceUrls.size());
    if (n == 0)
        return {};
    if (_urlIndex < n)
        return sourceUrls[_urlIndex];
    return UrlText::AppendTimeQuery(sourceUrls[(_urlIndex - n) % n], utcNow);
}

void DownloadArg::SwitchNextUrl() {
    auto max = MaxUrlCount();
    _urlIndex = max > 0 ? (_urlIndex + 1) % max : 0;
}

void DownloadArg::SetSplitCapacity(std::size_t capacity) {
    PathPrefixHandle.reserve(capacity);
    SplitPathPartsList.reserve(capacity);
    SplitFromList.reserve(capacity);
    SplitToList.reserve(capacity);
    SplitFileMd5List.reserve(capacity);
    SplitFileCrc32List.reserve(capacity);
}

namespace {
void CheckCounts(std::size_t paths, std::size_t from, std::size_t to, std::size_t prefixes) {
    if (paths != from || paths != to || paths != prefixes)
        throw VorexException(DownloadArg::kInvalidParamsMessage);
}
} // namespace

void DownloadArg::SetSplitInfo(std::vector<std::vector<std::string>> savePath, std::vector<std::int64_t> from,
                               std::vector<std::int64_t> to, std::vector<std::string> md5,
                               std::vector<std::int32_t> pathPrefixHandle) {
    CheckCounts(savePath.size(), from.size(), to.size(), pathPrefixHandle.size());
    SplitPathPartsList = std::move(savePath);
    SplitFromList = std::move(from);
    SplitToList = std::move(to);
    PathPrefixHandle = std::move(pathPrefixHandle);
    SplitFileMd5List = std::move(md5);
    SplitFileCrc32List.clear();
}

void DownloadArg::SetSplitInfo(std::vector<std::vector<std::string>> savePath, std::vector<std::int64_t> from,
                               std::vector<std::int64_t> to, std::vector<std::int32_t> crc32,
                               std::vector<std::int32_t> pathPrefixHandle) {
    CheckCounts(savePath.size(), from.size(), to.size(), pathPrefixHandle.size());
    SplitPathPartsList = std::move(savePath);
    SplitFromList = std::move(from);
    SplitToList = std::move(to);
    PathPrefixHandle = std::move(pathPrefixHandle);
    SplitFileCrc32List = std::move(crc32);
    SplitFileMd5List.clear();
}

std::int64_t DownloadArg::GetTargetSize() const {
    std::int64_t total = 0;
    auto n = std::min(SplitFromList.size(), SplitToList.size());
    for (std::size_t i = 0; i < n; ++i)
        total += SplitToList[i] - SplitFromList[i] + 1;
    return total;
}

void DownloadArg::SetCallback(Callback value) {
    std::lock_guard lock(m_callbackMutex);
    callback = std::move(value);
}

bool DownloadArg::HasCallback() const {
    std::lock_guard lock(m_callbackMutex);
    return static_cast<bool>(callback);
}

void DownloadArg::OnFinish(bool result) {
    if (!result) {
        std::string urls;
        for (std::size_t i = 0; i < sourceUrls.size(); ++i)
            urls += kDownloadFailUrlLabel + std::to_string(i) + ":" + UrlText::Redact(sourceUrls[i]);
        HttpDownloadLog::LogErrorMsg(kDownloadFailFormatPrefix + urls);
    }
    Callback current;
    {
        std::lock_guard lock(m_callbackMutex);
        current = callback;
    }
    if (current)
        current(result); // outside the lock: the callback may replace itself
}

void DownloadArg::Reset() {
    _urlIndex = 0;
    sourceUrls.clear();
    sourceUrls.shrink_to_fit();
    enableSpeedLimit = false;
    threadLimit = -1;
    sucNotificationStr.reset();
    failNotificationStr.reset();
    SetCallback(nullptr);
    PathPrefixHandle.clear();
    SplitPathPartsList.clear();
    SplitFromList.clear();
    SplitToList.clear();
    SplitFileMd5List.clear();
    SplitFileCrc32List.clear();
}

} // namespace Vorex::Framework::Http::HttpDownloader
