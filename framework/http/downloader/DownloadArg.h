// framework/http/downloader/DownloadArg.h
//
// DownloadArg — everything one native download needs: the mirror URLs, the thread budget, the speed-limit
// switch, the completion callback and the download's items (one per range, in the order the binding adds them),
// plus the rotation over the mirrors: every URL once as it is, then every URL once with a time query, then over
// again.
//
// Threads: filled by one thread before the binding starts, read by the binding afterwards. The completion
// callback alone is guarded, because the owner replaces it while the library's thread may call OnFinish.
#pragma once
#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/service/http/DownloadItem.h"

namespace Vorex::Framework::Http::HttpDownloader {

using DownloadChecksum = Vorex::Core::Service::Http::DownloadChecksum;
using DownloadItem = Vorex::Core::Service::Http::DownloadItem;
using DownloadItemList = Vorex::Core::Service::Http::DownloadItemList;

class DownloadArg {
public:
    static constexpr std::int32_t URL_COUNT_FACTOR = 2;
    static constexpr const char* kInvalidParamsMessage = "invalid download params";
    // The failure line: kDownloadFailFormatPrefix, then for each source URL kDownloadFailUrlLabel + its index +
    // ":" + the URL.
    static constexpr const char* kDownloadFailFormatPrefix = "[HttpDownloader] Dwonload Fail.";
    static constexpr const char* kDownloadFailUrlLabel = " URL";

    using Callback = std::function<void(bool)>;

    DownloadArg() : DownloadArg(false) {}
    explicit DownloadArg(bool genByPool) : m_genByPool(genByPool) {}
    DownloadArg(const DownloadArg&) = delete;
    DownloadArg& operator=(const DownloadArg&) = delete;

    std::optional<std::string> sucNotificationStr;
    std::optional<std::string> failNotificationStr;
    std::vector<std::string> sourceUrls;
    std::int32_t threadLimit = -1;
    bool enableSpeedLimit = false;
    DownloadItemList items;

    bool GenByPool() const { return m_genByPool; }

    // The URL at the current rotation position, the time query taken from one reading of the clock.
    std::string CurUrl() const { return CurUrlAt(std::time(nullptr)); }
    std::string CurUrlAt(std::time_t utcNow) const;
    std::int32_t MaxUrlCount() const { return static_cast<std::int32_t>(sourceUrls.size()) * URL_COUNT_FACTOR; }
    std::int32_t UrlIndex() const { return _urlIndex; }
    void ResetIndex() { _urlIndex = 0; }
    void SwitchNextUrl();

    // The items zipped from the parallel lists, each with the one checksum kind given (none where that list is
    // short). Raises VorexException ("invalid download params"), changing nothing, when the path, from, to and
    // prefix lists differ in length.
    void SetSplitInfo(std::vector<std::vector<std::string>> savePath, std::vector<std::int64_t> from,
                      std::vector<std::int64_t> to, std::vector<std::string> md5,
                      std::vector<std::int32_t> pathPrefixHandle);
    void SetSplitInfo(std::vector<std::vector<std::string>> savePath, std::vector<std::int64_t> from,
                      std::vector<std::int64_t> to, std::vector<std::int32_t> crc32,
                      std::vector<std::int32_t> pathPrefixHandle);

    // Sum of to - from + 1 over the items; 0 without items.
    std::int64_t GetTargetSize() const;

    // Replaces (or, with an empty function, clears) the completion callback. Any thread.
    void SetCallback(Callback callback);
    bool HasCallback() const;
    // The end of the download, on the library's thread: a failure is logged with every source URL (query and
    // user information removed), then the callback, if set, gets `result`.
    void OnFinish(bool result);

    // Back to a fresh argument; GenByPool is kept.
    void Reset();

private:
    bool m_genByPool;
    std::int32_t _urlIndex = 0;
    mutable std::mutex m_callbackMutex;
    Callback callback; // under m_callbackMutex
};

} // namespace Vorex::Framework::Http::HttpDownloader
