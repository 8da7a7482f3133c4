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

namespace {
DownloadItemList CheckedItems(const std::vector<std::vector<std::string>>& savePath,
                              const std::vector<std::int64_t>& from, const std::vector<std::int64_t>& to,
                              const std::vector<std::int32_t>& pathPrefixHandle, const std::vector<std::string>& md5,
                              const std::vector<std::int32_t>& crc32) {
    if (savePath.size() != from.size() || savePath.size() != to.size() || savePath.size() != pathPrefixHandle.size())
        throw VorexException(DownloadArg::kInvalidParamsMessage);
    return Core::Service::Http::ZipDownloadItems(savePath, pathPrefixHandle, from, to, md5, crc32);
}
} // namespace

void DownloadArg::SetSplitInfo(std::vector<std::vector<std::string>> savePath, std::vector<std::int64_t> from,
                               std::vector<std::int64_t> to, std::vector<std::string> md5,
                               std::vector<std::int32_t> pathPrefixHandle) {
    items = CheckedItems(savePath, from, to, pathPrefixHandle, md5, {});
}

void DownloadArg::SetSplitInfo(std::vector<std::vector<std::string>> savePath, std::vector<std::int64_t> from,
                               std::vector<std::int64_t> to, std::vector<std::int32_t> crc32,
                               std::vector<std::int32_t> pathPrefixHandle) {
    items = CheckedItems(savePath, from, to, pathPrefixHandle, {}, crc32);
}

std::int64_t DownloadArg::GetTargetSize() const {
    std::int64_t total = 0;
    for (const auto& item : items)
        total += item.to - item.from + 1;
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
    items.clear();
}

} // namespace Vorex::Framework::Http::HttpDownloader
